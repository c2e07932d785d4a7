// The resumable download store against hand-made temporary files: merging pieces,
// resuming from a trailer, and every way a trailer or a write can go wrong.
#include "sync/download.h"

#include "core/vfs.h"
#include "platform/win32/files.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Kept at global scope, beside SDownloadSegment: the vector comparisons behind EXPECT_EQ find it
// by argument-dependent lookup, which would miss it inside the unnamed namespace below.
inline bool operator==(const SDownloadSegment& a, const SDownloadSegment& b) {
    return a.offset == b.offset && a.length == b.length;
}

namespace {

namespace fs = std::filesystem;

// Lowest byte first, whatever the host's byte order: 2048 (0x800) becomes 00 08 00 00.
void Put32(std::vector<uint8_t>* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A trailer as the store writes it, from the layout: "$DWN", n, pairs, "$DWN", total,
// position.
std::vector<uint8_t> Trailer(const std::vector<SDownloadSegment>& segments, uint32_t total,
                             uint32_t position) {
    // The size comes to 20 + 8n bytes: 20 for the empty trailer, 28 with one segment. Several
    // tests below rely on these two numbers.
    std::vector<uint8_t> bytes = {'$', 'D', 'W', 'N'};
    Put32(&bytes, static_cast<uint32_t>(segments.size()));
    for (const SDownloadSegment& segment : segments) {
        Put32(&bytes, segment.offset);
        Put32(&bytes, segment.length);
    }
    bytes.insert(bytes.end(), {'$', 'D', 'W', 'N'});
    Put32(&bytes, total);
    // The position is the file offset at which the trailer itself starts, so it equals the number
    // of data bytes in front of it, and 0 in a fresh file.
    Put32(&bytes, position);
    return bytes;
}

std::vector<uint8_t> Pattern(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // Depends on size and seed alone, so a test can rebuild the same bytes. Seed 1 starts 0, 8,
    // 15.
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 31 + seed) >> 2);
    return bytes;
}

// The store is driven by bare file names and keeps its records in the global gDownloads, so each
// test runs inside its own scratch folder and starts from an emptied list.
class DownloadTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"download"};
    fs::path previous;
    const std::string target = "pack.dat";
    const std::string temporary = "pack.dat~d";

    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(fs::absolute(scratch.path()));
        Download_ClearAll();
    }
    void TearDown() override {
        // The list and the simulated disk limit are process-wide and would leak into the next
        // test; -1 lifts the limit. The scratch member is destroyed after this method, when the
        // current directory has already moved away.
        Download_ClearAll();
        Platform_SimulateDiskFull(-1);
        fs::current_path(previous);
    }
    // A missing file reads as empty, so a comparison fails cleanly instead of stopping on a read
    // error. Where the difference matters, the tests ask fs::exists.
    std::vector<uint8_t> Read(const std::string& name) {
        return fs::exists(name) ? testsupport::ReadFileBytes(name) : std::vector<uint8_t>{};
    }
    // Looks the record up again on each call, because Download_ClearAll may have emptied the list
    // since the last one. A negative index means there is no such download.
    CPartialDownload* Record() {
        const int i = Download_Find(target.c_str());
        return i < 0 ? nullptr : gDownloads[static_cast<uint32_t>(i)];
    }
    // Copies the list into a std::vector so that it can be compared as a whole. No record and a
    // record without segments both give an empty list.
    std::vector<SDownloadSegment> Segments() {
        std::vector<SDownloadSegment> list;
        if (CPartialDownload* record = Record())
            for (const SDownloadSegment& segment : record->segments)
                list.push_back(segment);
        return list;
    }
    // The offset selects the place in the source as well as in the download, so offset + length
    // must stay within pack. Tests of bad ranges call Download_Write directly.
    int Write(const std::vector<uint8_t>& pack, uint32_t offset, uint32_t length) {
        return Download_Write(target.c_str(), offset, length, pack.data() + offset);
    }
};

