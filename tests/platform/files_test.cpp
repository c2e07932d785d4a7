/*
 * Checks the file layer against real files in scratch folders, one folder per test. Paths go in
 * with backslashes or altered case, and results are compared with the bytes and directory entries
 * then found on disk. The path resolver is tested by itself first; streams, folder searches and
 * the Win32-style calls are then expected to find files by the same caseless matching. Replacing
 * writes are held to all or nothing: new contents show under the target name only after success,
 * and a failure leaves the old bytes and no extra directory entry.
 */
#include "platform/win32/files.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Copies the characters without a terminating NUL, so the result compares equal to a file's exact
// contents: "abc" gives three bytes.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The expectation inside is not fatal, so a failed resolve is reported and the caller's comparison
// still runs.
std::string Resolve(const std::string& path) {
    char out[1024];
    EXPECT_TRUE(Platform_ResolvePath(path.c_str(), out, sizeof(out)));
    return out;
}

// Lists one level only, and directory_iterator leaves out "." and "..". A set makes the comparison
// independent of the order in which the file system returns entries.
std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(PlatformFiles, ResolverMapsSeparatorsAndMatchesMissingComponentsWithoutCase) {
    ScratchDir dir("files_resolve");
    std::filesystem::create_directories(dir.File("Tmap/Sub"));
    WriteFileBytes(dir.File("Tmap/Sub/Board.TGA"), Bytes("x"));
    WriteFileBytes(dir.File("Tmap/exact.txt"), Bytes("x"));

    // Each component is matched against the disk in turn, so "tmap" becomes "Tmap" while
    // "New.cfg", which has no match, stays as given. Once "Gone" is not found, the rest keeps its
    // spelling, but its backslashes still become slashes.
    struct Case {
        const char* name;
        std::string path;
        std::string expected;
    } cases[] = {
        {"as spelled", dir.File("Tmap/Sub/Board.TGA"), dir.File("Tmap/Sub/Board.TGA")},
        {"backslashes", dir.path() + "\\Tmap\\Sub\\Board.TGA", dir.File("Tmap/Sub/Board.TGA")},
        {"every component in other case", dir.path() + "\\tmap\\SUB\\board.tga",
         dir.File("Tmap/Sub/Board.TGA")},
        {"mixed separators", dir.path() + "/TMAP\\sub/BOARD.tga", dir.File("Tmap/Sub/Board.TGA")},
        {"missing file keeps its spelling", dir.path() + "\\tmap\\New.cfg",
         dir.File("Tmap/New.cfg")},
        {"below a missing folder nothing changes", dir.path() + "\\tmap\\Gone\\Sub\\a.b",
         dir.File("Tmap/Gone/Sub/a.b")},
        {"dot components stay", dir.path() + "\\tmap\\.\\exact.TXT", dir.File("Tmap/./exact.txt")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.path), c.expected) << c.name;

    char tiny[8];
    // Eight bytes cannot hold the scratch path with "Tmap" and its NUL, and the resolver must
    // report that by returning false.
    EXPECT_FALSE(Platform_ResolvePath(dir.File("Tmap").c_str(), tiny, sizeof(tiny)));
}

