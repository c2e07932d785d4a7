/*
 * Exercises the chain of sources behind gFileSystem: the disk at its root and the packs mounted
 * behind it. Tests build packs with CPackWriter, or with PlainImage and Pack_Seal for odd tables,
 * store them in a ScratchDir, mount them and read through CVFile handles. A pack is scrambled for
 * its file name, so it has to be built for the name it is stored under. The chain and the list of
 * open files are global: the Vfs fixture destroys the chain after each of its tests and expects no
 * open handle, so a test must close what it opens.
 */
#include "core/packformat.h"
#include "core/vfs.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes the pack under dir/fileName (scrambled for that name) and returns its path.
std::string WritePack(const ScratchDir& dir, const std::string& fileName,
                      const CPackWriter& writer) {
    // The same fileName goes into Build and into the path. If the two differed, the mount would
    // fail, as the flipped-byte test shows with other.dat.
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Build(fileName.c_str(), bytes));
    WriteFileBytes(dir.File(fileName), bytes);
    return dir.File(fileName);
}

// Reads the whole file the file system opens for path; "<missing>" when none does.
std::string ReadThroughFileSystem(const std::string& path) {
    CVFile* file = gFileSystem.Open(path.c_str(), "rb");
    if (!file)
        return "<missing>";
    // The string first gets the reported size and is then cut to what Read delivered, so a short
    // read gives a shorter string and not one padded with NULs.
    std::string text(file->GetSize(), '\0');
    text.resize(file->Read(&text[0], static_cast<uint32_t>(text.size())));
    gFileSystem.Close(file);
    return text;
}

// Every test leaves the chain as it found it: the root alone.
class Vfs : public ::testing::Test {
protected:
    // gtest runs this even after a failed ASSERT in the test body, so the packs of a failing test
    // do not stay mounted for the next one.
    void TearDown() override {
        gFileSystem.DestroyChain();
        EXPECT_EQ(gFileSystem.next, nullptr);
        EXPECT_EQ(gFileSystem.openFiles, nullptr) << "a test left a file open";
    }
};

