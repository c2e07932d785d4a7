// The level-update list: the entry form and "updates.dat", the names a pack may have,
// finding a pack by its folder, the installed and up-to-date flags, and icons.
#include "recordstest.h"

#include "core/bytebuffer.h"
#include "graphics/texture.h"
#include "records/bytes.h"
#include "tests/graphics/resourcetestdevice.h"

#include <cstdlib>
#include <cstring>

using namespace recordstest;

namespace {

// A complete entry without an icon. The pack size follows from the id (id 5 gives 1005), so a
// mixed-up entry is noticed. The date is 15 March 2026 as year, month and day, the day the pack
// tests below compare with.
UpdateEntry Entry(uint32_t id, const char* pack, uint32_t kind = UPDATE_KIND_LEVEL_PACK) {
    UpdateEntry entry = {};
    entry.id = id;
    entry.kind = kind;
    std::snprintf(entry.text3, sizeof(entry.text3), "pack %u", id);
    std::snprintf(entry.packFileName, sizeof(entry.packFileName), "%s", pack);
    entry.packSize = 1000 + id;
    entry.date = 20260315;
    return entry;
}

// The bytes of the entries one after the other, without a count; UpdateList_Parse is told the
// count separately.
std::vector<uint8_t> EntryForm(const std::vector<UpdateEntry>& entries) {
    CByteBuffer buffer;
    for (const UpdateEntry& entry : entries)
        EXPECT_EQ(UpdateEntry_Write(&buffer, entry), 1);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// The ids in list order, so comparing them checks the order as well as what is there.
std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const UpdateEntry& entry : gUpdateList)
        ids.push_back(entry.id);
    return ids;
}

// The standard file functions used by the tests need the native form of the path.
std::string UpdatesFile() {
    return NativePath(std::string(GetCommonDataFolder()) + UPDATES_FILE_NAME);
}

} // namespace

TEST(UpdateListTest, PackNames) {
    // The ending must be .dat in either case, with a name in front of it. Path separators, a drive
    // colon, a leading dot, two dots in a row and control characters are refused. The last two
    // names differ by one character, which puts the longest accepted length at 36.
    struct SCase {
        const char* name;
        int safe;
    } const kCases[] = {
        {"Pack.dat", 1},
        {"Spring Levels 2.DAT", 1},
        {"..\\evil.dat", 0},
        {"sub/evil.dat", 0},
        {"sub\\evil.dat", 0},
        {"C:evil.dat", 0},
        {".hidden.dat", 0},
        {"a..b.dat", 0},
        {"Pack.zip", 0},
        {".dat", 0},
        {"", 0},
        {"tab\there.dat", 0},
        {"abcdefghijklmnopqrstuvwxyz012345.dat", 1}, // 36 characters
        {"abcdefghijklmnopqrstuvwxyz0123456.dat", 0},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(UpdateList_IsSafePackName(c.name), c.safe) << c.name;
}

TEST_F(RecordsTest, ParseMergesEntriesExceptReservedAndUnsafeOnes) {
    UpdateEntry withIcon = Entry(5, "Five.dat");
    std::vector<uint8_t> icon(100, 0x42);
    withIcon.iconBytes = icon.data();
    withIcon.iconSize = 100;
    // Of these five, id 1 is reserved and dropped although its name is fine. Id 6 is a level pack
    // with an unsafe name and is dropped whole. Id 7 has another kind, so it stays and only loses
    // its name. Parse still returns 1, because all the data could be read.
    const std::vector<uint8_t> form =
        EntryForm({Entry(1, "Reserved.dat"), withIcon, Entry(6, "..\\..\\evil.dat"),
                   Entry(7, "bad/name.dat", 2), Entry(8, "Eight.dat")});
    ASSERT_EQ(UpdateList_Parse(5, form.data(), static_cast<uint32_t>(form.size())), 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{5, 7, 8}));
    EXPECT_STREQ(gUpdateList[1].packFileName, "") << "an unsafe name is not kept";
    EXPECT_EQ(gUpdateList[0].iconSize, 100u);
    EXPECT_NE(gUpdateList[0].iconBytes, icon.data()) << "the list owns a copy";
    EXPECT_STREQ(gUpdateList[0].text3, "pack 5");
    EXPECT_EQ(gUpdateList[0].packSize, 1005u);

    // The same id again replaces the entry.
    UpdateEntry changed = Entry(8, "Eight.dat");
    changed.date = 20270101;
    const std::vector<uint8_t> again = EntryForm({changed});
    ASSERT_EQ(UpdateList_Parse(1, again.data(), static_cast<uint32_t>(again.size())), 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{5, 7, 8}));
    // The new entry took the place of the old one at index 2 and was not added at the end.
    EXPECT_EQ(gUpdateList[2].date, 20270101u);
    EXPECT_STREQ(UpdateList_FolderById(5), "Five.dat");
    EXPECT_EQ(UpdateList_FolderById(99), nullptr);

    // Data that ends inside an entry: the ones before stay, nothing is read beyond.
    UpdateList_Clear();
    // Every cut is shorter than the whole form, so each must return 0, including the empty one.
    // The part has a vector of its own with exactly that many bytes, so a read beyond the cut
    // leaves the allocation, where a memory checker can see it.
    for (size_t cut = 0; cut < form.size(); cut += 7) {
        std::vector<uint8_t> part(form.begin(), form.begin() + cut);
        UpdateList_Clear();
        EXPECT_EQ(UpdateList_Parse(5, part.data(), static_cast<uint32_t>(part.size())), 0) << cut;
    }
    // A count larger than the entries there.
    EXPECT_EQ(UpdateList_Parse(1000000, form.data(), static_cast<uint32_t>(form.size())), 0);
}

