// The scroll bar, the list box and the list and file dialogs.
#include "tests/gui/guitestfixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphics/texture.h"
#include "platform/win32/keymap.h"
#include "tests/support/testsupport.h"

using guitest::CRecordingWnd;

namespace {

// Checks the arithmetic behind scrolling and preview fitting with small tables of numbers, then
// drives a real file dialog over a scratch folder on disk. The dialog tests start from the tree
// that SetUp builds, open the dialog as modal over a recording owner, and act through row
// selections, messages or simulated frames. Results are read back from the dialog's folder,
// entries and list box, and from what the owner received. Selecting a folder refills the entries,
// so a row index is good until the next folder change and is looked up again by name.
TEST(ScrollBarMath, ThumbFractionsTable) {
    struct SCase {
        int32_t total, visible, position;
        float positionFraction, thumbFraction;
    };
    const SCase cases[] = {
        {0, 0, 0, 0.0f, 1.0f}, // no items: a full thumb at 0
        {5, 5, 0, 0.0f, 1.0f}, // everything visible
        {100, 10, 45, 0.5f, 0.1f},
        {100, 10, 90, 1.0f, 0.1f},
    };
    // The position fraction is position / (total - visible), so 45 / 90 gives 0.5, and the thumb
    // fraction is visible / total, so 10 / 100 gives 0.1. With nothing to scroll the first divisor
    // would be 0, hence the fixed answers 0 and 1.
    for (const SCase& c : cases) {
        CGuiScrollBar bar;
        bar.total = c.total;
        bar.visible = c.visible;
        bar.position = c.position;
        // Both start at -1, outside the valid range, so an output that is never written fails the
        // comparison.
        float p = -1.0f, t = -1.0f;
        bar.ThumbFractions(&p, &t);
        EXPECT_FLOAT_EQ(p, c.positionFraction) << c.total << "/" << c.visible;
        EXPECT_FLOAT_EQ(t, c.thumbFraction) << c.total << "/" << c.visible;
    }
}

TEST(ScrollBarMath, ScrollFromMouseFollowsTheThumbCentre) {
    // Track 0..200, 100 items, 10 visible: the thumb is 20, at least 26; half 13.
    EXPECT_EQ(Gui_ScrollFromMouse(0, 200, 100, 100, 10, 26), 45); // 87 / 174 x 90 + 0.5
    // At the track's ends the thumb centre cannot follow the mouse: 0 - 13 is negative and gives
    // 0, and 200 - 13 = 187 of 174 would give about 97, which is held at the last position, 90.
    EXPECT_EQ(Gui_ScrollFromMouse(0, 200, 0, 100, 10, 26), 0);
    EXPECT_EQ(Gui_ScrollFromMouse(0, 200, 200, 100, 10, 26), 90);
    // Nothing to scroll or a thumb that fills the track: 0, not a division by zero.
    EXPECT_EQ(Gui_ScrollFromMouse(0, 200, 100, 0, 0, 26), 0);
    EXPECT_EQ(Gui_ScrollFromMouse(0, 200, 100, 5, 5, 26), 0);
    // A track of 20 is shorter than the minimum thumb of 26, so the thumb has no travel left to
    // divide by.
    EXPECT_EQ(Gui_ScrollFromMouse(0, 20, 10, 100, 10, 26), 0);
}

TEST(FilePreview, FitTable) {
    const SGuiRect box = {0, 0, 128, 128};
    struct SCase {
        uint32_t w, h;
        SGuiRect expected;
    };
    const SCase cases[] = {
        {64, 128, {32, 0, 96, 128}}, // tall: full height, centred across
        {128, 64, {0, 32, 128, 96}}, // wide: full width, centred down
        {50, 50, {0, 0, 128, 128}},  // square: the whole box
    };
    // The longer side fills the box and the other scales with it: 64x128 becomes 64 wide, and the
    // spare 64 is split into 32 on each side, giving 32 to 96. The 50x50 picture shows that small
    // ones are enlarged.
    for (const SCase& c : cases) {
        const SGuiRect r = FileDialog_FitPreview(box, c.w, c.h);
        EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
    }
}

class FileDialogTest : public guitest::GuiTest {
protected:
    testsupport::ScratchDir scratch{"filedialog"};
    std::string start;
    CRecordingWnd owner{"owner"};
    CGuiFileDialog dialog;