TEST(PlatformFiles, StreamsOpenThroughTheResolverButNeverOpenFolders) {
    ScratchDir dir("files_open");
    std::filesystem::create_directories(dir.File("Levels"));
    WriteFileBytes(dir.File("Levels/Level1.txt"), Bytes("abc"));

    PlatformFile* file = PlatformFile_Open((dir.path() + "\\levels\\LEVEL1.TXT").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    // Zero filling supplies the terminator: the read stores three bytes and the string comparison
    // below relies on the zeros after them.
    char buffer[8] = {};
    // Asking for eight bytes of a three-byte file gives a short count of 3.
    EXPECT_EQ(PlatformFile_Read(file, buffer, sizeof(buffer)), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(PlatformFile_Size(file), 3);
    // A positioned read leaves the stream where it was.
    EXPECT_EQ(PlatformFile_Seek(file, 1, 0), 0);
    // Reads "ab" from offset 0 while the stream stands at 1. If this moved the stream, Tell would
    // give 2 and Getc would return 'c'.
    EXPECT_EQ(PlatformFile_ReadAt(file, buffer, 2, 0), 2u);
    EXPECT_EQ(PlatformFile_Tell(file), 1);
    EXPECT_EQ(PlatformFile_Getc(file), 'b');
    EXPECT_EQ(PlatformFile_Close(file), 1);

    // A plain fopen on Linux can open a directory for reading and fail only at the first read, so
    // the refusal has to come from the open call itself.
    EXPECT_EQ(PlatformFile_Open(dir.File("Levels").c_str(), "rb"), nullptr);
    EXPECT_EQ(PlatformFile_Open(dir.File("Levels").c_str(), "wb"), nullptr);
    EXPECT_EQ(PlatformFile_Open(dir.File("missing.txt").c_str(), "rb"), nullptr);
}

TEST(PlatformFiles, WriteStreamReplacesTheOldFileOnlyWhenClosed) {
    ScratchDir dir("files_replace");
    const std::string target = dir.File("Tiltora.cfg");
    WriteFileBytes(target, Bytes("old contents"));

    // Opened under another case: the existing file is the one replaced.
    PlatformFile* file = PlatformFile_Open(dir.File("tiltora.CFG").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PlatformFile_Write(file, "new", 3), 3u);
    // The three bytes are accepted but must not be visible under the target name yet; Close is the
    // step that commits them.
    EXPECT_EQ(ReadFileBytes(target), Bytes("old contents"));
    EXPECT_EQ(PlatformFile_Close(file), 1);
    EXPECT_EQ(ReadFileBytes(target), Bytes("new"));
    // A single entry in the old spelling shows that neither a second file named "tiltora.CFG" nor
    // a temporary file stayed behind.
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"Tiltora.cfg"});
}

TEST(PlatformFiles, FailedWritesKeepTheOldFileAndLeaveNoTemporaryFile) {
    ScratchDir dir("files_fail");
    const std::string target = dir.File("records.rec");
    WriteFileBytes(target, Bytes("precious"));
    // 100000 bytes, far above the simulated limit of 1000, so the write cannot finish.
    const std::vector<uint8_t> big(100000, 0x5A);

    // A disk that fills up in the middle of the write.
    Platform_SimulateDiskFull(1000);
    EXPECT_FALSE(Platform_WriteFileReplacing(target.c_str(), big.data(), big.size()));
    PlatformFile* file = PlatformFile_Open(target.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The failed write reports 0 rather than a partial count. The error then has to last until
    // Close, which returns 0 and must not replace the target.
    EXPECT_EQ(PlatformFile_Write(file, big.data(), big.size()), 0u);
    EXPECT_TRUE(PlatformFile_Error(file));
    EXPECT_EQ(PlatformFile_Close(file), 0);
    // The limit stays in force between calls until -1 lifts it. Without this the write at the end,
    // which uses the same 100000 bytes, would fail too.
    Platform_SimulateDiskFull(-1);
    EXPECT_EQ(ReadFileBytes(target), Bytes("precious"));
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"records.rec"});

    // A folder that does not exist.
    EXPECT_FALSE(Platform_WriteFileReplacing(dir.File("nowhere/x.rec").c_str(), "x", 1));

    // And the write that works replaces the file.
    EXPECT_TRUE(Platform_WriteFileReplacing(target.c_str(), big.data(), big.size()));
    EXPECT_EQ(ReadFileBytes(target), big);
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"records.rec"});
}