// Little-endian pack images written field by field, for tables no writer would make.
struct PlainImage {
    // The header is left as zeros here. Pack_Seal has to run on the finished bytes before they are
    // stored, or the mount would fail for the header and not for the table under test.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PACK_HEADER_SIZE, 0);
    PlainImage& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // Writes a 16-bit length, low byte first, then the characters without a terminator: "ab"
    // becomes 02 00 61 62. A text over 65535 bytes would lose the upper part of its length.
    PlainImage& Str(const std::string& text) {
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Appends characters without a length, for strings whose written length does not match what
    // follows.
    PlainImage& Raw(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
};

} // namespace

TEST_F(Vfs, DiskFileBeatsPackEntryAndPackServesWhatDiskLacks) {
    // The entry names below spell out the folder "scratch_vfs_disk", so the folder needs exactly
    // this name for the disk file and the pack entry to have the same path.
    ScratchDir dir("vfs_disk", ScratchDir::kFixedName);
    const std::string entry = "scratch_vfs_disk\\Data\\readme.txt";
    CPackWriter writer;
    writer.AddFile(entry, Bytes("from the pack"));
    writer.AddFile("scratch_vfs_disk\\Data\\only.txt", Bytes("only packed"));
    ASSERT_NE(
        gFileSystem.MountPack(WritePack(dir, "Tiltora.dat", writer).c_str(), nullptr, &gPackFilter),
        nullptr);

    std::filesystem::create_directories(dir.File("Data"));
    WriteFileBytes(dir.File("Data/readme.txt"), Bytes("from the disk"));
    EXPECT_EQ(ReadThroughFileSystem(entry), "from the disk");
    // Case and separators are ignored in both places: this spelling finds the disk file, and the
    // next one finds an entry that only the pack has.
    EXPECT_EQ(ReadThroughFileSystem("SCRATCH_VFS_DISK/data\\README.txt"), "from the disk");
    EXPECT_EQ(ReadThroughFileSystem("scratch_vfs_disk/data/ONLY.TXT"), "only packed");
    // No remount follows: the disk is looked at on each open, so removing the file uncovers the
    // pack entry at once.
    std::filesystem::remove(dir.File("Data/readme.txt"));
    EXPECT_EQ(ReadThroughFileSystem(entry), "from the pack");
    EXPECT_EQ(gFileSystem.Exists("scratch_vfs_disk\\data\\readme.TXT"), 1);
    EXPECT_EQ(gFileSystem.Exists("scratch_vfs_disk\\data\\nothing.txt"), 0);

    // Pack entries are read-only: a write that fails on disk does not land on one.
    EXPECT_EQ(gFileSystem.Open("scratch_vfs_disk\\nowhere\\only.txt", "wb"), nullptr);
    // One extra character after a known name must not match, so the lookup compares whole names
    // and not just their beginning.
    EXPECT_EQ(gFileSystem.Open((entry + "x").c_str(), "rb"), nullptr);
}

// Opening and asking for a property go through the packs in opposite directions. With "a" mounted
// before "b", shared.txt opens from "a", while its "Name" property comes from "b".
TEST_F(Vfs, FirstMountedPackWinsOpenLastMountedAnswersProperties) {
    ScratchDir dir("vfs_two");
    CPackWriter first, second;
    first.AddFile("shared.txt", Bytes("first"));
    first.AddProperty("Name", "first pack");
    second.AddFile("shared.txt", Bytes("second"));
    second.AddFile("extra.txt", Bytes("extra"));
    second.AddProperty("Name", "second pack");
    CPackArchive* a =
        gFileSystem.MountPack(WritePack(dir, "a.dat", first).c_str(), nullptr, &gPackFilter);
    CPackArchive* b =
        gFileSystem.MountPack(WritePack(dir, "b.dat", second).c_str(), nullptr, &gPackFilter);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    EXPECT_EQ(ReadThroughFileSystem("shared.txt"), "first");
    EXPECT_EQ(ReadThroughFileSystem("extra.txt"), "extra");
    EXPECT_STREQ(gFileSystem.GetProperty("shared.txt", "Name"), "second pack");
    // A pack answers only for paths it holds; the root answers for any path.
    EXPECT_EQ(gFileSystem.GetProperty("elsewhere.txt", "Name"), nullptr);
    EXPECT_STREQ(gFileSystem.GetProperty("elsewhere.txt", "VER"), "1.0");
    // Asked directly, a pack applies the same rule as in the chain: "a" holds shared.txt and
    // answers, but extra.txt is only in "b", so the result is null.
    EXPECT_STREQ(a->GetProperty("shared.txt", "Name", 1), "first pack");
    EXPECT_EQ(a->GetProperty("extra.txt", "Name", 1), nullptr);

    // Mounts are found by their exact spelling. This differs from Open, which ignores case.
    EXPECT_EQ(gFileSystem.FindByName(dir.File("b.dat").c_str()), b);
    EXPECT_EQ(gFileSystem.FindByName(dir.File("B.dat").c_str()), nullptr);

    // Mounting a path again replaces the earlier mount; unmounting drops it.
    CPackArchive* again = gFileSystem.MountPack(dir.File("a.dat").c_str(), nullptr, &gPackFilter);
    ASSERT_NE(again, nullptr);
    // The new mount goes to the end, so the chain is now "b" and then "again", and shared.txt
    // opens as "second". The pointer a belongs to the replaced mount and must not be used from
    // here on.
    EXPECT_EQ(gFileSystem.next, b);
    EXPECT_EQ(b->next, again);
    EXPECT_EQ(ReadThroughFileSystem("shared.txt"), "second");
    gFileSystem.Unmount(dir.File("b.dat").c_str());
    EXPECT_EQ(gFileSystem.next, again);
    // Only "b" held extra.txt, so unmounting it makes the file disappear, while shared.txt is
    // still available from the remaining pack.
    EXPECT_EQ(ReadThroughFileSystem("extra.txt"), "<missing>");
}

TEST_F(Vfs, PrefixMountPutsEntriesBelowTheFolderAndAddsTheFolder) {
    ScratchDir dir("vfs_prefix");
    CPackWriter writer;
    writer.AddFile("a.lev", Bytes("level a"));
    writer.AddFile("Sub\\b.lev", Bytes("level b"));
    const std::string pack = WritePack(dir, "x.dat", writer);

    // The prefix has to give the same names with and without a trailing backslash. The second
    // round mounts the same path again and so replaces the node of the first.
    for (const char* prefix : {"Levels\\x", "Levels\\x\\"}) {
        CPackArchive* node = gFileSystem.MountPack(pack.c_str(), prefix, &gPackFilter);
        ASSERT_NE(node, nullptr) << prefix;
        std::vector<std::string> names;
        for (uint32_t i = 0; i < node->entryCount; ++i)
            names.push_back(node->entries[i].name);
        // The order is not that of the AddFile calls: "Sub" comes before "a.lev", as capitals do
        // in byte order. The prefix folder is appended behind the sorted entries.
        EXPECT_EQ(names, (std::vector<std::string>{"Levels\\x\\Sub", "Levels\\x\\Sub\\b.lev",
                                                   "Levels\\x\\a.lev", "Levels\\x"}))
            << prefix;
        EXPECT_EQ(node->entries[node->entryCount - 1].flags, PACK_ENTRY_FOLDER);
    }
    // Open ignores case and separators.
    EXPECT_EQ(ReadThroughFileSystem("Levels\\x\\a.lev"), "level a");
    EXPECT_EQ(ReadThroughFileSystem("levels/X/SUB/B.LEV"), "level b");
    EXPECT_EQ(ReadThroughFileSystem("a.lev"), "<missing>");
    // True only through the added folder entry, since no such folder exists on disk and no file
    // was packed under this exact name.
    EXPECT_EQ(gFileSystem.Exists("Levels\\x"), 1);
}

TEST_F(Vfs, FileFindListsDiskThenPacksWithCaseSensitiveFolders) {
    ScratchDir dir("vfs_find", ScratchDir::kFixedName);
    CPackWriter writer;
    writer.AddFile("a.lev", Bytes("a"));
    writer.AddFile("notes.txt", Bytes("n"));
    writer.AddFile("Deep\\c.lev", Bytes("c"));
    ASSERT_NE(gFileSystem.MountPack(WritePack(dir, "x.dat", writer).c_str(),
                                    "scratch_vfs_find\\Levels\\x", &gPackFilter),
              nullptr);
    std::filesystem::create_directories(dir.File("Levels/x"));
    std::filesystem::create_directories(dir.File("Levels/.svn"));
    std::filesystem::create_directories(dir.File("Levels/Disk"));
    WriteFileBytes(dir.File("Levels/x/disk.lev"), Bytes("d"));
    // On disk too the mask is case-sensitive, so "*.lev" must leave this file out of the first
    // row.
    WriteFileBytes(dir.File("Levels/x/upper.LEV"), Bytes("u"));

    // In the second row "Levels\x" is expected twice, once from the disk and once from the pack:
    // the search does not merge duplicates. "Deep" is absent there because a search covers one
    // folder level and does not descend.
    struct Row {
        const char* name;
        const char* pattern;
        int flags;
        std::vector<std::string> expected;
        std::vector<int> folders; // IsDirectory per result
    } rows[] = {
        {"disk then pack",
         "scratch_vfs_find\\Levels\\x\\*.lev",
         FILEFIND_DISK | FILEFIND_PACKS,
         {"scratch_vfs_find\\Levels\\x\\disk.lev", "scratch_vfs_find\\Levels\\x\\a.lev"},
         {0, 0}},
        {"folders, dot folders skipped",
         "scratch_vfs_find\\Levels\\*.*",
         FILEFIND_DISK | FILEFIND_PACKS,
         {"scratch_vfs_find\\Levels\\Disk", "scratch_vfs_find\\Levels\\x",
          "scratch_vfs_find\\Levels\\x"},
         {1, 1, 1}},
        {"packs only, several masks",
         "scratch_vfs_find\\Levels\\x\\*.txt;*.lev",
         FILEFIND_PACKS,
         {"scratch_vfs_find\\Levels\\x\\a.lev", "scratch_vfs_find\\Levels\\x\\notes.txt"},
         {0, 0}},
        {"pack folder case differs", "scratch_vfs_find\\levels\\x\\*.lev", FILEFIND_PACKS, {}, {}},
        {"pack folders match any separator",
         "scratch_vfs_find/Levels/x/Deep/*",
         FILEFIND_PACKS,
         {"scratch_vfs_find\\Levels\\x\\Deep\\c.lev"},
         {0}},
        {"top folder", "*.dat", FILEFIND_PACKS, {}, {}},
    };
    // A row with an empty expected list also checks that Next fails on its first call. The "*.dat"
    // row is such a case, as the mounted pack has no entry at the top level.
    for (const Row& row : rows) {
        CFileFind find;
        find.Start(row.pattern, row.flags);
        std::vector<std::string> found;
        std::vector<int> folders;
        char name[PACK_NAME_LENGTH];
        while (find.Next(name, sizeof(name))) {
            found.push_back(name);
            // IsDirectory and GetCurrent describe the result of the last Next, so both are read
            // before the loop asks for another.
            folders.push_back(find.IsDirectory());
            EXPECT_STREQ(find.GetCurrent()->name, name);
        }
        EXPECT_EQ(found, row.expected) << row.name;
        EXPECT_EQ(folders, row.folders) << row.name;
    }
}

// A found name longer than the caller's buffer used to be copied whole over whatever
// followed the buffer; now it is passed over, and the names that fit still come.
TEST_F(Vfs, FileFindPassesOverNamesLongerThanTheBuffer) {
    ScratchDir dir("vfs_find_long");
    const std::string longName(70, 'n');
    CPackWriter writer;
    writer.AddFile("a.lev", Bytes("a"));
    writer.AddFile(longName + ".lev", Bytes("l"));
    writer.AddFile("b.lev", Bytes("b"));
    ASSERT_NE(gFileSystem.MountPack(WritePack(dir, "x.dat", writer).c_str(), "L", &gPackFilter),
              nullptr);
    // The guard bytes follow the name directly, so a name copied past its 16 bytes would change
    // them. The long entry has 2 + 70 + 4 = 76 characters, while "L\a.lev" needs 8 bytes with its
    // NUL.
    struct Buffer {
        char name[16];
        char guard[8];
    } buffer;
    std::memset(&buffer, 0x5A, sizeof(buffer));
    CFileFind find;
    find.Start("L\\*.lev", FILEFIND_PACKS);
    std::vector<std::string> found;
    while (find.Next(buffer.name, sizeof(buffer.name))) {
        found.push_back(buffer.name);
        // After a name has been passed over, GetCurrent must belong to the name that was returned
        // and not to the skipped one.
        EXPECT_STREQ(find.GetCurrent()->name, buffer.name);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"L\\a.lev", "L\\b.lev"}));
    EXPECT_EQ(buffer.guard[0], 0x5A);
    EXPECT_EQ(buffer.guard[7], 0x5A);

    // With room for it, the long name is listed like any other.
    char wide[PACK_NAME_LENGTH];
    // Start on a used CFileFind begins a new search, so the entries listed before come again.
    find.Start("L\\*.lev", FILEFIND_PACKS);
    found.clear();
    while (find.Next(wide, sizeof(wide)))
        found.push_back(wide);
    EXPECT_EQ(found, (std::vector<std::string>{"L\\a.lev", "L\\b.lev", "L\\" + longName + ".lev"}));
}

