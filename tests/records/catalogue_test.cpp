// The level catalogue: level UIDs, the folder tree built from disk and packs, the order
// of a folder, the next level, rescans, and the shipped game folder.
#include "recordstest.h"

#include "core/vfs.h"
#include "graphics/texture.h"
#include "tests/graphics/resourcetestdevice.h"
#include "tests/world/worldtestutil.h"
#include "world/headlessrun.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

using namespace recordstest;

namespace {

// Finds a direct child by its exact name, upper and lower case told apart, and gives null when
// there is none. Folders and levels share the list, so it can return either.
CLevelFolder* Child(CLevelFolder* node, const char* name) {
    for (CLevelFolder* child : node->children)
        if (std::strcmp(child->name, name) == 0)
            return child;
    return nullptr;
}

// Keeps the order of the children, so comparing the result checks sorting as well as content.
std::vector<std::string> ChildNames(const CLevelFolder* node) {
    std::vector<std::string> names;
    for (const CLevelFolder* child : node->children)
        names.push_back(child->name);
    return names;
}

// The path must match in full, with backslashes, as the catalogue stores it.
CLevelEntry* EntryByPath(const char* path) {
    for (CLevelEntry* entry : gLevelList)
        if (std::strcmp(entry->path, path) == 0)
            return entry;
    return nullptr;
}

#ifdef TILTORA_PACKBUILDER
// Packs a folder of the working folder with the game's pack builder.
bool BuildPack(const std::string& folder, const std::string& output) {
    // Both paths are quoted so that spaces survive the shell. Success is judged by the exit status
    // alone, since the builder's output is discarded.
    const std::string command = std::string("\"") + TILTORA_PACKBUILDER + "\" \"" + folder +
                                "\" \"" + output + "\" >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
#endif

} // namespace

// Hand-worked from the hash: the directory loop, then the path loop from k = 16, bytes
// signed.
TEST(LevelUIDTest, FallbackHashOfDirectoryAndPath) {
    // A level whose text gives no UID is known by this hash, and records and replays are keyed by
    // the UID. Changing one of these results would cut such levels off from what is stored under
    // the old number.
    struct SCase {
        const char* what;
        const char* directory;
        const char* path;
        uint32_t uid;
    } const kCases[] = {
        {"root level", "Levels\\", "Levels\\level1.lev", 0x5533491Bu},
        {"level in a folder", "Levels\\Pack A\\", "Levels\\Pack A\\Spiral.lev", 0x59B7DF21u},
        {"byte above 127 taken signed", "Levels\\", "Levels\\Caf\xE9.lev", 0xA1AEA9F9u},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(Level_HashUID(c.directory, c.path), c.uid) << c.what;
    // Unsigned bytes would give another number: the sign matters.
    EXPECT_NE(Level_HashUID("Levels\\", "Levels\\Caf\xE9.lev"), 0x61AEADF9u);
}

TEST_F(RecordsTest, LevelUIDLineOrFallback) {
    struct SCase {
        const char* what;
        const char* text;
        uint32_t uid; // 0: the fallback hash
    } const kCases[] = {
        {"lower-case hex", "levelUID {0000002a}\n", 42},
        {"keyword in capitals", "LEVELUID {0000002A}\n", 42},
        {"after other lines", "# comment\nball 0 0 0.28\nlevelUID {5968165F}\n", 0x5968165Fu},
        {"brace inside the word", "levelUID x{000000ff}\n", 255},
        {"first line wins", "levelUID {00000001}\nlevelUID {00000002}\n", 1},
        {"no brace", "levelUID 42\n", 0},
        {"zero", "levelUID {00000000}\n", 0},
        {"no line", "ball 0 0 0.28\n", 0},
    };
    // Lines and words are read in bounded pieces: a line of 300 characters is two.
    const std::string longLine = std::string(300, 'x') + " word\nlevelUID {00000007}\n";
    // After the brace come seven zeros and then 400 eights. The first eight digits are 00000008,
    // so the UID is 8 and the rest is ignored.
    const std::string longWord = "levelUID {0000000" + std::string(400, '8') + "}\n";
    // The two long rows point into the strings above, which must therefore live as long as this
    // list.
    std::vector<SCase> cases(std::begin(kCases), std::end(kCases));
    cases.push_back({"after a line longer than 255 characters", longLine.c_str(), 7});
    cases.push_back({"eight digits of a longer number", longWord.c_str(), 8});
    for (const SCase& c : cases) {
        // The same file is rewritten for each case and read by a fresh entry, so nothing carries
        // over from the row before.
        WriteText("Levels/uid.lev", c.text);
        CLevelEntry entry;
        EXPECT_EQ(entry.Init("Levels\\uid.lev"), 1);
        // A UID of zero counts as none: the row "zero" expects the hash, just as a level without
        // the line does.
        const uint32_t expected = c.uid ? c.uid : Level_HashUID("Levels\\", "Levels\\uid.lev");
        EXPECT_EQ(entry.uid, expected) << c.what;
        EXPECT_STREQ(entry.name, "uid");
        EXPECT_STREQ(entry.directory, "Levels\\");
    }
}

TEST_F(RecordsTest, UnreadableLevelGivesAnEmptyEntry) {
    CLevelEntry entry;
    // Init gives 1 even though the file is missing. The failure shows only in the entry, which
    // stays without path, UID and icon.
    EXPECT_EQ(entry.Init("Levels\\missing.lev"), 1);
    EXPECT_EQ(entry.uid, 0u);
    EXPECT_STREQ(entry.path, "");
    EXPECT_EQ(entry.icon, nullptr);
}

TEST(LevelFolderTest, FoldersByNameWithoutCaseThenLevelsInScanOrder) {
    CLevelFolder root;
    root.isFolder = 1;
    CLevelFolder nodes[5];
    const char* names[5] = {"b", "A", "c", "z", "y"};
    for (int i = 0; i < 5; ++i) {
        std::strcpy(nodes[i].name, names[i]);
        // The first three are folders and the last two are levels, so the levels go in as z, y.
        nodes[i].isFolder = i < 3;
        CLevelFolder* node = &nodes[i];
        root.children.PtrArray_Push(&node);
    }
    // Scan order z, y with a folder pushed between them would change nothing either.
    SortLevelFolder(&root);
    // Folders sort first, with "A" before "b" although pushed after it. The levels stay z, y: they
    // are not sorted by name.
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"A", "b", "c", "z", "y"}));
}