    void SetUp() override {
        GuiTest::SetUp();
        namespace fs = std::filesystem;
        start = fs::absolute(scratch.path()).string();
        // The mixed case matters: sorted by byte value, "A.tga" would stand apart from the
        // lower-case names for the wrong reason.
        for (const char* file : {"b.txt", "A.tga", "c.lev"})
            Touch(start + "/" + file);
        fs::create_directories(start + "/Sub/Deep");
        // '-' has a lower character code than '.', so a plain sort would put "-first" ahead of
        // "..".
        fs::create_directories(start + "/Sub/-first");
        fs::create_directories(start + "/alpha");
        Touch(start + "/Sub/inner.txt");
        owner.Create(0, 0, 800, 600, nullptr, 0);
        dialog.font = &gDefaultFont;
    }
    void TearDown() override {
        // Tests that press OK or Escape have already closed the dialog. The others leave it open,
        // and it has to go before the owner it reports to.
        if (dialog.created)
            dialog.Destroy();
        owner.Destroy();
        GuiTest::TearDown();
    }
    static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Folders get a "+" prefix, so one list of strings checks order and kind together.
        for (const SFileDialogEntry& e : dialog.entries)
            names.push_back(std::string(e.isFolder ? "+" : "") + e.name);
        return names;
    }
    int IndexOf(const char* name) const {
        for (uint32_t i = 0; i < dialog.entries.count; ++i)
            if (std::strcmp(dialog.entries[i].name, name) == 0)
                return static_cast<int>(i);
        return -1;
    }
    void Open() { dialog.Open(&owner, 0, 0, 400, 500, "Load", start.c_str(), nullptr); }
};

TEST_F(FileDialogTest, FoldersComeFirstAndNamesSortWithoutCase) {
    Open();
    EXPECT_EQ(modalWnd, &dialog);
    EXPECT_EQ(Names(), (std::vector<std::string>{"+alpha", "+Sub", "A.tga", "b.txt", "c.lev"}));
    EXPECT_EQ(dialog.belowStart, 0u); // no ".." in the start folder
    EXPECT_EQ(dialog.list.itemCount, 5);
    // Five characters are compared because the caption need not show the whole path; the rest is
    // left open here.
    EXPECT_EQ(std::string(dialog.caption.text).substr(0, 5),
              std::string(start + "\\*.*").substr(0, 5));
}

TEST_F(FileDialogTest, DescendingAndLeavingStopsAtTheStartFolder) {
    Open();
    dialog.OnSelect(IndexOf("Sub"));
    EXPECT_EQ(std::string(dialog.currentFolder), start + "\\Sub");
    // ".." stays first even before a name that sorts ahead of it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"+..", "+-first", "+Deep", "inner.txt"}));
    dialog.OnSelect(IndexOf("Deep"));
    EXPECT_EQ(std::string(dialog.currentFolder), start + "\\Sub\\Deep");
    EXPECT_EQ(Names(), (std::vector<std::string>{"+.."}));
    // Row 0 is ".." in both folders, so two selections climb from Deep to Sub and from Sub to the
    // start folder.
    dialog.OnSelect(0);
    dialog.OnSelect(0);
    EXPECT_EQ(std::string(dialog.currentFolder), start);
    dialog.GoUp(); // never above the start folder
    EXPECT_EQ(std::string(dialog.currentFolder), start);
    // The right button goes up one folder as the dialog ticks.
    dialog.OnSelect(IndexOf("Sub"));
    // The pressed flag is set by hand and Tick is called directly, without a simulated frame, so
    // the flag must also be cleared by hand.
    gInput.buttonPressed[1] = 1;
    dialog.Tick();
    gInput.buttonPressed[1] = 0;
    EXPECT_EQ(std::string(dialog.currentFolder), start);
}

TEST_F(FileDialogTest, OkAnswersWithTheChosenPathOrNull) {
    Open();
    // GM_COMMAND carries the address of the button that was pressed, which is how the dialog tells
    // OK from its other controls.
    dialog.OnMessage(GM_COMMAND, reinterpret_cast<uintptr_t>(&dialog.ok), 0);
    ASSERT_EQ(owner.Count(GM_DIALOG_OK), 1);
    EXPECT_EQ(owner.received.back().second.second, 0u); // nothing chosen: NULL
    EXPECT_EQ(dialog.created, 0u);
    EXPECT_EQ(modalWnd, nullptr);

    // The same dialog object is opened a second time, so closing must leave it fit for reuse and
    // without the earlier answer.
    Open();
    dialog.OnSelect(IndexOf("Sub"));
    dialog.OnSelect(IndexOf("inner.txt"));
    dialog.OnMessage(GM_COMMAND, reinterpret_cast<uintptr_t>(&dialog.ok), 0);
    const char* result = reinterpret_cast<const char*>(owner.received.back().second.second);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), start + "\\Sub\\inner.txt");
}

