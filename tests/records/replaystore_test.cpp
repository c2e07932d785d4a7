// The replay store and the replay blob: the checksum, appending and the full index
// area, gaps and compaction, what Open refuses, read-only stores, relabelled game ids,
// the checks a blob must pass, and tutorial keys.
#include "recordstest.h"

#include "core/lzhuf.h"
#include "records/bytes.h"

#include <cstring>
#include <thread>

using namespace recordstest;
using records_bytes::ReadU32;
using records_bytes::StoreU32;

namespace {

// The five values are l, g, p, d and t. Both d and t change with i, so Key(0) is {0x77, 9, 1000,
// 500, 1000} and Key(3) is {0x77, 9, 1000, 503, 4000}. The default g is not 0, because Open
// rewrites entries whose g is 0.
SReplayKey Key(uint32_t i, uint32_t g = 9) {
    return SReplayKey{0x77, g, 1000, 500 + i, 1000 * (i + 1)};
}

// The bytes climb by 7 and wrap at 256: seed 3 gives 3, 10, 17. Two seeds differ at every
// position, so a blob read from another entry's place shows up in a plain comparison.
std::vector<uint8_t> Bytes(uint32_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Blob i is seeded with i, so a test can later rebuild what Key(i) must hold as Bytes(size, i). A
// failed ASSERT leaves only this helper, and the calling test runs on.
void AddAll(CReplayDB& store, uint32_t count, uint32_t size) {
    for (uint32_t i = 0; i < count; ++i) {
        const std::vector<uint8_t> blob = Bytes(size, static_cast<uint8_t>(i));
        ASSERT_EQ(store.AddReplay(Key(i), blob.data(), size, 1), 1) << i;
    }
}

// Gives an empty vector for a size of 0 and for a failed read alike. The tests compare the result
// with blobs that are not empty, so both failures show as a mismatch.
std::vector<uint8_t> Read(const CReplayDB& store, const SReplayKey& key) {
    std::vector<uint8_t> bytes(store.GetReplaySize(key));
    if (bytes.empty() || !store.ReadReplay(key, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return {};
    return bytes;
}

// A table that charts exactly the given keys (as local runs).
void ChartKeys(CRecordTable* table, const std::vector<SReplayKey>& keys) {
    // Far above the eleven keys the largest case here charts, so that the chart's length does not
    // decide which replays count as orphans.
    gOptions.chartLength = 1000;
    for (const SReplayKey& key : keys) {
        CRecord record;
        record.SetKey(key);
        table->AddRecord(RECORDS_LOCAL, record);
    }
}

// A 38-byte stream: 5 ticks of one ball (one sample and one key frame).
std::vector<uint8_t> FiveTickStream() {
    // The 38 is written out in several tests, so it is checked here against the real size rule.
    // StreamSize takes ticks before balls, while Replay_BuildBlob takes balls before ticks.
    EXPECT_EQ(CReplay::StreamSize(5, 1), 38u);
    return Bytes(38, 3);
}

// Builds a blob that loads under this key only. Offsets the tests patch: magic at 0, g at 8, ball
// count at 24, tick count at 28, packed magic at 32, packed length at 36, checksum at 40 and
// unpacked length at 44.
std::vector<uint8_t> Blob(const SReplayKey& key) {
    const std::vector<uint8_t> stream = FiveTickStream();
    std::vector<uint8_t> blob;
    EXPECT_TRUE(Replay_BuildBlob(key, 1, 5, stream.data(), 38, &blob));
    return blob;
}

// The raw (unscrambled) contents of a store file.
std::vector<uint8_t> StoreBytes(const std::string& path) {
    CVFile* file = gFileSystem.Open(path.c_str(), "rb");
    if (!file)
        return {};
    // The filter has to be set before the first read. The tests look at plain fields at fixed
    // offsets, and without it they would see the scrambled bytes.
    file->filter = &gRecordFilter;
    std::vector<uint8_t> bytes(file->GetSize());
    file->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    gFileSystem.Close(file);
    return bytes;
}

// The counterpart of StoreBytes: the same filter is applied on the way out, so a test can read a
// store, patch plain fields and write it back for Open to judge.
void WriteStoreBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    CVFile* file = gFileSystem.Open(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    file->filter = &gRecordFilter;
    file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Close is checked as well as Open, so that a test does not go on with a file that was not
    // finished properly.
    ASSERT_EQ(gFileSystem.Close(file), 1);
}

} // namespace

TEST(ReplayChecksumTest, HandWorkedValues) {
    std::vector<uint8_t> counting(12);
    for (int i = 0; i < 12; ++i)
        counting[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(Replay_Checksum(counting.data(), 12), 0x0018432Fu);
    const std::vector<uint8_t> ones(32, 0xFF);
    EXPECT_EQ(Replay_Checksum(ones.data(), 32), 0x1154FF55u);
    counting.push_back(0xAB); // a trailing part word is ignored
    EXPECT_EQ(Replay_Checksum(counting.data(), 13), 0x0018432Fu);
    // Three bytes hold no whole word, so nothing enters the sum and the result is 0.
    EXPECT_EQ(Replay_Checksum(counting.data(), 3), 0u);
}

TEST_F(RecordsTest, ThirtySeventhEntryCompactsToDataStart3072) {
    const std::string path = RecordsFolder() + "s.replayDB";
    CReplayDB store;
    EXPECT_EQ(store.Open(path.c_str(), 0), 0);
    AddAll(store, 36, 60);
    // The head takes 16 bytes and each index entry 28, so 36 entries end at 16 + 36 x 28 = 1024.
    // The index area is now exactly full, and no compaction was needed to get here.
    EXPECT_EQ(store.dataStart, 1024u);
    EXPECT_EQ(gOptions.compactionCount, 0);
    // A duplicate is tried while the index is full. It must be turned down before any room is made
    // for it: the compaction count of 1 further down belongs to the 37th entry alone.
    const std::vector<uint8_t> again = Bytes(60, 0);
    EXPECT_EQ(store.AddReplay(Key(0), again.data(), 60, 1), 0) << "a key held already";
    EXPECT_EQ(store.index.count, 36u);

    const std::vector<uint8_t> last = Bytes(60, 36);
    ASSERT_EQ(store.AddReplay(Key(36), last.data(), 60, 1), 1);
    // 36 x 28 + 2439 = 3447, and 3447 / 1024 rounds down to 3. The new area has room for (3072 -
    // 16) / 28 = 109 entries.
    EXPECT_EQ(store.dataStart, 3072u); // ((36 x 28 + 2439) / 1024) x 1024
    EXPECT_EQ(gOptions.compactionCount, 1);
    // Compaction goes through a temporary file in the user folder, which must not be left behind
    // once the store has been rewritten.
    EXPECT_FALSE(Exists(UserFolder() + REPLAYDB_TEMP_NAME));

    // A second object has to learn everything from the file, so this shows that the head, the
    // index and the moved blobs were written and not only changed in memory.
    CReplayDB reopened;
    ASSERT_EQ(reopened.Open(path.c_str(), 0), 1);
    ASSERT_EQ(reopened.index.count, 37u);
    EXPECT_EQ(reopened.dataStart, 3072u);
    EXPECT_EQ(reopened.GetEntry(0)->offset, 3072u);
    for (uint32_t i = 0; i < 37; ++i)
        EXPECT_EQ(Read(reopened, Key(i)), Bytes(60, static_cast<uint8_t>(i))) << i;
    // 3072 + 2220 = 5292 bytes: the blobs lie back to back, with no padding and nothing after the
    // last one.
    EXPECT_EQ(std::filesystem::file_size(NativePath(path)), 3072u + 37 * 60);
}

// Either limit is enough by itself: many bytes in few gaps, or many gaps with few bytes. The first
// case drops two neighbouring blobs, which leaves a single run of 110,000 bytes. The other two
// drop every second blob and differ by one gap, which puts the count limit between ten and eleven.
TEST_F(RecordsTest, GapsLeftByDroppedReplaysCompactOnTheNextOpen) {
    const std::string path = RecordsFolder() + "gaps.replayDB";
    struct SCase {
        const char* what;
        std::vector<uint32_t> sizes;
        std::vector<uint32_t> kept; // indices the chart keeps
        bool compacts;
    } const kCases[] = {
        {"110,000 gap bytes", {60000, 50000, 100}, {2}, true},
        {"eleven gaps of 100 bytes",
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
          100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21},
         true},
        {"ten gaps of 100 bytes",
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
          100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19},
         false},
    };
    for (const SCase& c : kCases) {
        // The cases share one path, so the replays of the case before must go first. Otherwise
        // Key(i) would already be held and AddReplay would return 0.
        DeleteFileA(path.c_str());
        CReplayDB store;
        store.Open(path.c_str(), 0);
        for (uint32_t i = 0; i < c.sizes.size(); ++i) {
            const std::vector<uint8_t> blob = Bytes(c.sizes[i], static_cast<uint8_t>(i));
            ASSERT_EQ(store.AddReplay(Key(i), blob.data(), c.sizes[i], 1), 1);
        }
        CRecordTable table;
        std::vector<SReplayKey> keys;
        for (uint32_t i : c.kept)
            keys.push_back(Key(i));
        ChartKeys(&table, keys);
        // Entries whose key is not in the table leave the index, while the bytes of their blobs
        // stay in the file. That is what makes the gaps the next Open has to judge.
        store.RemoveOrphans(&table);
        ASSERT_EQ(store.index.count, c.kept.size()) << c.what;

        CReplayDB reopened;
        ASSERT_EQ(reopened.Open(path.c_str(), 0), 1) << c.what;
        uint64_t gapBytes = 0;
        uint32_t gaps = 0;
        reopened.MeasureGaps(&gapBytes, &gaps);
        // A compacted store has no gap left, and one that was left alone still has its ten, so the
        // gap count alone tells whether Open compacted.
        EXPECT_EQ(gaps == 0, c.compacts) << c.what;
        // Compaction moves blobs and rewrites their offsets, so each kept key must still lead to
        // its own bytes.
        for (uint32_t i : c.kept)
            EXPECT_EQ(Read(reopened, Key(i)), Bytes(c.sizes[i], static_cast<uint8_t>(i))) << c.what;
    }
    // Every replay dropped: the file goes.
    CReplayDB store;
    // The file still holds the ten replays kept by the last case. With an empty table all of them
    // are orphans.
    store.Open(path.c_str(), 0);
    CRecordTable none;
    store.RemoveOrphans(&none);
    EXPECT_FALSE(Exists(path));
}

TEST_F(RecordsTest, OpenRefusesWhatDoesNotFitTheFile) {
    const std::string path = RecordsFolder() + "bad.replayDB";
    // Builds the plain 16-byte head (magic, stamp at 4, data start at 8, entry count at 12) and
    // fills the rest with zeros, so that a case can break one field and leave the others fitting.
    auto store = [](uint32_t stamp, uint32_t dataStart, uint32_t count, uint32_t fileSize) {
        std::vector<uint8_t> bytes(fileSize, 0);
        std::memcpy(bytes.data(), "QLRD", 4);
        StoreU32(&bytes[4], stamp);
        StoreU32(&bytes[8], dataStart);
        StoreU32(&bytes[12], count);
        return bytes;
    };
    // The index with 40 entries would end at 16 + 40 x 28 = 1136, past the data start of 1024. The
    // wrapping count times 28 is 4 x 2^32 + 12, which leaves 12 in 32 bits and would pass a check
    // done in that width. The generation case fits in every other way, so only its stamp can
    // refuse it.
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
    } const kCases[] = {
        {"index beyond data start", store(kStamp, 1024, 40, 2048)},
        {"data start beyond the file", store(kStamp, 4096, 0, 2048)},
        {"count that wraps in 32 bits", store(kStamp, 1024, 0x24924925u, 2048)},
        {"other settings generation", store(kStamp + 1, 1024, 0, 2048)},
        {"only a head", store(kStamp, 1024, 0, 16)},
        {"foreign magic", std::vector<uint8_t>(2048, 'x')},
    };
    for (const SCase& c : kCases) {
        WriteStoreBytes(path, c.bytes);
        CReplayDB db;
        EXPECT_EQ(db.Open(path.c_str(), 0), 0) << c.what;
        EXPECT_EQ(db.index.count, 0u) << c.what;
        // After a refusal the object must be in the state of a new, empty store, so none of the
        // values read from the bad head may remain.
        EXPECT_EQ(db.dataStart, 1024u) << c.what;
        EXPECT_FALSE(Exists(path)) << c.what << ": a foreign store is deleted";
    }
}

TEST_F(RecordsTest, EntriesWhoseBlobLiesOutsideAreDroppedNotFollowed) {
    const std::string path = RecordsFolder() + "outside.replayDB";
    {
        CReplayDB db;
        db.Open(path.c_str(), 0);
        AddAll(db, 3, 100);
    }
    std::vector<uint8_t> bytes = StoreBytes(path);
    ASSERT_EQ(bytes.size(), 1024u + 300);
    // Entry 1 begins at 16 + 28 = 44, its g lies at 48 and its offset at 64. With offset
    // 0xFFFFFF00 and a size of 100 the end is 0xFFFFFF64, which does not wrap but lies far past
    // the 1324 bytes of the file.
    StoreU32(&bytes[16 + 28 * 1 + 20], 0xFFFFFF00u); // entry 1: offset far beyond the file
    StoreU32(&bytes[16 + 28 * 1 + 4], 0);            // with g = 0, which would be relabelled
    WriteStoreBytes(path, bytes);
    // A game id other than 0 makes Open relabel entries with g = 0, which also writes into the
    // blob's header. The bad entry must therefore be dropped before the relabelling, or that write
    // would follow its offset.
    gGameUID = 0x600D;

    CReplayDB db;
    ASSERT_EQ(db.Open(path.c_str(), 0), 1);
    ASSERT_EQ(db.index.count, 2u);
    EXPECT_EQ(Read(db, Key(0)), Bytes(100, 0));
    EXPECT_EQ(Read(db, Key(2)), Bytes(100, 2));
    const std::vector<uint8_t> after = StoreBytes(path);
    // The dropped entry's old 100 bytes stay in the middle of the file as one small gap, so the
    // length remains 1324.
    EXPECT_EQ(after.size(), bytes.size()) << "nothing was written at the bad offset";
    EXPECT_EQ(ReadU32(&after[12]), 2u) << "the index on file lost the entry too";

    // The next replay lands behind the last blob and the store reads back whole.
    const std::vector<uint8_t> next = Bytes(50, 9);
    ASSERT_EQ(db.AddReplay(Key(9), next.data(), 50, 1), 1);
    CReplayDB again;
    ASSERT_EQ(again.Open(path.c_str(), 0), 1);
    EXPECT_EQ(again.index.count, 3u);
    EXPECT_EQ(Read(again, Key(0)), Bytes(100, 0));
    EXPECT_EQ(Read(again, Key(9)), next);
}

TEST_F(RecordsTest, StoreOpenedWithoutStampCheckIsOnlyRead) {
    const std::string path = RecordsFolder() + "ro.replayDB";
    {
        CReplayDB db;
        db.Open(path.c_str(), 0);
        AddAll(db, 2, 100);
    }
    // With this stamp an ordinary Open would refuse the store and delete it.
    gOptions.installStamp = kStamp + 5; // another generation: only the read-only open keeps it
    const std::vector<uint8_t> before = StoreBytes(path);
    CReplayDB db;
    ASSERT_EQ(db.Open(path.c_str(), 1), 1);
    EXPECT_EQ(db.index.count, 2u);
    const std::vector<uint8_t> blob = Bytes(10, 1);
    // Each call from here on would change a writable store. The key is new, the entries do have g
    // = 9, and an empty table would make both replays orphans and remove the file. The byte
    // comparison at the end covers them all.
    EXPECT_EQ(db.AddReplay(Key(5), blob.data(), 10, 1), 0);
    EXPECT_EQ(db.Compact(), 0);
    db.ReplaceGameUID(9, 10);
    CRecordTable none;
    db.RemoveOrphans(&none);
    EXPECT_EQ(StoreBytes(path), before);

    // Nor is a foreign file deleted by a read-only open.
    WriteStoreBytes(path, std::vector<uint8_t>(64, 'x'));
    // The ordinary open deletes a file with a foreign magic. The read-only open refuses it just
    // the same, but must leave it where it is.
    CReplayDB foreign;
    EXPECT_EQ(foreign.Open(path.c_str(), 1), 0);
    EXPECT_TRUE(Exists(path));
}

TEST_F(RecordsTest, ExistingStoreThatCannotBeOpenedIsNeverReplaced) {
    // A folder by the store's name: it exists, and no file opens on it.
    const std::string path = RecordsFolder() + "folder.replayDB";
    // The inner folder keeps the outer one from being empty, and finding it afterwards shows that
    // nothing was removed or replaced.
    std::filesystem::create_directories(NativePath(RecordsFolder()) + "/folder.replayDB/keep");
    CReplayDB db;
    EXPECT_EQ(db.Open(path.c_str(), 0), 0);
    const std::vector<uint8_t> blob = Bytes(100, 1);
    // Open also returns 0 for a path with no file, and there adding works and creates the store.
    // Here something exists that could not be read, so adding must fail as well.
    EXPECT_EQ(db.AddReplay(Key(0), blob.data(), 100, 1), 0);
    EXPECT_TRUE(std::filesystem::is_directory(NativePath(path) + "/keep"));
}

TEST_F(RecordsTest, GameIdZeroIsRewrittenInIndexAndBlob) {
    const std::string path = RecordsFolder() + "gid.replayDB";
    // A replay stored with g = 0, as one recorded before the game had an id.
    const SReplayKey unnamed = Key(1, 0);
    {
        CReplayDB db;
        db.Open(path.c_str(), 0);
        const std::vector<uint8_t> blob = Blob(unnamed);
        ASSERT_EQ(db.AddReplay(unnamed, blob.data(), static_cast<uint32_t>(blob.size()), 1), 1);
    }
    gGameUID = 0x1234;
    CReplayDB db;
    ASSERT_EQ(db.Open(path.c_str(), 0), 1);
    const SReplayKey named = Key(1, 0x1234);
    // The entry keeps its place in the index; only its g is new.
    EXPECT_EQ(db.FindEntry(named), 0);
    const std::vector<uint8_t> stored = StoreBytes(path);
    // g stands in two places: 4 bytes into the index entry, which begins at 16, and 8 bytes into
    // the blob, which begins at 1024. Both must change together, because a blob is refused when
    // its header does not match the key asked for.
    EXPECT_EQ(ReadU32(&stored[16 + 4]), 0x1234u) << "index entry";
    EXPECT_EQ(ReadU32(&stored[1024 + 8]), 0x1234u) << "blob header";
    CReplay replay;
    EXPECT_EQ(
        Replay_LoadBlob(&replay, named, &stored[1024], static_cast<uint32_t>(stored.size() - 1024)),
        1);
    replay.Close();

    // The sync's relabelling: every g = 0x1234 takes the new id.
    gGameUID = 0x5678;
    // Works on the store that is already open, and again has to change the index entry and the
    // blob header on file.
    db.ReplaceGameUID(0x1234, 0x5678);
    const std::vector<uint8_t> relabelled = StoreBytes(path);
    EXPECT_EQ(ReadU32(&relabelled[16 + 4]), 0x5678u);
    EXPECT_EQ(ReadU32(&relabelled[1024 + 8]), 0x5678u);
}

TEST(ReplayBlobTest, RefusedBlobs) {
    const SReplayKey key = {0x77, 9, 1000, 500, 1234};
    const std::vector<uint8_t> good = Blob(key);
    // A blob's fixed fields take 48 bytes, the last of them the unpacked length at 44. The patches
    // below write within them.
    ASSERT_GE(good.size(), 48u);
    // A packed stream that claims 2 MiB: more than the replay buffer.
    std::vector<uint8_t> huge = good;
    StoreU32(&huge[44], 2u * 1024u * 1024u);
    // The checksum is set to 0, which switches its test off, so that the refusal can only come
    // from the claimed length.
    StoreU32(&huge[40], 0);
    std::vector<uint8_t> noChecksum = good;
    StoreU32(&noChecksum[40], 0);
    // Changes one 32-bit field in a copy of the good blob, so each refusal can be traced to that
    // field.
    auto changed = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        StoreU32(&bytes[at], value);
        return bytes;
    };
    // Each bad case breaks one thing. The key asked for differs only in t, 1235 against 1234. Six
    // ticks or two balls call for another stream size than the 38 bytes packed here. 0x80000000 is
    // negative as a signed tick count, and 47 bytes is one short of the fixed fields.
    struct SCase {
        const char* what;
        std::vector<uint8_t> blob;
        SReplayKey asked;
        int loaded;
    } const kCases[] = {
        {"a good blob", good, key, 1},
        {"checksum 0 is not tested", noChecksum, key, 1},
        {"wrong magic", changed(0, 0x59524C52u), key, 0},
        {"asked for another key", good, SReplayKey{0x77, 9, 1000, 500, 1235}, 0},
        {"wrong packed magic", changed(32, 0), key, 0},
        {"packed length not the rest", changed(36, static_cast<uint32_t>(good.size() - 43)), key,
         0},
        {"checksum differs", changed(40, 12345), key, 0},
        {"unpacked length beyond the buffer", huge, key, 0},
        {"tick count does not fit the stream", changed(28, 6), key, 0},
        {"ball count does not fit the stream", changed(24, 2), key, 0},
        {"negative counts", changed(28, 0x80000000u), key, 0},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 47), key, 0},
    };
    for (const SCase& c : kCases) {
        // A fresh replay for each case, so that IsPlaying tells of this load and not of an earlier
        // one that worked.
        CReplay replay;
        EXPECT_EQ(
            Replay_LoadBlob(&replay, c.asked, c.blob.data(), static_cast<uint32_t>(c.blob.size())),
            c.loaded)
            << c.what;
        if (c.loaded) {
            EXPECT_TRUE(replay.IsPlaying());
            EXPECT_EQ(replay.totalTicks, 5);
            EXPECT_EQ(replay.ballCount, 1);
            EXPECT_EQ(replay.timeMs, 1234u);
            // Loading unpacks the stream, so these must be the 38 bytes that went into the blob.
            EXPECT_EQ(std::vector<uint8_t>(replay.stream, replay.stream + 38), FiveTickStream());
        } else {
            EXPECT_FALSE(replay.IsPlaying()) << c.what;
        }
        replay.Close();
    }
}