// A folder is identified by its place in the tree, not by its name alone. The files put an A
// inside an A, and a Bonus under two different parents.
TEST_F(RecordsTest, SameNameFoldersMergeOnlyUnderTheSameParent) {
    WriteText("Levels/A/top.lev", LevelText(1));
    WriteText("Levels/A/A/deep.lev", LevelText(2));
    WriteText("Levels/P/Bonus/p.lev", LevelText(3));
    WriteText("Levels/Q/Bonus/q.lev", LevelText(4));
    LoadLevelList();
    ASSERT_NE(gRootFolder, nullptr);
    EXPECT_EQ(ChildNames(gRootFolder), (std::vector<std::string>{"A", "P", "Q"}));

    CLevelFolder* a = Child(gRootFolder, "A");
    ASSERT_NE(a, nullptr);
    CLevelFolder* inner = Child(a, "A");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, a);
    EXPECT_EQ(inner->parent, a);
    // Depth counts from the root as 0: A is 1, and the A inside it is 2.
    EXPECT_EQ(GetFolderDepth(inner), 2);
    EXPECT_EQ(ChildNames(inner), (std::vector<std::string>{"deep"}));
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"A", "top"}));

    CLevelFolder* pBonus = Child(Child(gRootFolder, "P"), "Bonus");
    CLevelFolder* qBonus = Child(Child(gRootFolder, "Q"), "Bonus");
    ASSERT_NE(pBonus, nullptr);
    ASSERT_NE(qBonus, nullptr);
    EXPECT_NE(pBonus, qBonus);
    EXPECT_EQ(ChildNames(pBonus), (std::vector<std::string>{"p"}));
    EXPECT_EQ(ChildNames(qBonus), (std::vector<std::string>{"q"}));

    EXPECT_EQ(FindFolderByPath(gRootFolder, "A\\A"), inner);
    EXPECT_EQ(FindFolderByPath(gRootFolder, "Q\\Bonus"), qBonus);
    EXPECT_EQ(FindFolderByPath(gRootFolder, "A\\B"), nullptr);
    // An empty path names the folder the search starts from.
    EXPECT_EQ(FindFolderByPath(gRootFolder, ""), gRootFolder);
    // An unknown path does not fail: the current folder falls back to the root, whose path is the
    // empty string.
    SetCurrentFolder("P\\Missing");
    EXPECT_EQ(GetCurrentFolder(), gRootFolder);
    EXPECT_STREQ(GetCurrentFolderPath(), "");
}

