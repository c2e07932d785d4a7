// The pack builder tool (tools/packbuilder) run on a scratch folder: what it writes must
// mount in the game and give back every file byte for byte.
#include "core/vfs.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef TILTORA_PACKBUILDER

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Runs the tool through the shell and returns the raw status of std::system, which the tests
// compare with 0 and nothing else. Error output is dropped, so expected refusals don't clutter the
// log. The arguments go in as they are; callers must quote paths and values with spaces.
int RunPackBuilder(const std::string& arguments) {
    const std::string command =
        std::string("\"") + TILTORA_PACKBUILDER + "\" " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
}

// Keeps text with spaces, such as Name=Test Pack, together as one shell argument. Nothing inside
// is escaped, so the text must not contain quotes or other characters that are special within
// them.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

TEST(PackBuilder, OutputMountsAndEveryFileReadsBackIdentical) {
    ScratchDir source("packbuilder_src");
    ScratchDir output("packbuilder_out");
    namespace fs = std::filesystem;
    // The fixed seed repeats the same 100000 bytes in each run.
    std::mt19937 random(99);
    std::vector<uint8_t> texture(100000);
    for (uint8_t& b : texture)
        b = static_cast<uint8_t>(random());
    const std::map<std::string, std::vector<uint8_t>> files = {
        {"Levels\\Pack A\\Spiral.lev", {'b', 'a', 'l', 'l', '\r', '\n'}},
        {"Levels\\level1.txt", {'l', 'e', 'v', 'e', 'l'}},
        {"textures\\Board.tga", texture},
        {"empty.txt", {}},
    };
    for (const auto& [name, bytes] : files) {
        // The table uses the game's backslashes; on disk they must be real folders, so Levels\Pack
        // A\Spiral.lev is written as Levels/Pack A/Spiral.lev.
        std::string diskName = name;
        for (char& c : diskName)
            c = c == '\\' ? '/' : c;
        fs::create_directories(fs::path(source.File(diskName)).parent_path());
        WriteFileBytes(source.File(diskName), bytes);
    }
    // No file path mentions this folder, so it reaches the pack only if the tool records folders
    // themselves.
    fs::create_directories(source.File("Levels/Empty Folder"));

    const std::string pack = output.File("Tiltora.dat");
    ASSERT_EQ(RunPackBuilder("-p VER=2.0 -p " + Quoted("Name=Test Pack") + " " +
                             Quoted(source.path()) + " " + Quoted(pack)),
              0);
    CPackArchive* node = gFileSystem.MountPack(pack.c_str(), "pbcheck", &gPackFilter);
    ASSERT_NE(node, nullptr);

    std::vector<std::string> names, folders;
    for (uint32_t i = 0; i < node->entryCount; ++i) {
        names.push_back(node->entries[i].name);
        if (node->entries[i].flags & PACK_ENTRY_FOLDER)
            folders.push_back(node->entries[i].name);
    }
    // A folder comes right before its contents and the mount root comes last. Siblings are in byte
    // order, upper case before lower case, which puts Levels ahead of empty.txt and Pack A ahead
    // of level1.txt.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "pbcheck\\Levels", "pbcheck\\Levels\\Empty Folder",
                         "pbcheck\\Levels\\Pack A", "pbcheck\\Levels\\Pack A\\Spiral.lev",
                         "pbcheck\\Levels\\level1.txt", "pbcheck\\empty.txt", "pbcheck\\textures",
                         "pbcheck\\textures\\Board.tga", "pbcheck"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"pbcheck\\Levels", "pbcheck\\Levels\\Empty Folder",
                                                 "pbcheck\\Levels\\Pack A", "pbcheck\\textures",
                                                 "pbcheck"}));
    for (const auto& [name, bytes] : files) {
        CVFile* file = gFileSystem.Open(("pbcheck\\" + name).c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        // Asking for 10 bytes more than GetSize reports shows that Read stops at the end of the
        // file: got is cut to the count Read returns and must then equal the source. For empty.txt
        // that count is 0.
        std::vector<uint8_t> got(file->GetSize() + 10);
        got.resize(file->Read(got.data(), static_cast<uint32_t>(got.size())));
        EXPECT_TRUE(got == bytes) << name;
        gFileSystem.Close(file);
    }
    // Properties are set for the pack as a whole but are looked up through the path of an entry.
    EXPECT_STREQ(gFileSystem.GetProperty("pbcheck\\empty.txt", "VER"), "2.0");
    EXPECT_STREQ(gFileSystem.GetProperty("pbcheck\\empty.txt", "Name"), "Test Pack");
    gFileSystem.DestroyChain();

    // The same folder gives the same bytes.
    const std::string again = output.File("again/Tiltora.dat");
    fs::create_directories(output.File("again"));
    // The properties are given in the opposite order and the output goes to another folder under
    // the same file name. Neither may change the bytes.
    ASSERT_EQ(RunPackBuilder("-p " + Quoted("Name=Test Pack") + " -p VER=2.0 " +
                             Quoted(source.path()) + " " + Quoted(again)),
              0);
    EXPECT_TRUE(ReadFileBytes(again) == ReadFileBytes(pack));
}

TEST(PackBuilder, RefusesWhatThePackCannotHold) {
    ScratchDir source("packbuilder_bad");
    WriteFileBytes(source.File("a.txt"), {'a'});
    const std::string out = source.File("out.dat");
    // These runs fail for different reasons: a property name of 64 characters, a property without
    // an equals sign, a source folder that does not exist and a missing output argument.
    EXPECT_NE(RunPackBuilder("-p " + std::string(64, 'k') + "=v " + Quoted(source.path()) + " " +
                             Quoted(out)),
              0);
    EXPECT_NE(RunPackBuilder("-p novalue " + Quoted(source.path()) + " " + Quoted(out)), 0);
    EXPECT_NE(RunPackBuilder(Quoted(source.File("missing")) + " " + Quoted(out)), 0);
    EXPECT_NE(RunPackBuilder(Quoted(source.path())), 0);
    // A refused run must leave no output behind. As out lies inside the source folder, a leftover
    // would also be among the input files of the next run.
    EXPECT_FALSE(std::filesystem::exists(out));
    // A name the game could not look up (a backslash inside a file name).
    WriteFileBytes(source.File("bad\\name.txt"), {'b'});
    // On disk the backslash is an ordinary character of the name, but in a pack it separates
    // folders, so the entry would read as name.txt in a folder called bad.
    EXPECT_NE(RunPackBuilder(Quoted(source.path()) + " " + Quoted(out)), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
}

#endif // TILTORA_PACKBUILDER