TEST_F(RecordsTest, TutorialKeysAreReadFromTheTutorialsStoreOnly) {
    const SReplayKey tutorial = {0x5968165F, TUTORIAL_REPLAY_G, TUTORIAL_REPLAY_P,
                                 TUTORIAL_REPLAY_D, 4000};
    CLevelEntry level;
    const std::string levelStore = RecordsFolder() + "lvl.replayDB";
    level.replays.Open(levelStore.c_str(), 0);
    const std::vector<uint8_t> blob = Blob(tutorial);
    ASSERT_EQ(level.replays.AddReplay(tutorial, blob.data(), static_cast<uint32_t>(blob.size()), 1),
              1);

    CReplay replay;
    replay.level = &level;
    // No such file exists, so the tutorials' store is empty at this point while the level's store
    // does hold the key. If Load asked the level's store, it would succeed.
    gTutorialReplayDB.Open("Levels\\no-such.replayDB", 1);
    EXPECT_EQ(replay.Load(tutorial), 0) << "the level's own store is not asked";

    const std::string tutorials = RecordsFolder() + "tut.replayDB";
    {
        CReplayDB writer;
        writer.Open(tutorials.c_str(), 0);
        ASSERT_EQ(writer.AddReplay(tutorial, blob.data(), static_cast<uint32_t>(blob.size()), 1),
                  1);
    }
    gTutorialReplayDB.Open(tutorials.c_str(), 1);
    // A tutorial key is recognised by its g, p and d and needs no level, so Load has to work with
    // none set.
    replay.level = nullptr;
    EXPECT_EQ(replay.Load(tutorial), 1);
    EXPECT_EQ(replay.totalTicks, 5);
    replay.Close();
    // The tutorials' store is a global that outlives this test, so it must not stay on this test's
    // file.
    gTutorialReplayDB.Open("", 1);
}

