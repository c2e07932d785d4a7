// The level browser: the unlock rule on cases worked out by hand, and the page over a
// catalogue scanned from level texts on disk (folders, a chapter, an empty folder).
#include "tests/frontend/menutest.h"

#include "core/gameuid.h"
#include "frontend/gameplay.h"
#include "records/catalogue.h"
#include "records/players.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks the unlock rule first as plain functions over item arrays, then through the global
// gLevelBrowser page on a scanned folder tree. The fixture writes the level files, scans them,
// adds a player and opens the menu, in that order, because the list is built from the catalogue
// and that player's records. Tests then set the hover state, call OpenEntry and read back the
// sound, the path or the pending fade. After a record or the catalogue changes, BuildList runs
// before the list is read again. The pack fixture adds an announced download and replaces the
// network job with a counting hook.
struct SCase {
    const char* what;
    std::string items; // F folder, L level, W finished level, - missing node
    int belowRoot;
    int firstLocked; // -1: none
    int rows;
};

// An item is locked once its index reaches 3 plus the folders and finished levels counted.
// "LWLLLLLL" gives 3 + 1 = 4. At the root the list runs to two rows past the lock, so 4 + 3 = 7
// rows; below it, "[ Back ]" adds a row and the more-levels row drops out, so a lock at 3 gives 1
// + 3 + 2 = 6.
TEST(UnlockRule, OpensThreeLevelsAndOneMoreForEachFolderAndFinishedLevel) {
    const SCase cases[] = {
        {"root of levels, none finished", "LLLLLL", 0, 3, 6},
        {"a long root list ends two rows after the lock", "LLLLLLLLLL", 0, 3, 6},
        {"folders first open one more each", "FFLLLLLL", 0, 5, 8},
        {"a finished level in the middle moves the lock", "LWLLLLLL", 0, 4, 7},
        {"finished levels in a row keep opening", "WWWLLLLL", 0, 6, 8},
        {"below the root: two locked, no more-levels row", "LLLLLLLL", 1, 3, 6},
        {"nothing locked keeps every row", "LLL", 0, -1, 3},
        {"nothing locked below the root", "LLW", 1, -1, 4},
        {"a missing node adds nothing, its index counts", "L-LLLL", 0, 3, 6},
        {"an empty folder", "", 1, -1, 1},
    };
    for (const SCase& c : cases) {
        std::vector<SUnlockItem> items;
        for (char k : c.items)
            items.push_back(SUnlockItem{k != '-', k == 'F', k == 'W'});
        // Item i's finished flag lands in slot i + 1, so the array must be longer than the item
        // list.
        std::vector<int> flags(c.items.size() + 2, 0);
        const int n = static_cast<int>(items.size());
        const int first = LevelBrowser_FirstLocked(items.data(), n, flags.data());
        EXPECT_EQ(first, c.firstLocked < 0 ? BROWSER_NONE_LOCKED : c.firstLocked) << c.what;
        // Passes on the raw result, so the none-locked value goes through RowCount too.
        EXPECT_EQ(LevelBrowser_RowCount(n, c.belowRoot, first), c.rows) << c.what;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(flags[i + 1], c.items[i] == 'W' ? 1 : 0) << c.what << " item " << i;
    }
}

class LevelBrowserTest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        uint32_t uid = 100;
        // The uids run from 100 to 106 here and from 200 to 207 in the chapter, so no two levels
        // share records.
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
            WriteText(std::string("Levels/") + name + ".lev", recordstest::LevelText(uid++));
        for (int i = 0; i < 8; ++i)
            WriteText("Levels/Chapter/c" + std::to_string(i) + ".lev",
                      recordstest::LevelText(200 + i));
        std::filesystem::create_directories("Levels/Empty");
        LoadLevelList();
        AddPlayer("Ann");
        gsMenu.Init(); // opens on Play
        ASSERT_EQ(GetPage(), &gLevelBrowser);
    }
    void TearDown() override {
        gsMenu.Close();
        MenuTest::TearDown();
    }
    // Returns an index into the current folder, or -1 when the name is absent. At the root this is
    // also the row number, which is why tests hand it straight to Open.
    int ItemNamed(const char* name) {
        for (int i = 0; i < GetFolderItemCount(); ++i)
            if (std::string(GetFolderItem(i)->GetName()) == name)
                return i;
        return -1;
    }
    // Stores a local record for the current player, which is what makes a level count as finished.
    // The item must be a level, and the browser shows the change after the next BuildList.
    void Finish(int item) {
        CRecord record;
        record.l = GetFolderItem(item)->entry->uid;
        record.g = gGameUID;
        record.p = gCurrentPlayer->id;
        record.t = 12345;
        GetFolderItem(item)->entry->records.AddRecord(RECORDS_LOCAL, record);
    }
    // Acts on a row as a click on its name would.
    void Open(int row, bool onChartIcon = false) {
        gLevelBrowser.hoverRow = row;
        gLevelBrowser.chartHovered = onChartIcon ? 1 : 0;
        // Drops any earlier sound, so a following TakeSound reports what this click played.
        Gui_ClearSound();
        gLevelBrowser.OpenEntry();
    }
};