TEST_F(RecordsTest, FirstLevelIsCurrentAndNextLevelWalksTheFolder) {
    WriteText("Levels/Sub/one.lev", LevelText(10));
    WriteText("Levels/Sub/two.lev", LevelText(11));
    WriteText("Levels/root.lev", LevelText(12));
    LoadLevelList();
    ASSERT_EQ(gLevelList.count, 3u);
    // The scan takes sub-folders first, so the first entry is in Sub.
    EXPECT_EQ(gCurrentLevel, gLevelList[0]);
    EXPECT_EQ(gLocalChartPos, -1);
    EXPECT_EQ(GetFolderItemCount(), 2); // Sub, root
    EXPECT_TRUE(GetFolderItem(0)->IsFolder());
    // Index 2 is one past the two items and gives null.
    EXPECT_EQ(GetFolderItem(2), nullptr);

    // The next level is looked up in the current folder, so the folder has to be set before the
    // levels are selected. The level in the root is not among Sub's children and has no next
    // there.
    SetCurrentFolder("Sub");
    CLevelEntry* one = EntryByPath("Levels\\Sub\\one.lev");
    CLevelEntry* two = EntryByPath("Levels\\Sub\\two.lev");
    ASSERT_TRUE(one && two);
    SelectLevel(one);
    EXPECT_EQ(GetNextLevel(), two);
    SelectLevel(two);
    EXPECT_EQ(GetNextLevel(), nullptr) << "the last level of a folder has no next";
    SelectLevel(EntryByPath("Levels\\root.lev"));
    EXPECT_EQ(GetNextLevel(), nullptr) << "a level of another folder";
    EXPECT_EQ(FindLevelByUID(11), two);
    EXPECT_EQ(FindLevelByUID(99), nullptr);

    // A pending level is only noted down. The current level changes when it is applied, and that
    // also clears the note.
    SetPendingLevel(one);
    EXPECT_EQ(gCurrentLevel, EntryByPath("Levels\\root.lev"));
    ApplyPendingLevel();
    EXPECT_EQ(gCurrentLevel, one);
    EXPECT_EQ(gPendingLevel, nullptr);
    EXPECT_STREQ(Catalogue_LevelTitle(), "one");
}

// Puts a folder right behind the level, an order that sorting would not leave, to show that the
// next item is taken only if it is a level.
TEST(LevelFolderTest, NextLevelBeforeAFolderIsNone) {
    CLevelEntry level;
    CLevelFolder root, leaf, folder;
    root.isFolder = folder.isFolder = 1;
    leaf.entry = &level;
    CLevelFolder* items[2] = {&leaf, &folder};
    root.children.PtrArray_Push(&items[0]);
    root.children.PtrArray_Push(&items[1]);
    // The globals now point to objects on this stack, so they are cleared again at the end; left
    // set, they would dangle for the tests that follow.
    gRootFolder = gCurrentFolder = &root;
    SelectLevel(&level);
    EXPECT_EQ(GetNextLevel(), nullptr);
    gRootFolder = gCurrentFolder = nullptr;
    gCurrentLevel = nullptr;
}