TEST_F(DownloadTest, TouchingPiecesMergeAndProduceTheTarget) {
    const std::vector<uint8_t> pack = Pattern(2048, 1);
    ASSERT_EQ(Download_Begin(target.c_str(), 2048), 1);
    ASSERT_NE(Record()->file, nullptr);
    // A fresh temporary file is the empty trailer alone.
    EXPECT_EQ(Read(temporary), Trailer({}, 2048, 0));

    EXPECT_EQ(Write(pack, 0, 1024), 1);
    std::vector<uint8_t> expected(pack.begin(), pack.begin() + 1024);
    const std::vector<uint8_t> trailer = Trailer({{0, 1024}}, 2048, 1024);
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(Read(temporary), expected) << "data, then the trailer behind it";
    EXPECT_FALSE(fs::exists(target));

    // This piece closes the range 0 to 2048, and the write itself puts the target in place: it is
    // read back before Download_Finish is called.
    EXPECT_EQ(Write(pack, 1024, 1024), 1);
    EXPECT_EQ(Read(target), pack);
    EXPECT_FALSE(fs::exists(temporary)) << "deleted once the target is in place";
    EXPECT_EQ(Download_Finish(target.c_str()), 1);
}

TEST_F(DownloadTest, GapsStayOpenUntilFilledAndRepeatsMerge) {
    const std::vector<uint8_t> pack = Pattern(2048, 2);
    Download_Begin(target.c_str(), 2048);
    // Written back to front; the list still comes out ordered by offset.
    Write(pack, 1024, 1024);
    Write(pack, 0, 512);
    EXPECT_EQ(Segments(), (std::vector<SDownloadSegment>{{0, 512}, {1024, 1024}}));
    Write(pack, 0, 512); // the same piece twice
    EXPECT_EQ(Segments().size(), 2u);
    // Bytes 512 to 1023 are missing here, so there is nothing to commit yet.
    EXPECT_EQ(Download_Finish(target.c_str()), 0);
    EXPECT_FALSE(fs::exists(target));
    Write(pack, 512, 512);
    EXPECT_EQ(Read(target), pack);
}

TEST_F(DownloadTest, ResumesFromTheTrailerOfAnEarlierJob) {
    const std::vector<uint8_t> pack = Pattern(8192, 3);
    std::vector<uint8_t> file(pack.begin(), pack.begin() + 4096);
    const std::vector<uint8_t> trailer = Trailer({{0, 4096}}, 8192, 4096);
    file.insert(file.end(), trailer.begin(), trailer.end());
    testsupport::WriteFileBytes(temporary, file);

    Download_Begin(target.c_str(), 8192);
    EXPECT_EQ(Segments(), (std::vector<SDownloadSegment>{{0, 4096}}));
    // Only the second half is written, so the first half of the target has to come from the file
    // laid down above.
    Write(pack, 4096, 4096);
    EXPECT_EQ(Read(target), pack);
}

// Every trailer that does not describe this download starts afresh: the temporary file
// becomes the empty trailer of the given total.
TEST_F(DownloadTest, TrailersThatDoNotFitStartAfresh) {
    const std::vector<uint8_t> data = Pattern(4096, 4);
    auto withTrailer = [&](const std::vector<uint8_t>& trailer) {
        std::vector<uint8_t> file = data;
        file.insert(file.end(), trailer.begin(), trailer.end());
        return file;
    };
    std::vector<uint8_t> wrongMark = withTrailer(Trailer({{0, 4096}}, 8192, 4096));
    // The data is 4096 bytes long, so index 4096 is the first byte of the opening mark and index
    // 4100 the low byte of the segment count.
    wrongMark[4096] = 'X';
    std::vector<uint8_t> tooMany = withTrailer(Trailer({{0, 4096}}, 8192, 4096));
    tooMany[4100] = 200; // 200 segments in a 28-byte trailer
    // The segment rows break one bound each: 4000 + 4196 = 8196 passes the total of 8192; 4090 +
    // 100 = 4190 fits the total but not the 4096 data bytes; 0xFFFFFF00 + 0x200 wraps to 0x100 in
    // 32 bits and would look small.
    const struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"shorter than 20 bytes", {'$', 'D', 'W', 'N', 0, 0}},
        {"wrong first mark", wrongMark},
        {"position outside the file", withTrailer(Trailer({{0, 4096}}, 8192, 900000))},
        {"more segments than the file holds", tooMany},
        {"another total (another version's leftover)",
         withTrailer(Trailer({{0, 4096}}, 9000, 4096))},
        {"segment beyond the total", withTrailer(Trailer({{4000, 4196}}, 8192, 4096))},
        {"segment beyond the data", withTrailer(Trailer({{0, 4000}, {4090, 100}}, 8192, 4096))},
        {"wrapping segment", withTrailer(Trailer({{0xFFFFFF00u, 0x200}}, 8192, 4096))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the next Download_Begin, so that it reads the new file instead of
        // meeting the record of the previous row.
        Download_ClearAll();
        testsupport::WriteFileBytes(temporary, c.file);
        Download_Begin(target.c_str(), 8192);
        ASSERT_NE(Record()->file, nullptr);
        EXPECT_TRUE(Segments().empty());
        EXPECT_EQ(Read(temporary), Trailer({}, 8192, 0));
    }
}