TEST_F(LevelBrowserTest, TheRootShowsFoldersThenTheLevelsANewPlayerMayPlay) {
    CLevelBrowser& b = gLevelBrowser;
    EXPECT_EQ(b.belowRoot, 0);
    EXPECT_EQ(b.itemCount, 9); // Chapter, Empty, seven levels
    EXPECT_TRUE(GetFolderItem(0)->IsFolder());
    EXPECT_TRUE(GetFolderItem(1)->IsFolder());
    // 3 + 2 folders: items 0 to 4 open, item 5 the first locked, cut after item 7.
    EXPECT_EQ(b.firstLocked, 5);
    // The ninth item, level g, lies past the cut and gets no row.
    EXPECT_EQ(b.rowCount, 8);
    EXPECT_EQ(b.IsLocked(4), 0);
    EXPECT_EQ(b.IsLocked(7), 1);
    EXPECT_EQ(b.buttons.count, 0u) << "no pack to download";
}

TEST_F(LevelBrowserTest, FinishingALevelOpensTheNext) {
    // The last open item, index 4. Finishing it raises the allowance from 5 to 6, so the lock
    // moves on by one.
    const int level = gLevelBrowser.firstLocked - 1;
    Finish(level);
    gLevelBrowser.BuildList();
    EXPECT_EQ(gLevelBrowser.firstLocked, 6);
    EXPECT_EQ(gLevelBrowser.IsFinished(level), 1);
    EXPECT_EQ(gLevelBrowser.IsFinished(level - 1), 0);
}

TEST_F(LevelBrowserTest, LockedLevelsAndUnfinishedChartsRefuse) {
    Open(gLevelBrowser.firstLocked);
    EXPECT_EQ(TakeSound(), GUISOUND_LEFTRIGHT);
    Open(2, true); // the chart icon of an unfinished level
    EXPECT_EQ(TakeSound(), GUISOUND_LEFTRIGHT);
    EXPECT_EQ(gFadeSwitchPending, 0);
}

TEST_F(LevelBrowserTest, AnOpenLevelFadesToThePlayingState) {
    // Starts from a different mode, so the GAMESTART_PLAY expected below must have been set by
    // opening the level.
    gsGame.startMode = GAMESTART_WATCH;
    gFadePhase = FADE_VISIBLE;
    gFadeLevel = 1.0f;
    Open(3);
    EXPECT_EQ(TakeSound(), GUISOUND_ENTER);
    EXPECT_EQ(gsGame.startMode, GAMESTART_PLAY);
    EXPECT_EQ(gFadePendingState, &gsGame);
    // Cancels the requested switch, since these globals outlive the test.
    gFadeSwitchPending = 0;
    gFadePendingState = nullptr;
}

TEST_F(LevelBrowserTest, AChapterBelowTheRootEndsWithTwoLockedLevelsAndBackKeepsTheScroll) {
    const int chapter = ItemNamed("Chapter");
    ASSERT_GE(chapter, 0);
    gLevelBrowser.scroll = 0;
    GetCurrentFolder()->browserData = 40; // where the root list stood
    Open(chapter);
    EXPECT_EQ(TakeSound(), GUISOUND_ENTER);
    EXPECT_STREQ(gLevelBrowser.path, "Chapter");
    EXPECT_EQ(gLevelBrowser.belowRoot, 1);
    EXPECT_EQ(gLevelBrowser.firstLocked, 3);
    EXPECT_EQ(gLevelBrowser.rowCount, 6); // "[ Back ]", three open, two locked
    // "[ Back ]" takes row 0, so below the root a row shows the item one lower: row 5 is item 4.
    EXPECT_EQ(gLevelBrowser.ItemOfRow(5), 4);
    EXPECT_LT(gLevelBrowser.ItemOfRow(5), gLevelBrowser.firstLocked + 2)
        << "the more-levels row does not show below the root";

    Open(0); // "[ Back ]"
    EXPECT_EQ(TakeSound(), GUISOUND_ENTER);
    EXPECT_STREQ(gLevelBrowser.path, "");
    // Compares with the value the folder holds now, not with the literal 40, so the check still
    // holds if opening the chapter stored a new position.
    EXPECT_EQ(gLevelBrowser.targetScroll, GetCurrentFolder()->browserData);

    Open(chapter);
    Gui_ClearSound();
    gLevelBrowser.OnMessage(GM_RBUTTONDOWN, 0, 0); // the right button goes back too
    EXPECT_EQ(TakeSound(), GUISOUND_CANCEL);
    EXPECT_STREQ(gLevelBrowser.path, "");
}