TEST_F(RecordsTest, PathsOverSixtyThreeCharactersAreLeftOut) {
    const std::string longName(60, 'x'); // "Levels\" + 60 + ".lev" = 71 characters
    WriteText("Levels/" + longName + ".lev", LevelText(5));
    WriteText("Levels/short.lev", LevelText(6));
    LoadLevelList();
    // "Levels\short.lev" has 16 characters and is listed. The long path is passed over and the
    // rest of the scan goes on.
    ASSERT_EQ(gLevelList.count, 1u);
    EXPECT_STREQ(gLevelList[0]->name, "short");
}

TEST_F(RecordsTest, RescanKeepsEntriesAndTheirRecordsAndAddsNewLevels) {
    WriteText("Levels/old.lev", LevelText(20));
    LoadLevelList();
    ASSERT_EQ(gLevelList.count, 1u);
    // The pointer is kept to compare identity later. A rescan must reuse the entry object, because
    // its records live in it and the current level is a pointer to it.
    CLevelEntry* old = gLevelList[0];
    CRecord record;
    record.SetKey(SReplayKey{20, 0, 1000, 100, 5000});
    old->records.AddRecord(RECORDS_LOCAL, record);
    SetCurrentFolder("");

    WriteText("Levels/New/new.lev", LevelText(21));
    RescanLevels();
    ASSERT_EQ(gLevelList.count, 2u);
    EXPECT_EQ(gLevelList[0], old);
    EXPECT_EQ(old->records.GetCount(RECORDS_LOCAL), 1);
    EXPECT_EQ(gCurrentLevel, old);
    // The list and the tree are ordered differently: the new level is added behind the old one in
    // the list, while the tree is sorted again and shows the folder New first.
    EXPECT_EQ(ChildNames(gRootFolder), (std::vector<std::string>{"New", "old"}));
    RescanLevels();
    EXPECT_EQ(gLevelList.count, 2u) << "a rescan adds nothing twice";
    EXPECT_EQ(gRootFolder->children.count, 2u);
}

// Fresh.dat is entered twice and must give one folder, and Mine.dat must join the Mine folder
// found on disk. The entry of another kind gives none.
TEST_F(RecordsTest, UpdatePacksBecomeFoldersOnce) {
    WriteText("Levels/Mine/a.lev", LevelText(30));
    UpdateEntry entry = {};
    entry.kind = UPDATE_KIND_LEVEL_PACK;
    const char* packs[] = {"Fresh.dat", "Fresh.dat", "Mine.dat"};
    for (uint32_t i = 0; i < 3; ++i) {
        // The ids are 10, 11 and 12, all different, so it is the file name that makes the second
        // Fresh.dat a duplicate.
        entry.id = 10 + i;
        std::strcpy(entry.packFileName, packs[i]);
        UpdateList_Put(entry);
    }
    entry.id = 20;
    entry.kind = 2; // not a level pack
    std::strcpy(entry.packFileName, "Other.dat");
    UpdateList_Put(entry);
    LoadLevelList();
    EXPECT_EQ(ChildNames(gRootFolder), (std::vector<std::string>{"Fresh", "Mine"}));
    EXPECT_TRUE(Child(gRootFolder, "Fresh")->IsFolder());
    // No pack file is written in this test; the entry alone is enough to create the folder, which
    // stays empty.
    EXPECT_EQ(Child(gRootFolder, "Fresh")->children.count, 0u);
}