TEST_F(RecordsTest, IconsOverTheCapAreDropped) {
    UpdateEntry big = Entry(9, "Big.dat");
    // One byte over the cap.
    std::vector<uint8_t> icon(UPDATE_ICON_MAX_SIZE + 1, 1);
    big.iconBytes = icon.data();
    big.iconSize = static_cast<uint32_t>(icon.size());
    // The entry after the big one shows that the reader still steps over the icon bytes it does
    // not keep. If it did not, id 10 would be read from the middle of them.
    const std::vector<uint8_t> form = EntryForm({big, Entry(10, "After.dat")});
    ASSERT_EQ(UpdateList_Parse(2, form.data(), static_cast<uint32_t>(form.size())), 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{9, 10}));
    EXPECT_EQ(gUpdateList[0].iconBytes, nullptr);
    EXPECT_EQ(gUpdateList[0].iconSize, 0u);
}

TEST_F(RecordsTest, FindByFolderPrefersTheExactPack) {
    UpdateList_Put(Entry(2, "Pack2.dat"));
    // This entry has the very name looked for, but it is not a level pack. It must be passed over,
    // or the first search would give 1.
    UpdateList_Put(Entry(3, "Pack.dat", 2));
    EXPECT_EQ(UpdateList_FindByFolder("Pack"), 0) << "a longer name that begins with it";
    UpdateList_Put(Entry(4, "Pack.dat"));
    EXPECT_EQ(UpdateList_FindByFolder("Pack"), 2) << "the exact pack wins over Pack2.dat";
    EXPECT_EQ(UpdateList_FindByFolder("Pack2"), 0);
    EXPECT_EQ(UpdateList_FindByFolder("Other"), -1);
}

TEST_F(RecordsTest, UpdatesFileRoundTripAndDamage) {
    UpdateList_Put(Entry(2, "Two.dat"));
    UpdateList_Put(Entry(3, "Three.dat"));
    ASSERT_EQ(UpdateList_Save(), 1);
    UpdateList_Clear();
    ASSERT_EQ(UpdateList_Load(), 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, 3}));

    const std::vector<uint8_t> saved = testsupport::ReadFileBytes(UpdatesFile());
    // Damage costs only what cannot be read: three bytes missing at the end lose entry 3 and leave
    // entry 2. The empty file comes after that case, so it also shows that Load empties the list
    // first.
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> ids;
    } const kCases[] = {
        {"under 8 bytes", {'Q', 'U', 'P', 'D', 2, 0, 0}, {}},
        {"foreign magic", {'Q', 'U', 'P', 'X', 0, 0, 0, 0}, {}},
        {"cut inside the second entry", std::vector<uint8_t>(saved.begin(), saved.end() - 3), {2}},
        {"empty file", {}, {}},
    };
    for (const SCase& c : kCases) {
        testsupport::WriteFileBytes(UpdatesFile(), c.bytes);
        UpdateList_Load();
        EXPECT_EQ(Ids(), c.ids) << c.what;
    }
    // The last damaged file would otherwise be there for the next test that loads the list.
    std::remove(UpdatesFile().c_str());
}