TEST_F(FileDialogTest, EscapeCancelsAndCloses) {
    Open();
    EXPECT_EQ(keyFocusWnd, &dialog);
    KeyDown(VK_ESCAPE);
    // KeyDown just queues the key; the frame run here delivers it. The point lies outside the 400
    // x 500 dialog, so the mouse plays no part.
    PointAt(700, 590);
    EXPECT_EQ(owner.Count(GM_DIALOG_CANCEL), 1);
    EXPECT_EQ(owner.Count(GM_DIALOG_OK), 0);
    EXPECT_EQ(dialog.created, 0u);
    EXPECT_EQ(keyFocusWnd, nullptr);
    EXPECT_EQ(modalWnd, nullptr);
}

TEST_F(FileDialogTest, APreviewKeepsTheTextureSizeLimitInForce) {
    // The limit is global, and a preview that changes it for its own load has to put it back. The
    // file holds a single byte and is no valid picture, so this covers a preview that cannot be
    // loaded.
    Texture_SetMaxSize(256, 256);
    Open();
    dialog.OnSelect(IndexOf("A.tga"));
    EXPECT_EQ(gTextureMaxWidth, 256u);
    EXPECT_EQ(gTextureMaxHeight, 256u);
    EXPECT_EQ(std::string(dialog.ResultName()), start + "\\A.tga");
    // Failed EXPECTs do not leave the test, so the global limit is reset even then.
    Texture_ResetMaxSize();
}

TEST_F(FileDialogTest, AFileWhosePathDoesNotFitIsNotListed) {
    // The chosen path is folder + "\" + leaf and must fit the dialog's 256-byte paths.
    const size_t room = 255 - start.size() - 1; // the longest leaf that still fits
    // Keeps both names within what a file system takes as one name. It also stops a start folder
    // that is too long, where the unsigned subtraction would wrap to a huge value, before the
    // strings are built.
    ASSERT_LT(room, 250u);
    const std::string fits(room, 'f'), tooLong(room + 1, 'g');
    Touch(start + "/" + fits);
    Touch(start + "/" + tooLong);
    Open();
    EXPECT_GE(IndexOf(fits.c_str()), 0);
    EXPECT_EQ(IndexOf(tooLong.c_str()), -1);
    dialog.OnSelect(IndexOf(fits.c_str()));
    EXPECT_EQ(std::string(dialog.ResultName()), start + "\\" + fits);
}

TEST_F(FileDialogTest, OneWheelNotchScrollsSixRows) {
    for (int i = 0; i < 40; ++i)
        Touch(start + "/file" + std::to_string(100 + i) + ".txt");
    Open();
    // With the five entries from SetUp there are 45 rows. If they all fitted, the position would
    // stay at 0 and the wheel would prove nothing.
    ASSERT_GT(dialog.list.itemCount, dialog.list.visibleRows);
    SFrame f;
    // The pointer rests outside the dialog: the list takes the wheel without being hovered.
    f.x = 700;
    f.y = 590;
    f.wheelCounts = -120; // toward the user: down the list
    Frame(f);
    EXPECT_EQ(dialog.list.scrollBar.position, 6);
    EXPECT_EQ(dialog.list.firstVisible, 6);
}

TEST_F(FileDialogTest, TheListHitsRowsWhereItDrawsThem) {
    Open();
    CGuiListBox& list = dialog.list;
    // The space between the top of the client area and the first row, left over when whole rows
    // are centred.
    const int32_t gap = list.RowsTop() - (list.absRect.top + list.clientRect.top);
    ASSERT_GT(gap, 0) << "the rows need a centring gap for this test";
    // Just above the bottom of the third drawn row (a file: selecting it rescans nothing).
    const int32_t y = list.RowsTop() + 3 * list.itemHeight - 2;
    EXPECT_EQ(list.ItemAt(y), 2);
    list.OnMessage(GM_LBUTTONDOWN, 0, static_cast<uintptr_t>(y));
    EXPECT_EQ(list.selectedItem, 2);
    EXPECT_EQ(std::string(dialog.ResultName()), start + "\\A.tga");
    // A press below the last item deselects.
    ASSERT_GT(list.visibleRows, 6);
    list.OnMessage(GM_LBUTTONDOWN, 0,
                   static_cast<uintptr_t>(list.RowsTop() + 6 * list.itemHeight + 1));
    EXPECT_EQ(list.selectedItem, -1);
}

} // namespace