#ifdef TILTORA_PACKBUILDER
TEST_F(RecordsTest, PackAndDiskFoldersMergeAndLevelPacksMountBelowLevels) {
    // The game's data pack holds "Levels\Bonus\two.lev"; the disk has "Levels\Bonus\one.lev".
    WriteText("packsrc/Levels/Bonus/two.lev", LevelText(41));
    ASSERT_TRUE(BuildPack("packsrc", "Data.dat"));
    // Mounted before the scan, which then finds the pack's level next to those on disk.
    ASSERT_NE(gFileSystem.MountPack("Data.dat", nullptr, &gPackFilter), nullptr);
    WriteText("Levels/Bonus/one.lev", LevelText(40));
    // A downloaded level pack in the common folder's "Levels".
    WriteText("extrasrc/Spiral.lev", LevelText(42));
    const std::string packFolder = NativePath(std::string(GetCommonDataFolder()) + "Levels");
    // The folder has to exist before the builder writes its pack into it.
    std::filesystem::create_directories(packFolder);
    ASSERT_TRUE(BuildPack("extrasrc", packFolder + "/Extra.dat"));

    LoadLevelList();
    EXPECT_EQ(ChildNames(gRootFolder), (std::vector<std::string>{"Bonus", "Extra"}));
    CLevelFolder* bonus = Child(gRootFolder, "Bonus");
    // "one" comes from disk and "two" from the data pack, yet both hang under a single Bonus node.
    EXPECT_EQ(ChildNames(bonus), (std::vector<std::string>{"one", "two"}));
    // The pack holds Spiral.lev at its top. The name of the pack file supplies the folder, so
    // Extra.dat appears as Levels\Extra\.
    CLevelEntry* spiral = EntryByPath("Levels\\Extra\\Spiral.lev");
    ASSERT_NE(spiral, nullptr);
    EXPECT_EQ(spiral->uid, 42u);
    EXPECT_STREQ(spiral->directory, "Levels\\Extra\\");
    // Removed again, as a level pack left in the common folder could be picked up by a later scan.
    std::filesystem::remove_all(packFolder);
}
#endif

#ifdef TILTORA_GAME_DIR
// The catalogue of the built game folder lists every shipped level once, with the UID
// its text gives.
TEST_F(RecordsTest, BuiltGameFolderHoldsEveryShippedLevel) {
    const std::filesystem::path game = TILTORA_GAME_DIR;
    if (!std::filesystem::is_directory(game / "Levels"))
        GTEST_SKIP() << "the game folder is not built";
    std::map<std::string, uint32_t> shipped; // game path -> UID of the text
    // The UID of a text: the eight hex digits of its line "levelUID {xxxxxxxx}".
    auto uidOf = [](const std::string& text, uint32_t* uid) {
        // This reader is stricter than the game's and separate from it: the line must start with
        // the key and hold exactly eight digits and the brace. The expected UIDs therefore do not
        // depend on the code under test.
        const std::string key = "levelUID {";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            // The size check also protects the accesses below: after the key there must be nine
            // more characters, eight digits and the closing brace. A match in the middle of a line
            // is passed over and the search resumes one character on.
            if ((at != 0 && text[at - 1] != '\n') || text.size() < at + key.size() + 9)
                continue;
            const std::string digits = text.substr(at + key.size(), 8);
            if (text[at + key.size() + 8] != '}' ||
                digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
                continue;
            *uid = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
            return true;
        }
        return false;
    };
    const std::filesystem::path source = std::filesystem::path(TILTORA_SOURCE_DIR) / "data/levels";
    for (const auto& file : std::filesystem::recursive_directory_iterator(source)) {
        if (file.path().extension() != ".lev")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        uint32_t uid = 0;
        // A shipped level has to state its own UID; falling back to the path hash is not accepted
        // here.
        ASSERT_TRUE(uidOf(text, &uid)) << file.path();
        std::string relative = std::filesystem::relative(file.path(), source).generic_string();
        // The catalogue's paths use backslashes, so "Pack/a.lev" under the source folder becomes
        // "Levels\Pack\a.lev".
        std::replace(relative.begin(), relative.end(), '/', '\\');
        shipped["Levels\\" + relative] = uid;
    }
    // Level paths are relative to the working folder, so the test moves into the game folder
    // before it loads the list.
    std::filesystem::current_path(game);
    LoadLevelList();
    std::map<std::string, uint32_t> listed;
    // emplace refuses a key it already holds, so a path listed twice fails here instead of
    // vanishing in the map.
    for (const CLevelEntry* entry : gLevelList)
        EXPECT_TRUE(listed.emplace(entry->path, entry->uid).second) << entry->path << " twice";
    // Comparing the whole maps catches a missing level, an extra one and a differing UID alike.
    EXPECT_EQ(listed, shipped);
    // Two levels with one UID could not be told apart by the keys of their records, so a second
    // insert of the same number is a failure.
    std::set<uint32_t> uids;
    for (const auto& level : shipped)
        EXPECT_TRUE(uids.insert(level.second).second) << level.first << " shares its UID";
}
#endif

