/*
 * Checks the helpers that split a path into folder, file name and extension, replace an extension
 * in place and compare file names. Paths may use backslashes or slashes. The tables hold the
 * splitting rules, and the other tests cover destination buffers that are too small.
 */
#include "core/pathutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* fileName;
    const char* directory;
    const char* extension;
};

// A backslash takes precedence: a slash splits the path only where there is no backslash, so
// a\b/c.rec gives b/c.rec. The folder keeps its separator, so folder plus file name is the whole
// path again. A dot counts as an extension only within the last part.
const PathCase kPathCases[] = {
    {"bare file", "level1.txt", "level1.txt", "", "txt"},
    {"backslash", "Levels\\level1.txt", "level1.txt", "Levels\\", "txt"},
    {"slash", "Tmap/finish.tga", "finish.tga", "Tmap/", "tga"},
    {"backslash before a later slash", "a\\b/c.rec", "b/c.rec", "a\\", "rec"},
    {"slash before a later backslash", "a/b\\c.rec", "c.rec", "a/b\\", "rec"},
    {"no extension", "Levels\\readme", "readme", "Levels\\", ""},
    {"dot in folder only", "Levels\\v1.2\\level", "level", "Levels\\v1.2\\", ""},
    {"dot in slash folder only", "Levels/v1.2/level", "level", "Levels/v1.2/", ""},
    {"two dots", "pack.tar.dat", "pack.tar.dat", "", "dat"},
    {"trailing separator", "Levels\\", "", "Levels\\", ""},
    {"empty", "", "", "", ""},
};

} // namespace

TEST(PathUtil, SplitsPathsIntoFolderNameAndExtension) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(GetFileName(c.path), c.fileName);
        char name[64];
        CopyFileNamePart(name, c.path, sizeof(name));
        EXPECT_STREQ(name, c.fileName);
        char directory[64];
        GetDirectoryPart(directory, c.path, sizeof(directory));
        EXPECT_STREQ(directory, c.directory);
        EXPECT_STREQ(GetExtension(c.path), c.extension);
    }
    // No extension points at the path's terminating NUL.
    const char* path = "Levels\\readme";
    // Compares addresses, not text: callers get a pointer into their own path and never null here.
    EXPECT_EQ(GetExtension(path), path + std::strlen(path));
}

TEST(PathUtil, CopiesAreCutToTheDestination) {
    // Room for four characters and the NUL.
    char small[5];
    CopyFileNamePart(small, "Levels\\level1.txt", sizeof(small));
    EXPECT_STREQ(small, "leve");
    GetDirectoryPart(small, "Levels\\level1.txt", sizeof(small));
    EXPECT_STREQ(small, "Leve");
}

TEST(PathUtil, SetExtensionTable) {
    struct Case {
        const char* name;
        const char* path;
        const char* ext;
        const char* result;
    };
    // The extension is passed without its dot; SetExtension adds the dot or, for an empty
    // extension, removes it.
    const Case cases[] = {
        {"replace", "Levels\\level1.txt", "rec", "Levels\\level1.rec"},
        {"append when the folder has the only dot", "Levels\\v1.2\\level", "txt",
         "Levels\\v1.2\\level.txt"},
        {"empty removes the dot", "Levels\\level1.rec", "", "Levels\\level1"},
        {"empty on a name without dot", "Levels\\level1", "", "Levels\\level1"},
        {"longer extension", "a.b", "replayDB", "a.replayDB"},
        {"last dot only", "pack.tar.dat", "txt", "pack.tar.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char path[64];
        // SetExtension edits its argument, so the literal is copied to a writable buffer.
        std::strcpy(path, c.path);
        EXPECT_EQ(SetExtension(path, c.ext, sizeof(path)), 1);
        EXPECT_STREQ(path, c.result);
    }
}

TEST(PathUtil, SetExtensionThatDoesNotFitLeavesThePath) {
    char path[8] = "ab.c";
    // ab.longer needs 9 characters and a NUL, 10 bytes in a buffer of 8. The call returns 0 and,
    // unlike the copying helpers, cuts nothing.
    EXPECT_EQ(SetExtension(path, "longer", sizeof(path)), 0);
    EXPECT_STREQ(path, "ab.c");
    EXPECT_EQ(SetExtension(path, "abcd", sizeof(path)), 1); // "ab.abcd" + NUL fills 8
    EXPECT_STREQ(path, "ab.abcd");
}

TEST(PathUtil, SameFileNameComparesNamesWithoutCase) {
    EXPECT_EQ(SameFileName("Levels\\Level1.TXT", "other/level1.txt"), 1);
    EXPECT_EQ(SameFileName("level1.txt", "level1.txt"), 1);
    // Folders are ignored, but the names must match to the end, extension included.
    EXPECT_EQ(SameFileName("Levels\\level1.txt", "Levels\\level10.txt"), 0);
    EXPECT_EQ(SameFileName("a\\level1", "level1.txt"), 0);
    EXPECT_EQ(SameFileName("", ""), 1);
}