// Compaction uses one temporary file name in the user folder, whichever store is compacted. Two
// stores compacting at once could therefore pick up each other's data, and this test would show
// it.
TEST_F(RecordsTest, ConcurrentCompactionsKeepBothStoresWhole) {
    const std::string paths[2] = {RecordsFolder() + "c0.replayDB", RecordsFolder() + "c1.replayDB"};
    CReplayDB stores[2];
    for (int s = 0; s < 2; ++s) {
        stores[s].Open(paths[s].c_str(), 0);
        for (uint32_t i = 0; i < 20; ++i) {
            // Both stores hold the same keys, but the seeds run from 0 to 19 in one and from 50 to
            // 69 in the other. A blob that ended up in the wrong store is thus told apart by its
            // bytes.
            const std::vector<uint8_t> blob = Bytes(4000, static_cast<uint8_t>(i + 50 * s));
            ASSERT_EQ(stores[s].AddReplay(Key(i), blob.data(), 4000, 1), 1);
        }
    }
    // The threads make no checks of their own; the result is judged after both have ended, from
    // what is on file.
    auto compactMany = [](CReplayDB* store) {
        for (int round = 0; round < 20; ++round)
            store->Compact();
    };
    std::thread a(compactMany, &stores[0]);
    std::thread b(compactMany, &stores[1]);
    a.join();
    b.join();
    for (int s = 0; s < 2; ++s) {
        CReplayDB reopened;
        ASSERT_EQ(reopened.Open(paths[s].c_str(), 0), 1);
        ASSERT_EQ(reopened.index.count, 20u);
        for (uint32_t i = 0; i < 20; ++i)
            EXPECT_EQ(Read(reopened, Key(i)), Bytes(4000, static_cast<uint8_t>(i + 50 * s))) << s;
    }
}