// Each level's "<path without extension>Icon.tga" is its icon; the menu makes the icons
// resident on the device and releases their device copies when it ends.
class LevelIconTest : public resourcetest::ResourceDeviceTest {
protected:
    void TearDown() override {
        // The list is freed first, while the device its icons have textures on still exists; the
        // base class takes its turn last.
        FreeLevelList();
        gFileSystem.DestroyChain();
        ResourceDeviceTest::TearDown();
    }
};

TEST_F(LevelIconTest, IconsMadeResidentAndReleased) {
    const std::string withIcon = LevelText(1);
    WriteFile("Levels/one.lev", std::vector<uint8_t>(withIcon.begin(), withIcon.end()));
    WriteFile("Levels/oneIcon.tga",
              resourcetest::Tga24(16, 8, [](uint32_t x, uint32_t y) { return x * 9 + y * 300; }));
    const std::string plain = LevelText(2);
    WriteFile("Levels/two.lev", std::vector<uint8_t>(plain.begin(), plain.end()));
    LoadLevelList();
    ASSERT_EQ(gLevelList.count, 2u);
    CLevelEntry* one = EntryByPath("Levels\\one.lev");
    CLevelEntry* two = EntryByPath("Levels\\two.lev");
    ASSERT_NE(one->icon, nullptr);
    EXPECT_EQ(two->icon, nullptr) << "a level without an icon file has none";
    EXPECT_EQ(one->icon->width, 16u);
    // Loading the list has already put the icon on the device, with no call to LoadLevelIcons so
    // far.
    EXPECT_NE(one->icon->GetDeviceTexture(), nullptr);

    // Only the device copy goes. The texture object stays with its entry, which is why
    // LoadLevelIcons can bring it back later.
    UnloadLevelIcons();
    EXPECT_EQ(gLevelIconsResident, 0);
    EXPECT_EQ(one->icon->GetDeviceTexture(), nullptr);
    ResetDevice(); // a released icon stays released across a reset
    EXPECT_EQ(one->icon->GetDeviceTexture(), nullptr);
    LoadLevelIcons();
    EXPECT_EQ(gLevelIconsResident, 1);
    EXPECT_NE(one->icon->GetDeviceTexture(), nullptr);
}