TEST_F(LevelBrowserTest, AtTheRootTheRightButtonLeavesForTheSavedPage) {
    // PushPage saves the help page beneath the browser. With the path already at the root there is
    // no folder to go up to, so the right button returns to that saved page.
    SetPage(&gHelpPage);
    PushPage(&gLevelBrowser);
    gLevelBrowser.OnMessage(GM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(GetPage(), &gHelpPage);
}

TEST_F(LevelBrowserTest, AnEmptyFolderRefusesAndStays) {
    const int empty = ItemNamed("Empty");
    ASSERT_GE(empty, 0);
    Open(empty);
    EXPECT_EQ(TakeSound(), GUISOUND_CANCEL);
    EXPECT_STREQ(gLevelBrowser.path, "");
}

TEST(MenuPanelScroll, SetScrollPlacesTheThumbProportionally) {
    CMenuPanel panel;
    panel.contentHeight = 1000;
    panel.viewHeight = 400;
    panel.trackHeight = 500;
    panel.thumbSize = 200;
    panel.SetScroll(300);
    EXPECT_EQ(panel.scroll, 300);
    EXPECT_EQ(panel.targetScroll, 300.0f);
    EXPECT_EQ(panel.smoothScroll, 300.0f);
    EXPECT_EQ(panel.thumbPos, 150); // 300 of 600 along a 300-pixel run
    // Content and view are now equal, so the scroll range is 0 and the proportional formula would
    // divide by zero; the thumb must sit at 0 instead.
    panel.contentHeight = 400;
    panel.SetScroll(0);
    EXPECT_EQ(panel.thumbPos, 0) << "nothing to scroll";
}

} // namespace

namespace {

// These live at namespace scope because the hook lambda below captures nothing and has no other
// place to report to.
int gDownloadStarts = 0;
uint32_t gDownloadedPack = 0;

class LevelBrowserPackTest : public LevelBrowserTest {
protected:
    void SetUp() override {
        LevelBrowserTest::SetUp();
        UpdateEntry entry = {};
        entry.id = 42;
        entry.kind = UPDATE_KIND_LEVEL_PACK;
        // The name goes in through "%s", so its own '%' is copied as plain text.
        std::snprintf(entry.packFileName, sizeof entry.packFileName, "%s", "Pack 100%.dat");
        std::snprintf(entry.text3, sizeof entry.text3, "%s", "Twenty levels, 100% new %s");
        UpdateList_Put(entry);
        gDownloadStarts = 0;
        RescanLevels(); // the catalogue shows the announced pack as a folder
        gLevelBrowser.BuildList();
    }
};

TEST_F(LevelBrowserPackTest, AMissingPackGetsADownloadButtonThatStartsTheJobThroughTheSeam) {
    const int pack = ItemNamed("Pack 100%");
    ASSERT_GE(pack, 0);
    ASSERT_EQ(gLevelBrowser.buttons.count, 1u);
    const CPageButton& button = gLevelBrowser.buttons[0];
    EXPECT_STREQ(button.caption, "   Download   ");
    EXPECT_EQ(button.decoration, 1);
    // The button is centred on its pack's row: rows are 68 pixels apart and the first is centred
    // at 47, so item 2 would give 183.
    EXPECT_EQ((button.top + button.bottom) / 2, 47 + 68 * pack);

    // The server's description is shown as it stands: its '%' and "%s" are no format.
    gLevelBrowser.DrawRow(0, 0, pack, 1);
    EXPECT_STREQ(gTooltip.text, "Twenty levels, 100% new %s\n\nClick on download!");
    gLevelBrowser.DrawRow(0, 0, gLevelBrowser.firstLocked, 1);
    EXPECT_STREQ(gTooltip.text, "Level LOCKED!\nFinish more levels above!");

    // No download job in this build: refused, and nothing is rescanned at Close.
    EXPECT_EQ(gLevelBrowser.OnButton(0), 1);
    EXPECT_EQ(gLevelBrowser.downloadStarted, 0);
    EXPECT_EQ(gLevelBrowser.OnButton(1), 0) << "no second pack";

    SNetJobHooks hooks = {};
    hooks.startPackDownload = [](uint32_t id) {
        ++gDownloadStarts;
        gDownloadedPack = id;
        return 1;
    };
    NetJobs_SetHooks(hooks);
    EXPECT_EQ(gLevelBrowser.OnButton(0), 1);
    EXPECT_EQ(gDownloadStarts, 1);
    EXPECT_EQ(gDownloadedPack, 42u);
    EXPECT_EQ(gLevelBrowser.downloadStarted, 1);

    // What the download brought is found when the page closes, on this thread.
    const uint32_t levelsBefore = gLevelList.count;
    // Stands in for the downloaded files. It is written after the job starts, so the count can
    // rise only through a new scan.
    WriteText("Levels/h.lev", recordstest::LevelText(300));
    // Selecting another menu item closes the browser page, and with downloadStarted set that close
    // rescans the levels and clears the flag.
    gMenuFrame.SelectItem(MENU_ITEM_HELP);
    EXPECT_EQ(gLevelList.count, levelsBefore + 1);
    EXPECT_EQ(gLevelBrowser.downloadStarted, 0);
}

} // namespace