TEST_F(RecordsTest, FirstStartCopiesTheShippedList) {
    std::remove(UpdatesFile().c_str());
    UpdateList_Put(Entry(4, "Shipped.dat"));
    ASSERT_EQ(UpdateList_Save(), 1);
    // Save writes to the common data folder, so moving its file is a simple way to get a valid
    // shipped list and at the same time leave none in the data folder.
    std::filesystem::rename(UpdatesFile(), UPDATES_FILE_NAME); // beside the program
    UpdateList_Clear();
    // Id 0 stands for an installation that has not synchronised yet; only then is the shipped list
    // copied.
    gGameUID = 0;
    ASSERT_EQ(UpdateList_Load(), 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4}));
    EXPECT_TRUE(std::filesystem::exists(UpdatesFile()));

    // An installation that has synchronised keeps what it has: no copy.
    std::remove(UpdatesFile().c_str());
    gGameUID = 12;
    // Load reports 0 for the missing file, and the list still holding id 4 from above is emptied.
    EXPECT_EQ(UpdateList_Load(), 0);
    EXPECT_TRUE(Ids().empty());
}

#ifdef TILTORA_PACKBUILDER
TEST_F(RecordsTest, InstalledAndUpToDateFromTheMountedPack) {
    const std::string packFolder = NativePath(std::string(GetCommonDataFolder()) + "Levels");
    std::filesystem::create_directories(packFolder);
    // Makes a pack with one level and, when a text is given, a date.txt, by running the real pack
    // builder. The installed check then reads the date from the mounted pack.
    auto build = [&](const char* name, const char* dateText) {
        const std::string source = std::string("src_") + name;
        WriteText(source + "/a.lev", LevelText(1));
        if (dateText)
            WriteText(source + "/date.txt", dateText);
        const std::string command = std::string("\"") + TILTORA_PACKBUILDER + "\" \"" + source +
                                    "\" \"" + packFolder + "/" + name + ".dat\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    build("Same", "2026-03-15 release\n");
    build("Slashes", "2026/03/15");
    build("Later", "2026-03-16");
    build("NoDate", nullptr);
    build("Short", "2026-03");
    const char* names[] = {"Same.dat",   "Slashes.dat", "Later.dat",
                           "NoDate.dat", "Short.dat",   "Absent.dat"};
    for (uint32_t i = 0; i < 6; ++i)
        UpdateList_Put(Entry(10 + i, names[i]));
    LoadLevelList(); // mounts the level packs
    UpdateList_CheckInstalled();
    // One row for each name above. The date may use dashes or slashes, and text after it is
    // ignored. Any other day counts as out of date, even the later one, so the test is for
    // equality. A pack without a date file counts as up to date, one whose date is cut short does
    // not, and an absent pack has neither flag.
    struct SFlags {
        uint32_t installed, upToDate;
    } const kExpected[] = {{1, 1}, {1, 1}, {1, 0}, {1, 1}, {1, 0}, {0, 0}};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(gUpdateList[i].installed, kExpected[i].installed) << names[i];
        EXPECT_EQ(gUpdateList[i].upToDate, kExpected[i].upToDate) << names[i];
    }
    FreeLevelList();
    // The mounted packs are let go before their folder is removed.
    gFileSystem.DestroyChain();
    std::filesystem::remove_all(packFolder);
}
#endif

// Icons are made from the entries' TGA bytes on the game's device and freed with the
// list; bytes that are no image give no icon.
class UpdateIconTest : public resourcetest::ResourceDeviceTest {};

TEST_F(UpdateIconTest, IconsFromTheirBytes) {
    // The list is global and this fixture is not RecordsTest, so it is emptied here first.
    UpdateList_Clear();
    // A valid image 8 wide and 4 high; the width is checked again on the finished icon.
    std::vector<uint8_t> tga =
        resourcetest::Tga24(8, 4, [](uint32_t x, uint32_t) { return x * 20; });
    std::vector<uint8_t> junk(50, 7);
    UpdateEntry good = Entry(2, "Good.dat");
    good.iconBytes = tga.data();
    good.iconSize = static_cast<uint32_t>(tga.size());
    UpdateEntry bad = Entry(3, "Bad.dat");
    bad.iconBytes = junk.data();
    bad.iconSize = static_cast<uint32_t>(junk.size());
    UpdateList_Put(good);
    UpdateList_Put(bad);
    UpdateList_LoadIcons();
    ASSERT_NE(gUpdateList[0].icon, nullptr);
    EXPECT_NE(gUpdateList[0].icon->GetDeviceTexture(), nullptr);
    EXPECT_EQ(gUpdateList[0].icon->width, 8u);
    // Bytes that are no image leave only this entry without an icon; the good one before it is not
    // affected.
    EXPECT_EQ(gUpdateList[1].icon, nullptr);
    // Done inside the test, while the fixture's device that the icon's texture was made on is
    // still there.
    UpdateList_Clear();
    EXPECT_EQ(gUpdateList.count, 0u);
}