// Pins the matching rules: case counts, "*" does not cross a backslash, and "*.*" accepts a name
// without a dot. For "a.c.c" against "*.c" the star stops at the first ".c"; the mask is then used
// up while ".c" remains in the name, so the result is 0.
TEST(MatchWildcard, Table) {
    struct Row {
        const char* name;
        const char* mask;
        int expected;
    } rows[] = {
        {"abc", "a?c", 1},
        {"ac", "a?c", 0},
        {"level1.lev", "*.*", 1},
        {"noext", "*.*", 1},
        {"noext", "*", 1},
        {"", "*", 1},
        {"a.lev", "*.lev", 1},
        {"a.LEV", "*.lev", 0},
        {"a.lev.bak", "*.lev", 0},
        {"a\\b.lev", "*", 0},
        {"abc", "abc", 1},
        {"abc", "ab", 0},
        {"ab", "abc", 0},
        {"xay", "*a*", 1},
        {"level12", "level??", 1},
        {"level1", "level??", 0},
        {"abc", "*?", 0},
        {"abc", "**", 1},
        // "*" takes the first occurrence and never backtracks.
        {"a.c.c", "*.c", 0},
        {"ab.c", "*.c", 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MatchWildcard(row.name, row.mask), row.expected) << row.name << " ~ " << row.mask;
}

// The result says equal (0) or different (1) and gives no order as strcmp does: it is 1 whether
// the second path is the shorter or the longer one. A trailing separator counts as a difference.
TEST(ComparePackPath, IgnoresCaseAndSeparatorKind) {
    EXPECT_EQ(ComparePackPath("Levels\\a.lev", "levels/A.LEV"), 0);
    EXPECT_EQ(ComparePackPath("Levels\\a.lev", "Levels\\a.lev"), 0);
    EXPECT_EQ(ComparePackPath("Levels\\a.lev", "Levels\\a.le"), 1);
    EXPECT_EQ(ComparePackPath("Levels\\a", "Levels\\a\\"), 1);
    EXPECT_EQ(ComparePackPath("", ""), 0);
}

TEST_F(Vfs, PackEntryReadsAreCutAtTheEntryEnd) {
    ScratchDir dir("vfs_read");
    CPackWriter writer;
    // Entries on both sides of data.bin make a wrong offset visible: reading past its end would
    // return the "z" bytes of the next entry, not a short count.
    writer.AddFile("before.bin", Bytes("0123456789"));
    writer.AddFile("data.bin", Bytes("ABCDEFGHIJ"));
    writer.AddFile("zafter.bin", Bytes("zzzz"));
    ASSERT_NE(gFileSystem.MountPack(WritePack(dir, "r.dat", writer).c_str(), nullptr, &gPackFilter),
              nullptr);

    CVFile* file = gFileSystem.Open("DATA.BIN", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 10u);
    // Zero-filled, so the 4 bytes read below are followed by a NUL and can be compared as a
    // string.
    char buffer[16] = {};
    EXPECT_EQ(file->Seek(6, 0), 0);
    // From position 6 only 4 of the 10 bytes are left. The read is cut to "GHIJ" and stops at 10,
    // not at 16.
    EXPECT_EQ(file->Read(buffer, 10), 4u);
    EXPECT_STREQ(buffer, "GHIJ");
    EXPECT_EQ(file->Tell(), 10u);
    EXPECT_TRUE(file->Eof());
    EXPECT_EQ(file->Read(buffer, 10), 0u);
    // At the end Getc gives 255, not -1, so a caller has to ask Eof to recognise the end.
    EXPECT_EQ(file->Getc(), 255);

    // Three before the end is position 7, "H". Reading it moves to 8, two back is 6, "G", and that
    // leaves 7. The seek by -100 would land before the start, so it fails and the position stays
    // at 7.
    EXPECT_EQ(file->Seek(-3, 2), 0);
    EXPECT_EQ(file->Getc(), 'H');
    EXPECT_EQ(file->Seek(-2, 1), 0);
    EXPECT_EQ(file->Getc(), 'G');
    EXPECT_EQ(file->Seek(-100, 1), -1);
    EXPECT_EQ(file->Tell(), 7u);
    EXPECT_FALSE(file->Eof());
    // A write to a pack entry takes no bytes and does not set the error flag, so the returned
    // count is the only sign that nothing was written.
    EXPECT_EQ(file->Write("x", 1), 0u);
    EXPECT_FALSE(file->Error());
    gFileSystem.Close(file);
}

TEST_F(Vfs, GetLineInPacksAndOnDisk) {
    ScratchDir dir("vfs_lines");
    // The size includes the terminating NUL, so 4 gives pieces of at most 3 characters: "abc",
    // "def", "gh". In the row with size 5 the CR LF right behind "abc" is swallowed with the line
    // and does not produce an empty one.
    struct Row {
        const char* name;
        std::string text;
        int size;
        std::vector<std::string> lines;
    } rows[] = {
        {"CR LF lines",
         "levelUID {0000002a}\r\nball 1 2\r\n\r\nlast",
         64,
         {"levelUID {0000002a}", "ball 1 2", "", "last"}},
        {"LF only", "a\nb\n", 64, {"a", "b"}},
        {"lone CR", "a\rb", 64, {"a", "b"}},
        {"long line comes in pieces", "abcdefgh\r\nij", 4, {"abc", "def", "gh", "ij"}},
        {"CR LF right at the limit", "abc\r\nd", 5, {"abc", "d"}},
        {"empty entry", "", 64, {}},
    };
    CPackWriter writer;
    for (size_t i = 0; i < std::size(rows); ++i)
        writer.AddFile("text" + std::to_string(i) + ".txt", Bytes(rows[i].text));
    ASSERT_NE(gFileSystem.MountPack(WritePack(dir, "t.dat", writer).c_str(), nullptr, &gPackFilter),
              nullptr);
    for (size_t i = 0; i < std::size(rows); ++i) {
        CVFile* file = gFileSystem.Open(("text" + std::to_string(i) + ".txt").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        char buffer[64];
        // An empty line is a valid result, an empty string and not null, so the loop runs on past
        // blank lines and ends only when no text is left.
        while (file->GetLine(buffer, rows[i].size))
            lines.push_back(buffer);
        EXPECT_EQ(lines, rows[i].lines) << rows[i].name;
        gFileSystem.Close(file);
    }

    // On disk a line keeps its end, as the runtime's line reader gives it.
    WriteFileBytes(dir.File("disk.txt"), Bytes("one\r\ntwo"));
    CVFile* file = gFileSystem.Open(dir.File("disk.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[64];
    ASSERT_NE(file->GetLine(buffer, sizeof(buffer)), nullptr);
    EXPECT_STREQ(buffer, "one\r\n");
    // Three letters plus CR and LF: the disk position has moved past the line end that is still in
    // the buffer.
    EXPECT_EQ(file->Tell(), 5u);
    ASSERT_NE(file->GetLine(buffer, sizeof(buffer)), nullptr);
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(file->GetLine(buffer, sizeof(buffer)), nullptr);
    gFileSystem.Close(file);
}

TEST_F(Vfs, ReadStringCutsSkipsAndReportsShortFiles) {
    ScratchDir dir("vfs_strings");
    PlainImage body;
    body.bytes.clear(); // plain little-endian bytes, no pack header
    body.Str("fits").Str("exactly7").Str("far too long for it").Str("next");
    body.Raw("\xFF\xFF"
             "xy"); // a length that promises 0xFFFF bytes, of which two are there
    WriteFileBytes(dir.File("strings.bin"), body.bytes);

    CVFile* file = gFileSystem.Open(dir.File("strings.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Eight characters and the NUL: "exactly7" just fits, while the 19-character string is cut to
    // "far too ".
    char buffer[9];
    EXPECT_EQ(file->ReadString(buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "fits");
    EXPECT_EQ(file->ReadString(buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "exactly7");
    // A cut string returns 0 but is consumed as a whole, so the next call starts at the following
    // length field. If only 8 bytes were taken, the next two characters would be read as a length.
    EXPECT_EQ(file->ReadString(buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "far too ");
    EXPECT_EQ(file->ReadString(buffer, sizeof(buffer)), 1); // the rest was skipped
    EXPECT_STREQ(buffer, "next");
    // The result is 0 here too, this time because the file ends inside the string; what was there
    // is still delivered with a terminator.
    EXPECT_EQ(file->ReadString(buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "xy");
    // Now not even a length can be read. The buffer is emptied, so the "xy" of the previous call
    // does not linger.
    EXPECT_EQ(file->ReadString(buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "");
    gFileSystem.Close(file);
}

TEST_F(Vfs, FilteredWritesScrambleByPositionAndNameAndSpareTheCaller) {
    ScratchDir dir("vfs_filter");
    const std::string plain = "QLRC and then the records that follow the magic";
    const std::string path = dir.File("Spiral-[000000ff].rec");
    std::vector<char> callerBytes(plain.begin(), plain.end());

    CVFile* out = gFileSystem.Open(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The filter has to be set before the first write, since it works on the bytes as they pass
    // through the file.
    out->filter = &gRecordFilter;
    // Two writes, split at position 10. The read below covers 9 to 16 and so crosses the split,
    // which works only if the scrambling depends on the position in the file and not on the call.
    EXPECT_EQ(out->Write(callerBytes.data(), 10), 10u);
    EXPECT_EQ(out->Write(callerBytes.data() + 10, static_cast<uint32_t>(plain.size() - 10)),
              plain.size() - 10);
    // The write must scramble a copy: the caller's buffer still holds the plain text.
    EXPECT_EQ(std::string(callerBytes.begin(), callerBytes.end()), plain);
    EXPECT_EQ(gFileSystem.Close(out), 1);

    std::vector<uint8_t> stored = ReadFileBytes(path);
    ASSERT_EQ(stored.size(), plain.size());
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 4), "QLRC");
    // The magic in the first 4 bytes stays plain, so counting starts behind it. A scrambled byte
    // can equal its plain value by chance, hence the demand for more than half and not for all.
    size_t changed = 0;
    for (size_t i = 4; i < plain.size(); ++i)
        changed += stored[i] != static_cast<uint8_t>(plain[i]);
    EXPECT_GT(changed, plain.size() / 2);

    // Any stretch reads back on its own; a file of another name does not unscramble.
    CVFile* in = gFileSystem.Open(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    in->filter = &gRecordFilter;
    char middle[9] = {};
    ASSERT_EQ(in->Seek(9, 0), 0);
    EXPECT_EQ(in->Read(middle, 8), 8u);
    EXPECT_EQ(std::string(middle), plain.substr(9, 8));
    in->SetNamePart("Other.rec");
    // The read above moved the position to 17, so the same stretch needs a new seek. Only the name
    // differs between the two reads.
    ASSERT_EQ(in->Seek(9, 0), 0);
    EXPECT_EQ(in->Read(middle, 8), 8u);
    // Built with an explicit length because wrongly unscrambled bytes may contain a NUL.
    EXPECT_NE(std::string(middle, 8), plain.substr(9, 8));
    gFileSystem.Close(in);

    // The two filters differ.
    std::vector<uint8_t> a(64, 0), b(64, 0);
    // Both calls get the same name, position and input, so a difference in the output can only
    // come from the filters themselves.
    gPackFilter.ApplyKeyed("x.rec", a.data(), 0, 64);
    gRecordFilter.ApplyKeyed("x.rec", b.data(), 0, 64);
    EXPECT_NE(a, b);
}

TEST_F(Vfs, WriteModeFilesAppearOnlyWhenClosed) {
    ScratchDir dir("vfs_commit");
    const std::string path = dir.File("Tiltora.cfg");
    WriteFileBytes(path, Bytes("QCFG old"));
    // The other spelling has to resolve to the existing Tiltora.cfg; otherwise the new text would
    // end up in a second file and the last check would still read the old one.
    CVFile* file = gFileSystem.Open((dir.path() + "\\TILTORA.CFG").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Printf("QCFG %s %d", "new", 7), 10);
    // The handle already reports the 10 new bytes, while the file on disk keeps its old content
    // until Close commits them and returns 1.
    EXPECT_EQ(file->GetSize(), 10u);
    EXPECT_EQ(ReadFileBytes(path), Bytes("QCFG old"));
    EXPECT_EQ(gFileSystem.Close(file), 1);
    EXPECT_EQ(ReadFileBytes(path), Bytes("QCFG new 7"));
}

TEST_F(Vfs, FlippedByteAnywhereTheChecksumCoversRefusesTheMount) {
    ScratchDir dir("vfs_flip");
    CPackWriter writer;
    writer.AddProperty("VER", "2.0");
    writer.AddFile("Levels\\a.lev", Bytes("ball 0 0\r\n"));
    writer.AddFile("b.bin", Bytes("0123"));
    std::vector<uint8_t> good;
    ASSERT_TRUE(writer.Build("flip.dat", good));
    const std::string path = dir.File("flip.dat");

    // Covers header, tables and file data one byte at a time, so the scrambled image has to stay
    // small: each offset costs a write and a mount.
    for (size_t offset = 0; offset < good.size(); ++offset) {
        std::vector<uint8_t> damaged = good;
        // Flips a single bit, the smallest damage a byte can have. XOR guarantees that the byte
        // really changes, which storing a fixed value would not.
        damaged[offset] ^= 0x10;
        WriteFileBytes(path, damaged);
        // Header words 0, 2 and 4 are not read; everything else is checked.
        const bool unchecked =
            offset < 4 || (offset >= 8 && offset < 12) || (offset >= 16 && offset < 20);
        CPackArchive* node = gFileSystem.MountPack(path.c_str(), nullptr, &gPackFilter);
        EXPECT_EQ(node != nullptr, unchecked) << "offset " << offset;
        // Offsets in the unread words do mount, so the chain is emptied before the next round
        // rewrites the file.
        gFileSystem.DestroyChain();
    }
    WriteFileBytes(path, good);
    EXPECT_NE(gFileSystem.MountPack(path.c_str(), nullptr, &gPackFilter), nullptr);
    // Stored under another name, the pack does not unscramble.
    WriteFileBytes(dir.File("other.dat"), good);
    // These are the same intact bytes under another name. The name is part of the scrambling, so
    // renaming a pack makes it unusable.
    EXPECT_EQ(gFileSystem.MountPack(dir.File("other.dat").c_str(), nullptr, &gPackFilter), nullptr);
    EXPECT_EQ(gFileSystem.MountPack(dir.File("missing.dat").c_str(), nullptr, &gPackFilter),
              nullptr);
}

TEST_F(Vfs, DamagedTablesAreRefusedCleanly) {
    ScratchDir dir("vfs_hostile");
    const std::string longName(300, 'n');
    // The images follow the table layout: property count, key and value strings, entry count, then
    // for each entry its name and four 32-bit numbers. A row breaks a single rule, so a refusal
    // points at the check for it.
    struct Row {
        const char* name;
        PlainImage image;
        const char* prefix;
    };
    std::vector<Row> rows;
    // Counts like this have to be checked against the bytes present before memory is reserved or a
    // loop runs over them.
    rows.push_back({"huge property count", PlainImage().U32(0x40000000).U32(0), nullptr});
    rows.push_back({"huge entry count", PlainImage().U32(0).U32(0xFFFFFFFF), nullptr});
    // The count says 2 and one complete entry follows, so the second would start exactly at the
    // end of the tables.
    rows.push_back({"entry count one too many",
                    PlainImage().U32(0).U32(2).Str("a").U32(0).U32(0).U32(0).U32(0), nullptr});
    rows.push_back({"entry name over 255 bytes",
                    PlainImage().U32(0).U32(1).Str(longName).U32(0).U32(0).U32(0).U32(0), nullptr});
    rows.push_back(
        {"entry name with a NUL",
         PlainImage().U32(0).U32(1).Str(std::string("a\0b", 3)).U32(0).U32(0).U32(0).U32(0),
         nullptr});
    rows.push_back({"entry name climbing out",
                    PlainImage().U32(0).U32(1).Str("..\\x").U32(0).U32(0).U32(0).U32(0), nullptr});
    rows.push_back({"entry name with a slash",
                    PlainImage().U32(0).U32(1).Str("a/b").U32(0).U32(0).U32(0).U32(0), nullptr});
    rows.push_back({"property key of 64 bytes",
                    PlainImage().U32(1).Str(std::string(64, 'k')).Str("v").U32(0), nullptr});
    rows.push_back({"property value of 256 bytes",
                    PlainImage().U32(1).Str("k").Str(std::string(256, 'v')).U32(0), nullptr});
    // Stored low byte first, this gives FF FF 00 00: a string length of 65535 with two bytes
    // behind it.
    rows.push_back({"string longer than the pack", PlainImage().U32(1).U32(0xFFFF), nullptr});
    rows.push_back({"data beyond the file",
                    PlainImage().U32(0).U32(1).Str("a").U32(0).U32(40).U32(0).U32(1000), nullptr});
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, so a check that only compares the sum with the
    // file size would let this pass.
    rows.push_back({"data offset wrapping",
                    PlainImage().U32(0).U32(1).Str("a").U32(0).U32(0xFFFFFFF0u).U32(0).U32(0x20),
                    nullptr});
    // The 250-character name is within the 255 limit by itself. Mounted below "Levels\x" it grows
    // by 9 to 259, so the length has to be checked again after the prefix is added.
    rows.push_back(
        {"prefix makes the name too long",
         PlainImage().U32(0).U32(1).Str(std::string(250, 'n')).U32(0).U32(0).U32(0).U32(0),
         "Levels\\x"});
    rows.push_back({"no entry count", PlainImage().U32(0), nullptr});

    const std::string path = dir.File("hostile.dat");
    for (Row& row : rows) {
        // Sealing makes the scrambling and checksum valid for this file name, so the mount gets as
        // far as the table checks. It works on the row's own bytes, so the rows are not const.
        ASSERT_TRUE(Pack_Seal(row.image.bytes, "hostile.dat")) << row.name;
        WriteFileBytes(path, row.image.bytes);
        EXPECT_EQ(gFileSystem.MountPack(path.c_str(), row.prefix, &gPackFilter), nullptr)
            << row.name;
    }

    // Cut files: the end offset points past the end.
    CPackWriter writer;
    writer.AddFile("a.bin", Bytes("abcdef"));
    std::vector<uint8_t> good;
    ASSERT_TRUE(writer.Build("hostile.dat", good));
    // Runs from an empty file through cuts near the header to a pack that lacks only its last
    // byte. All of them must be refused without reading past the data.
    for (size_t length : {size_t(0), size_t(3), size_t(20), size_t(23), good.size() - 1}) {
        WriteFileBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + length));
        EXPECT_EQ(gFileSystem.MountPack(path.c_str(), nullptr, &gPackFilter), nullptr)
            << "cut to " << length;
    }
    // The whole pack still mounts, and so does a sound hand-made image.
    WriteFileBytes(path, good);
    EXPECT_NE(gFileSystem.MountPack(path.c_str(), nullptr, &gPackFilter), nullptr);
    // The control case: one property and one empty entry, made with the same helper. It shows that
    // the rows above fail because of their flaw and not because of the hand-made form.
    PlainImage fine;
    fine.U32(1).Str("k").Str("v").U32(1).Str("a").U32(0).U32(0).U32(0).U32(0);
    ASSERT_TRUE(Pack_Seal(fine.bytes, "hostile.dat"));
    WriteFileBytes(path, fine.bytes);
    EXPECT_NE(gFileSystem.MountPack(path.c_str(), "Levels\\x", &gPackFilter), nullptr);
    EXPECT_STREQ(gFileSystem.GetProperty("Levels\\x\\a", "k"), "v");
}

TEST_F(Vfs, ThreadsReadingOnePackGetIdenticalBytes) {
    ScratchDir dir("vfs_threads");
    // The fixed seed gives the same contents in each run, and random bytes make data from a wrong
    // position stand out.
    std::mt19937 random(1234);
    std::vector<uint8_t> big(1 << 20), small(5000);
    for (uint8_t& b : big)
        b = static_cast<uint8_t>(random());
    for (uint8_t& b : small)
        b = static_cast<uint8_t>(random());
    CPackWriter writer;
    writer.AddFile("big.bin", big);
    writer.AddFile("small.bin", small);
    ASSERT_NE(
        gFileSystem.MountPack(WritePack(dir, "threads.dat", writer).c_str(), nullptr, &gPackFilter),
        nullptr);

    const int kThreads = 6;
    // Both result vectors have their final size before a thread starts, and thread t touches only
    // element t, so no lock is needed around them.
    std::vector<std::vector<uint8_t>> got(kThreads);
    std::vector<int> smallMismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &got, &small, &smallMismatches] {
            // Each thread has its own generator, seeded with its number, so the read sizes differ
            // between threads but repeat from run to run.
            std::mt19937 sizes(static_cast<uint32_t>(t));
            CVFile* file = gFileSystem.Open("big.bin", "rb");
            // A failed open leaves got[t] empty, and the comparison with big after the joins
            // reports it.
            if (!file)
                return;
            std::vector<uint8_t> chunk(7000);
            for (;;) {
                // Between 1 and 7000 bytes. A request is at least 1, so a count below it can serve
                // as the sign of the end.
                uint32_t want = 1 + sizes() % static_cast<uint32_t>(chunk.size());
                uint32_t n = file->Read(chunk.data(), want);
                got[t].insert(got[t].end(), chunk.begin(), chunk.begin() + n);
                // Interleave short-lived opens of another entry of the same pack.
                if (sizes() % 8 == 0) {
                    CVFile* other = gFileSystem.Open("small.bin", "rb");
                    std::vector<uint8_t> again(small.size());
                    // A failed open, a short read and wrong bytes all count as a mismatch. They
                    // are only counted here and checked on the main thread.
                    if (!other || other->Read(again.data(), 5000) != 5000 || again != small)
                        ++smallMismatches[t];
                    gFileSystem.Close(other);
                }
                // If the last piece happens to fit exactly, the next read returns 0, which is
                // again less than wanted and ends the loop.
                if (n < want)
                    break;
            }
            gFileSystem.Close(file);
        });
    }
    // The results may be read only after the joins, which also make sure that the threads have
    // closed their files before TearDown looks for open ones.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(got[t] == big) << "thread " << t;
        EXPECT_EQ(smallMismatches[t], 0) << "thread " << t;
    }
}

TEST_F(Vfs, UnmountedPackStaysReadableUntilItsLastFileCloses) {
    ScratchDir dir("vfs_unmount");
    CPackWriter writer;
    writer.AddFile("song.ogg", Bytes("music bytes"));
    const std::string path = WritePack(dir, "music.dat", writer);
    ASSERT_NE(gFileSystem.MountPack(path.c_str(), nullptr, &gPackFilter), nullptr);
    CVFile* file = gFileSystem.Open("song.ogg", "rb");
    ASSERT_NE(file, nullptr);
    // Unmounting takes the pack out of the chain at once, so new opens fail, but the open handle
    // still keeps the pack's data within reach.
    gFileSystem.Unmount(path.c_str());
    EXPECT_EQ(gFileSystem.next, nullptr);
    EXPECT_EQ(gFileSystem.Open("song.ogg", "rb"), nullptr);
    char buffer[16] = {};
    // Asks for 16 bytes and gets the 11 of the entry, read after the unmount. The zero-filled
    // buffer supplies the terminator for the comparison.
    EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 11u);
    EXPECT_STREQ(buffer, "music bytes");
    // The handle was the last user of the unmounted pack. Closing it here still reports success
    // and leaves no open file behind for TearDown to find.
    EXPECT_EQ(gFileSystem.Close(file), 1);
}