TEST(PlatformFiles, UnwritableFolderKeepsTheOldFile) {
    ScratchDir dir("files_readonly");
    namespace fs = std::filesystem;
    fs::create_directories(dir.File("locked"));
    const std::string target = dir.File("locked/Tiltora.cfg");
    WriteFileBytes(target, Bytes("old"));
    // Without the write permission the folder can be listed and entered, but no new entry can be
    // created or renamed in it.
    fs::permissions(dir.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    // Creating a file is the test of whether the permissions bind this process; for root on Linux
    // they do not. The probe is removed again when it succeeds.
    PlatformFile* probe = PlatformFile_Open(dir.File("locked/probe").c_str(), "ab");
    const bool folderStillWritable = probe != nullptr;
    if (probe) {
        PlatformFile_Close(probe);
        DeleteFileA(dir.File("locked/probe").c_str());
    }
    if (!folderStillWritable) {
        EXPECT_FALSE(Platform_WriteFileReplacing(target.c_str(), "new", 3));
        EXPECT_EQ(ReadFileBytes(target), Bytes("old"));
    }
    // Permissions come back before the skip below, because GTEST_SKIP returns from the test at
    // once.
    fs::permissions(dir.File("locked"), fs::perms::owner_all);
    if (folderStillWritable)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
}

TEST(PlatformFiles, FindFileListsWithoutCaseInNameOrder) {
    ScratchDir dir("files_find");
    std::filesystem::create_directories(dir.File("Levels/Pack"));
    WriteFileBytes(dir.File("Levels/b.LEV"), Bytes("1"));
    WriteFileBytes(dir.File("Levels/a.lev"), Bytes("12"));
    WriteFileBytes(dir.File("Levels/c.txt"), Bytes("123"));

    // Results are compared as ordered lists. "Pack" precedes "a.lev" because upper-case letters
    // sort before lower-case ones by character code, and "*.*" also matches names without a dot,
    // as on Windows.
    struct Case {
        const char* mask;
        std::vector<std::string> expected;
    } cases[] = {
        {"*.lev", {"a.lev", "b.LEV"}},
        {"*.*", {".", "..", "Pack", "a.lev", "b.LEV", "c.txt"}},
        {"?.TXT", {"c.txt"}},
        {"pack", {"Pack"}},
        {"*.dat", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((dir.path() + "\\levels\\" + c.mask).c_str(), &data);
        // A mask without matches gives no handle, so the list stays empty, which is what "*.dat"
        // expects.
        if (find != INVALID_HANDLE_VALUE) {
            // FindFirstFileA has already filled in the first entry, so it is recorded before
            // FindNextFileA is called.
            do {
                found.push_back(data.cFileName);
                if (found.back() == "Pack") {
                    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
                }
                if (found.back() == "c.txt") {
                    // The three files hold 1, 2 and 3 bytes, so a size taken from another entry
                    // would show.
                    EXPECT_EQ(data.nFileSizeLow, 3u);
                    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
                }
            } while (FindNextFileA(find, &data));
            EXPECT_TRUE(FindClose(find));
        }
        EXPECT_EQ(found, c.expected) << c.mask;
    }
}

TEST(PlatformFiles, AttributesDeleteCreateAndCopy) {
    ScratchDir dir("files_ops");
    const std::string folder = dir.path() + "\\Records";
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir.path() + "\\records").c_str(), nullptr)); // exists
    EXPECT_FALSE(CreateDirectoryA((dir.path() + "\\a\\b").c_str(), nullptr));    // no parent
    EXPECT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    WriteFileBytes(dir.File("Records/src.rec"), Bytes("source"));
    WriteFileBytes(dir.File("Records/dst.rec"), Bytes("target"));
    // TRUE asks the copy to fail if the destination exists; the FALSE call further down overwrites
    // it, also when it is spelled "DST.rec".
    EXPECT_FALSE(CopyFileA((folder + "\\SRC.rec").c_str(), (folder + "\\dst.rec").c_str(), TRUE));
    EXPECT_EQ(ReadFileBytes(dir.File("Records/dst.rec")), Bytes("target"));
    EXPECT_TRUE(CopyFileA((folder + "\\SRC.rec").c_str(), (folder + "\\DST.rec").c_str(), FALSE));
    EXPECT_EQ(ReadFileBytes(dir.File("Records/dst.rec")), Bytes("source"));
    // A missing source has to be noticed before the destination is touched, or "dst.rec" would be
    // lost.
    EXPECT_FALSE(CopyFileA((folder + "\\none.rec").c_str(), (folder + "\\dst.rec").c_str(), FALSE));
    EXPECT_EQ(ReadFileBytes(dir.File("Records/dst.rec")), Bytes("source"));

    EXPECT_FALSE(DeleteFileA(folder.c_str())); // folders are not files
    EXPECT_TRUE(DeleteFileA((folder + "\\Dst.REC").c_str()));
    EXPECT_FALSE(DeleteFileA((folder + "\\dst.rec").c_str()));
    EXPECT_EQ(FolderNames(dir.File("Records")), std::set<std::string>{"src.rec"});
}