TEST_F(DownloadTest, RefusedPiecesAndTargets) {
    const std::vector<uint8_t> pack = Pattern(2048, 5);
    EXPECT_EQ(Download_Finish(target.c_str()), 0) << "never begun";
    EXPECT_EQ(Download_Write(target.c_str(), 0, 16, pack.data()), 0) << "no such download";

    Download_Begin(target.c_str(), 2048);
    const std::vector<uint8_t> before = Read(temporary);
    // A piece outside the pack: past the end, and an offset whose sum wraps in 32 bits.
    EXPECT_EQ(Download_Write(target.c_str(), 2000, 100, pack.data()), 0);
    // The 32-bit sum is 0x10, which a plain comparison of offset + length with 2048 would let
    // through.
    EXPECT_EQ(Download_Write(target.c_str(), 0xFFFFFFF0u, 0x20, pack.data()), 0);
    EXPECT_EQ(Read(temporary), before);
    EXPECT_TRUE(Segments().empty());

    Download_ClearAll();
    // Begin still returns 1 for an oversized pack; the refusal shows in the null file and the
    // absent temporary.
    EXPECT_EQ(Download_Begin("big.dat", DOWNLOAD_MAX_TOTAL + 1), 1);
    EXPECT_EQ(gDownloads[0]->file, nullptr) << "a pack size far above any real pack";
    EXPECT_FALSE(fs::exists("big.dat~d"));
}

TEST_F(DownloadTest, UncreatableTargetKeepsThePieces) {
    const std::vector<uint8_t> pack = Pattern(1024, 6);
    // The target's place is taken by a folder: the copy cannot be committed.
    fs::create_directory(target);
    Download_Begin(target.c_str(), 1024);
    // The return value speaks for the piece, which was stored, and not for the commit that failed
    // after it.
    EXPECT_EQ(Write(pack, 0, 1024), 1);
    EXPECT_EQ(Download_Finish(target.c_str()), 0) << "not complete without a target";
    EXPECT_EQ(Segments(), (std::vector<SDownloadSegment>{{0, 1024}}));
    std::vector<uint8_t> expected = pack;
    const std::vector<uint8_t> trailer = Trailer({{0, 1024}}, 1024, 1024);
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(Read(temporary), expected) << "the pieces stay for the next attempt";
}

TEST_F(DownloadTest, FullDiskNeverCommitsAHalfTarget) {
    const std::vector<uint8_t> pack = Pattern(4096, 7);
    const std::vector<uint8_t> old = Pattern(100, 8);
    testsupport::WriteFileBytes(target, old);
    Download_Begin(target.c_str(), 4096);
    EXPECT_EQ(Write(pack, 0, 2048), 1);
    // Room for the last piece and its trailer, not for the copy.
    Platform_SimulateDiskFull(2048 + 28 + 1000);
    // After 2048 bytes of data and a 28-byte trailer, 1000 bytes of room remain for a 4096-byte
    // copy.
    EXPECT_EQ(Write(pack, 2048, 2048), 1);
    EXPECT_EQ(Download_Finish(target.c_str()), 0);
    EXPECT_EQ(Read(target), old) << "the old file stays whole";
    EXPECT_TRUE(fs::exists(temporary));

    Platform_SimulateDiskFull(-1);
    // All pieces are already in the temporary file, so Finish alone repeats the copy without
    // another write.
    EXPECT_EQ(Download_Finish(target.c_str()), 1) << "a later attempt completes";
    EXPECT_EQ(Read(target), pack);

    // A write the disk refuses is not recorded as written.
    Download_ClearAll();
    Download_Begin("second.dat", 4096);
    Platform_SimulateDiskFull(10);
    EXPECT_EQ(Download_Write("second.dat", 0, 2048, pack.data()), 0);
    EXPECT_TRUE(gDownloads[0]->segments.count == 0);
}

} // namespace