// A finished run through the game's path: the record is charted, Game_SaveResult stores
// the replay in the level's store, the refreshed chart knows it has one, and the stored
// run plays back exactly.
TEST_F(RecordsTest, FinishedRunIsStoredAndPlaysBack) {
    // The UID abc in this text is the number the replay key must carry as l further down.
    WriteText("Levels/run.lev", "levelUID {00000abc}\nball -2 0 0.28\nfinish 3 3 0.9 1\n");
    LoadLevelList();
    ASSERT_EQ(gLevelList.count, 1u);
    CLevelEntry* level = gLevelList[0];
    CPlayerProfile* player = AddPlayer("Runner");
    gGameUID = 0x77;
    // Given in seconds, while the key counts minutes: 29500000 * 60 here comes back as 29500000 in
    // d. It is set before the recording so that the key gets this date.
    Platform_SetWallClock(int64_t(29500000) * 60);

    worldtest::ResetGlobals();
    gOptions.installStamp = kStamp;
    gOptions.chartLength = 20;
    level->LoadLevel();
    gReplay.Init(level, player);
    gReplay.StartRecording();
    // Stops after 700 ticks whether or not the ball has finished.
    Headless_Run(700); // a recording still running at the end is stopped
    SReplayKey key;
    gReplay.GetKey(&key);
    EXPECT_EQ(key.l, 0xABCu);
    EXPECT_EQ(key.g, 0x77u);
    EXPECT_EQ(key.p, 1000u);
    EXPECT_EQ(key.d, 29500000u);
    // 700 ticks at 250 per second make 2800 ms.
    EXPECT_EQ(key.t, 700u * 1000 / 250);
    // Remembered now, because the total is wiped before loading and then compared.
    const int ticks = gReplay.totalTicks;

    CRecord record;
    record.SetKey(key);
    // The return value is the place in the chart, and 0 is the first. The record has no replay
    // yet, as nothing has been stored.
    EXPECT_EQ(level->records.AddRecord(RECORDS_LOCAL, record), 0);
    EXPECT_EQ(level->records.GetRecord(RECORDS_LOCAL, 0)->hasReplay, 0u);
    // Game_SaveResult takes no arguments: it works on what the globals hold, so the level is made
    // current first and the recording is still in gReplay.
    SelectLevel(level);
    Game_SaveResult();
    ASSERT_EQ(level->replays.index.count, 1u);
    EXPECT_EQ(level->records.GetRecord(RECORDS_LOCAL, 0)->hasReplay, 1u);

    gReplay.Close();
    // Set to zero so that the total found after Load must have come from the stored replay.
    gReplay.totalTicks = 0;
    ASSERT_EQ(gReplay.Load(key), 1);
    EXPECT_EQ(gReplay.totalTicks, ticks);
    gWatchingReplay = 1;
    // Ten ticks more than the recording has, so the run ends because the replay does and not
    // because the ticks ran out.
    const SHeadlessResult result = Headless_Run(ticks + 10);
    EXPECT_EQ(result.outcome, HEADLESS_REPLAY_ENDED);
    EXPECT_EQ(result.keyFrameMismatches, 0);
    // Without this, zero mismatches could simply mean that no key frames were compared.
    EXPECT_GT(result.keyFramesChecked, 1);
    gWatchingReplay = 0;

    // The sync gives the installation a new id: records and replays follow it, and so do
    // the keys held outside the charts (the replay player's, a watched replay's).
    static SReplayKey followed;
    // The object is static because its address is kept after registration and written to when the
    // id changes. It is assigned separately since a static initialiser would run only once.
    followed = key;
    Records_FollowGameUID(&followed);
    // Registering the same key a second time must do no harm.
    Records_FollowGameUID(&followed);
    gGameUID = 0x88;
    // Moves what is held under the old id to the new one; gGameUID itself is set by the test just
    // above.
    Records_ChangeGameUID(0x77, 0x88);
    // This local copy was not registered, so it is brought up to date by hand before it is used to
    // search.
    key.g = 0x88;
    EXPECT_EQ(followed.g, 0x88u);
    SReplayKey playing;
    gReplay.GetKey(&playing);
    EXPECT_EQ(playing.g, 0x88u) << "the run on screen goes on naming its record";
    EXPECT_NE(level->records.FindRecord(RECORDS_LOCAL, key), nullptr);
    // FindEntry gives an index, so 0 means the first stored replay, found under its new key.
    EXPECT_EQ(level->replays.FindEntry(key), 0);
    RefreshRecords(level);
    EXPECT_EQ(level->replays.index.count, 1u) << "still charted, so not an orphan";
    // The stored replay must load under the new id too, not just be listed under it.
    EXPECT_EQ(gReplay.Load(key), 1);
    Level_Clear();
}
