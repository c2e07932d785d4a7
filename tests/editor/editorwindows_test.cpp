// The editor's windows and property panels on the window manager without a device:
// clicks and typing go through the real input step, the edits land in the level.
#include "editortestutil.h"

#include "core/gamestate.h"
#include "editor/editorwindows.h"
#include "editor/objectpanels.h"
#include "graphics/matstack.h"
#include "tests/gui/guitestfixture.h"
#include "tests/support/testsupport.h"

#include <cmath>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;

// Fixture for tests that drive the editor as a user would: SetUp puts fresh windows over an empty
// level, and the helpers select an object, type into a field or click. Level, undo stack,
// selection, mode and capture are globals shared by the whole process, so what a test changes has
// to be put back in TearDown or by the test itself.
class EditorWindowsTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The fixture object is made anew for each test, so a static flag keeps the matrix stack
        // from being initialised a second time in one process.
        static bool stackReady = false;
        if (!stackReady) {
            MatStack_Init(64);
            stackReady = true;
        }
        // The fixed metrics come before the windows are made, so text measured from here on has
        // known widths although no font was loaded.
        guitest::GiveFixedMetrics(&gDebugFont);
        gFadeLevel = 1.0f;
        editortest::ResetEditor();
        editorState = EDITOR_EDITING;
        editorMode = EDITOR_MODIFY;
        // The editor gets its mouse capture through these two calls. With the window manager's
        // functions in place, a creation really takes the mouse for the root window, which the
        // test of an interrupted creation checks through captureWnd.
        Editor_SetCaptureCalls(WndMgr_SetCaptureRoot, WndMgr_ReleaseCapture);
        Editor_CreateWindows();
    }
    void TearDown() override {
        // The windows go first, while the window manager and the level objects that an open panel
        // points at still exist. ResetEditor clears the objects after that, and the base class
        // takes its own part down last.
        Editor_DestroyWindows();
        Editor_SetCaptureCalls(nullptr, nullptr);
        editortest::ResetEditor();
        guitest::ClearMetrics(&gDebugFont);
        editorState = EDITOR_STARTING;
        gFadeLevel = 1.0f;
        GuiTest::TearDown();
    }

    // One edit frame without mouse or keys: the current object follows the selection
    // and the panel follows the current object.
    void EditFrame() {
        // The update has to come first because it sets gCurrentObject from the selected flags.
        // With the two calls swapped, the panel would still be chosen by the object of the frame
        // before.
        Editor_Update(SEditorInput{});
        Editor_ShowObjectPanel(gEditorObjectWnd);
    }
    void Select(CLevelObject* object) {
        // Whatever was selected before must be dropped, since two selected objects give no panel
        // at all.
        Editor_DeselectAll();
        object->selected = 1;
        EditFrame();
    }
    // The field's text replaced by typing, as a user does: focus, all selected, characters.
    void TypeInto(CGuiWnd* field, const char* text) {
        // Taking the focus selects the whole text, so the first typed character replaces the old
        // value instead of being added to it.
        field->SetFocus(1);
        Type(text);
        PointAt(0, 0);
    }
    void Click(CGuiWnd* window) {
        // The midpoint comes from absRect, the rectangle in screen coordinates. Press and release
        // at one point go through the normal hit test, so a modal box or a captured mouse keeps
        // the click from the window, just as it would for a user.
        const int32_t x = (window->absRect.left + window->absRect.right) / 2;
        const int32_t y = (window->absRect.top + window->absRect.bottom) / 2;
        Press(x, y);
        Release(x, y);
    }
    // Fetched anew at each use, because a frame can replace the panel or leave the pointer null.
    CObjectPanel* Panel() { return gEditorObjectWnd->panel; }
};

// The rows fit a shift of 100 * (1 - fade)^2 pixels along the line from the screen centre (400,
// 300) to the centre of the rectangle. At fade 0.5 that is 25 pixels. In the diagonal row the
// centre (700, 700) lies (300, 400) away, a distance of 500, so 100 pixels split into (60, 80). A
// centred rectangle has no direction to move in and must come back unchanged, with no division by
// its zero distance.
TEST_F(EditorWindowsTest, ScaleRectSlidesAwayFromTheCentreDuringAFade) {
    struct Row {
        const char* name;
        float fade;
        SGuiRect rect, expected;
    } rows[] = {
        {"no fade", 1.0f, {50, 280, 150, 320}, {50, 280, 150, 320}},
        {"300 px left at half fade: 25 px further left",
         0.5f,
         {50, 280, 150, 320},
         {25, 280, 125, 320}},
        {"centred: stays put", 0.0f, {350, 250, 450, 350}, {350, 250, 450, 350}},
        {"3-4-5 diagonal, covered: 100 px along it",
         0.0f,
         {650, 650, 750, 750},
         {710, 730, 810, 830}},
    };
    for (const Row& row : rows) {
        // The last row leaves the global at 0, fully covered. TearDown sets it back to 1.
        gFadeLevel = row.fade;
        const SGuiRect r = Wnd_ScaleRect(row.rect);
        EXPECT_EQ(r.left, row.expected.left) << row.name;
        EXPECT_EQ(r.top, row.expected.top) << row.name;
        EXPECT_EQ(r.right, row.expected.right) << row.name;
        EXPECT_EQ(r.bottom, row.expected.bottom) << row.name;
    }
}

TEST_F(EditorWindowsTest, WindowsAreMadeAnewAndDestroyedWhole) {
    ASSERT_TRUE(gEditorToolbar && gEditorCursorWnd && gEditorLevelWnd && gEditorObjectWnd &&
                gEditorPlayButton);
    // The five are the windows checked above. The toolbar's buttons do not count here, as they are
    // not direct children of the root.
    EXPECT_EQ(rootWnd->children.count, 5u);
    EXPECT_STREQ(gEditorToolbar->text, "Toolbar");
    EXPECT_STREQ(gEditorLevelWnd->text, "Level data");
    EXPECT_STREQ(gEditorPlayButton->text, "Play >>");
    // Every text in the debug font, the buttons of the toolbar too.
    EXPECT_EQ(gEditorToolbar->font, &gDebugFont);
    EXPECT_EQ(gEditorToolbar->Button("Exit")->font, &gDebugFont);
    EXPECT_EQ(gEditorCursorWnd->snapStepEdit.font, &gDebugFont);

    // A second Init's creation replaces the windows instead of creating created ones.
    Editor_CreateWindows();
    // Still five: had the second call left the first set in place, the root would now hold ten.
    EXPECT_EQ(rootWnd->children.count, 5u);
    EXPECT_TRUE(gEditorToolbar->Button("Modify")->checked);

    Editor_ShowEditWindows(0);
    EXPECT_FALSE(gEditorToolbar->shown);
    EXPECT_FALSE(gEditorObjectWnd->shown);
    // The play button stays visible when the edit windows are hidden, since it is also the way
    // back from the test play.
    EXPECT_TRUE(gEditorPlayButton->shown);

    // After Close nothing of the editor is left over the next state.
    Editor_DestroyWindows();
    EXPECT_EQ(rootWnd->children.count, 0u);
    // The pointer is reset as well, so later code can test it for null instead of reaching a
    // destroyed window.
    EXPECT_EQ(gEditorPlayButton, nullptr);
}

// Tops advance by 20 pixels, with 10 more after Save, Spring and Redo, which close their groups.
// Load is at 0, Save at 20, Modify at 50, Spring at 250, Undo at 280 and Help at 330. The labels
// are in the order of the buttons array, and the list needs an entry for each of its
// EDITOR_TOOLBAR_BUTTONS elements.
TEST_F(EditorWindowsTest, ToolbarButtonsStackInGroupsAndTheToolsAreOneRadioGroup) {
    const char* labels[] = {"Load",   "Save",  "Modify", "Ball", "Line",   "LineEx",
                            "Arc",    "ArcEx", "Circle", "Hole", "Finish", "Magnet",
                            "Spring", "Undo",  "Redo",   "Help", "Exit"};
    int32_t y = 0;
    for (int i = 0; i < EDITOR_TOOLBAR_BUTTONS; ++i) {
        CGuiButton& button = gEditorToolbar->buttons[i];
        EXPECT_STREQ(button.text, labels[i]);
        EXPECT_EQ(button.rect.top, y) << labels[i];
        y += 20 + (i == 1 || i == 12 || i == 14 ? 10 : 0);
    }
    Click(gEditorToolbar->Button("Magnet"));
    EXPECT_EQ(editorMode, EDITOR_NEW_MAGNET);
    EXPECT_TRUE(gEditorToolbar->Button("Magnet")->checked);
    EXPECT_FALSE(gEditorToolbar->Button("Modify")->checked);
    Click(gEditorToolbar->Button("Ball"));
    EXPECT_EQ(editorMode, EDITOR_NEW_BALL);
    // Choosing Ball has to release Magnet, or two tools would look active while editorMode holds
    // one.
    EXPECT_FALSE(gEditorToolbar->Button("Magnet")->checked);
}

TEST_F(EditorWindowsTest, GridFieldsClampAndStoreTheSnapSteps) {
    // A step of 0 would leave no grid to round to, so the field's lower limit of 0.01 is stored.
    TypeInto(&gEditorCursorWnd->snapStepEdit, "0");
    EXPECT_FLOAT_EQ(gSnapStep, 0.01f);
    // The text passes through "0" on its way to "0.5". The clamped 0.01 of that moment must not be
    // written back into the field, or the remaining characters would be added to the wrong number.
    TypeInto(&gEditorCursorWnd->snapStepEdit, "0.5");
    EXPECT_FLOAT_EQ(gSnapStep, 0.5f);
    // The angle field takes degrees and the global holds radians: 100 is cut to 90 and stored as
    // pi / 2, and 15 below becomes pi / 12.
    TypeInto(&gEditorCursorWnd->angleStepEdit, "100");
    EXPECT_NEAR(gSnapAngleStep, kPi / 2.0f, 1e-6f);
    TypeInto(&gEditorCursorWnd->angleStepEdit, "15");
    EXPECT_NEAR(gSnapAngleStep, kPi / 12.0f, 1e-6f);
    // The Snap toggle and snap agree both ways.
    snap = 1;
    Click(&gEditorCursorWnd->snapButton);
    EXPECT_EQ(snap, 0);
}

TEST_F(EditorWindowsTest, HelpOpensAModalBoxThatEitherButtonCloses) {
    // Two rounds, one for each button. The second round also shows that the box can be created
    // again after it was destroyed.
    for (const char* which : {"Ok", "Cancel"}) {
        Click(gEditorToolbar->Button("Help"));
        ASSERT_TRUE(gEditorMessageBox.created) << which;
        EXPECT_EQ(modalWnd, &gEditorMessageBox);
        EXPECT_STREQ(gEditorMessageBox.text, "Help");
        EXPECT_STREQ(gEditorMessageBox.textLabel.message, kEditorHelpText);
        // Sized to its text: the text's widest line fits inside.
        SIZE size;
        gDebugFont.MeasureText(kEditorHelpText, &size);
        EXPECT_GE(gEditorMessageBox.ClientWidth(), size.cx);
        // While it is open the toolbar is out of reach.
        Click(gEditorToolbar->Button("Arc"));
        EXPECT_EQ(editorMode, EDITOR_MODIFY);
        Click(std::strcmp(which, "Ok") == 0 ? &gEditorMessageBox.okButton
                                            : &gEditorMessageBox.cancelButton);
        EXPECT_FALSE(gEditorMessageBox.created) << which;
        EXPECT_EQ(modalWnd, nullptr) << which;
    }
}

TEST_F(EditorWindowsTest, ArcDuringACreationDeletesTheNewObjectAndLetsGoOfTheMouse) {
    editortest::LoadLevel("ball 0 0 0.3\n");
    editorMode = EDITOR_NEW_LINE;
    SEditorInput press = {};
    press.leftPressed = 1;
    // Selected beforehand, so that the check for a cleared selection further down has something to
    // clear.
    gBalls[0]->selected = 1;
    Editor_Update(press); // the line's first point
    ASSERT_NE(gNewObject, nullptr);
    ASSERT_EQ(captureMode, CAPTURE_CREATE);
    EXPECT_EQ(captureWnd, rootWnd);
    // The unfinished line is already among the walls: four border walls and the line make 5, and
    // deleting it must bring the count to 4.
    const uint32_t walls = gWalls.count;

    // The root holds the mouse during the creation: the command comes as the button sends it.
    gEditorToolbar->SendMessage(GM_COMMAND,
                                reinterpret_cast<uintptr_t>(gEditorToolbar->Button("Arc")), 0);
    EXPECT_EQ(gNewObject, nullptr);
    EXPECT_EQ(gWalls.count, walls - 1);
    EXPECT_EQ(editorMode, EDITOR_NEW_ARC);
    EXPECT_EQ(gBalls[0]->selected, 0);
    EXPECT_EQ(captureMode, CAPTURE_NONE);
    EXPECT_EQ(captureWnd, nullptr); // the buttons can be clicked again
}

TEST_F(EditorWindowsTest, ALoadPathThatDoesNotExistChangesNothing) {
    editortest::LoadLevel("ball 0 0 0.3\nline 1 1 2 2\n");
    Undo_Reset();
    gBalls[0]->selected = 1;
    // The ball moves between the two snapshots, so x is 1 in the current state and 0 in the first.
    // A reload or a stray undo would show as 0 below.
    gBalls[0]->Translate(Vec3{1.0f, 0.0f, 0.0f});
    Undo_Push();
    char pathBefore[EDITOR_PATH_LENGTH];
    std::strcpy(pathBefore, gEditorPath);
    CGuiFileDialog& dialog = gEditorLevelWnd->loadDialog;
    const char* missing[] = {"Levels\\Edited Levels\\not there.lev",
                             // longer than the editor's path holds
                             "Levels\\Edited Levels\\a name much too long for the path of the "
                             "editor.lev"};
    for (const char* path : missing) {
        // The dialog's result is filled in directly and its OK message sent by hand, so no file
        // list has to be shown or clicked.
        std::snprintf(dialog.result, sizeof(dialog.result), "%s", path);
        EXPECT_EQ(
            gEditorLevelWnd->SendMessage(GM_DIALOG_OK, reinterpret_cast<uintptr_t>(&dialog), 0), 1);
        // The path too long for the editor must be refused whole. A shortened copy would leave
        // gEditorPath naming a different file.
        EXPECT_STREQ(gEditorPath, pathBefore) << path;
        EXPECT_EQ(gUndoStack.count, 2u) << path;
        EXPECT_EQ(gUndoPos, 1) << path;
        ASSERT_EQ(gBalls.count, 1u) << path;
        EXPECT_EQ(gBalls[0]->pos.x, 1.0f) << path;
    }
}

// Each row selects an object, types into one field of its panel and reads the value back from the
// object itself. The user's walls follow the borders in the order of the text, so the line is
// gWalls[4] and the circle gWalls[8]. The ball rows share one object, so a later row starts from
// what the earlier ones typed.
TEST_F(EditorWindowsTest, EachPanelWritesItsFieldIntoTheObject) {
    editortest::LoadLevel("line -1 -1 1 1\n"
                          "lineex -2 0 2 0 0.5\n"
                          "arc 0 0 2 0 45\n"
                          "arcex 1 1 2 10 20 0.3\n"
                          "circle 3 3 1\n"
                          "finish 0 -3 0.6 1\n"
                          "ball 0 2 0.3\n"
                          "mushroom -3 3 0.5 1\n"
                          "magnet 2 -2 1\n"
                          "hole -3 -3 0.4\n");
    const uint32_t borders = 4; // the loader's border walls come first
    struct Row {
        const char* name;
        CLevelObject* object;
        const char* title;
        int field; // index among the panel's fields, in creation order
        const char* typed;
        // Reads the edited value from the object, not from the panel's text. The lambdas capture
        // nothing, which is what lets them convert to this plain function pointer.
        float (*read)(CLevelObject*);
        // Worked values: an arc from 90 to 45 degrees runs on through 360, so its span is 45 - 90
        // + 360 = 315 degrees, or 7 pi / 4. A ball of radius 0.5 and density 1 weighs 0.5 * 1 * 3
        // + 1.5 = 3.
        float expected;
    } rows[] = {
        {"line Pos1 x clamped to the board", gWalls[borders + 0], "< Line >", 0, "11",
         [](CLevelObject* o) { return static_cast<CLine*>(o)->pos1.x; }, 10.0f},
        {"lineex width clamped", gWalls[borders + 1], "< LineEx >", 4, "0",
         [](CLevelObject* o) { return static_cast<CLineEx*>(o)->width; }, 0.05f},
        {"arc Angle1 90 with Angle2 45: span 315 degrees", gWalls[borders + 2], "< Arc >", 3, "90",
         [](CLevelObject* o) { return static_cast<CArc*>(o)->span; }, 7.0f * kPi / 4.0f},
        {"arcex width", gWalls[borders + 3], "< ArcEx >", 5, "1.5",
         [](CLevelObject* o) { return static_cast<CArcEx*>(o)->width; }, 1.5f},
        {"circle radius", gWalls[borders + 4], "< Circle >", 2, "2.5",
         [](CLevelObject* o) { return static_cast<CCircle*>(o)->radius; }, 2.5f},
        {"finish balls clamped to 8", gFinishes[0], "< Finish >", 3, "12",
         [](CLevelObject* o) {
             return static_cast<float>(static_cast<CFinish*>(o)->ballsRequired);
         },
         8.0f},
        {"ball radius 20 stores 1.0", gBalls[0], "< Ball >", 2, "20",
         [](CLevelObject* o) { return static_cast<CBall*>(o)->radius; }, 1.0f},
        {"ball radius sets the mass as loading does", gBalls[0], "< Ball >", 2, "0.5",
         [](CLevelObject* o) { return static_cast<CBall*>(o)->mass; }, 0.5f * 1.0f * 3.0f + 1.5f},
        {"ball x moves its start", gBalls[0], "< Ball >", 0, "1.5",
         [](CLevelObject* o) { return static_cast<CBall*>(o)->start.x; }, 1.5f},
        {"spring y", gMushrooms[0], "< Spring >", 1, "-1",
         [](CLevelObject* o) { return static_cast<CMushroom*>(o)->center.y; }, -1.0f},
        {"magnet strength clamped", gMagnets[0], "< Magnet >", 2, "-5",
         [](CLevelObject* o) { return static_cast<CMagnet*>(o)->strength; }, -3.0f},
        {"hole radius moves the bowl", gHoles[0], "< Hole >", 2, "0.8",
         [](CLevelObject* o) {
             CHole* h = static_cast<CHole*>(o);
             // The ratio shows that the bowl grows with the hole: a radius of 0.8 needs a bowl
             // radius of 2.0. A bowl left at its old size would give a smaller ratio.
             return h->bowlRadius / h->radius;
         },
         2.5f},
    };
    for (const Row& row : rows) {
        Select(row.object);
        ASSERT_NE(Panel(), nullptr) << row.name;
        EXPECT_STREQ(gEditorObjectWnd->text, row.title) << row.name;
        // The panel's children: labels and fields; the fields are its edit fields.
        std::vector<CGuiWnd*> fields;
        // The cast skips the labels. Children are kept in creation order, so the row's index
        // counts the edit fields alone.
        for (CGuiWnd* child : Panel()->children)
            if (dynamic_cast<CGuiEdit*>(child))
                fields.push_back(child);
        ASSERT_LT(static_cast<size_t>(row.field), fields.size()) << row.name;
        // Compared with "greater than" afterwards, because a text of several characters can leave
        // several snapshots.
        const uint32_t snapshots = gUndoStack.count;
        TypeInto(fields[static_cast<size_t>(row.field)], row.typed);
        EXPECT_NEAR(row.read(row.object), row.expected, 1e-5f) << row.name;
        EXPECT_GT(gUndoStack.count, snapshots) << row.name;
        // The window must have a height for the panel it now holds; an empty rectangle would hide
        // the fields.
        EXPECT_GT(gEditorObjectWnd->rect.bottom, gEditorObjectWnd->rect.top) << row.name;
    }
}

// The loaded arc starts at 0 and ends at 45 degrees. Typing 90 into the first angle keeps the end
// and makes the span 315. Typing 0 into the second keeps the start at 90 and gives 0 - 90 + 360 =
// 270 degrees, not a negative span.
TEST_F(EditorWindowsTest, ArcAngles90And0GiveASpanOf270Degrees) {
    editortest::LoadLevel("arc 0 0 2 0 45\n");
    Select(gWalls[4]);
    CPanelArc* panel = dynamic_cast<CPanelArc*>(Panel());
    ASSERT_NE(panel, nullptr);
    TypeInto(&panel->angle1, "90");
    TypeInto(&panel->angle2, "0");
    CArc* arc = static_cast<CArc*>(gWalls[4]);
    EXPECT_NEAR(arc->span, 3.0f * kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(arc->startAngle, kPi / 2.0f, 1e-6f);
}

TEST_F(EditorWindowsTest, AWindHasNoPanelAndTwoSelectedObjectsNone) {
    editortest::LoadLevel("wind 0 0 0 3\nball 2 2 0.3\nball -2 2 0.3\n");
    // A ball comes first so that a panel is open. The wind then has to remove it, not merely fail
    // to make one.
    Select(gBalls[0]);
    ASSERT_NE(Panel(), nullptr);
    Select(gWinds[0]);
    // The wind does become the current object. It is the panel that is missing, and the title
    // falls back to its general text.
    EXPECT_EQ(gCurrentObject, gWinds[0]);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_STREQ(gEditorObjectWnd->text, "Object Data");
    Select(gBalls[0]);
    gBalls[1]->selected = 1; // as Ctrl+click adds it
    EditFrame();
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(EditorWindowsTest, UndoRestoresAFieldAndThePanelIsBuiltForTheCopy) {
    editortest::LoadLevel("ball 0 2 0.3\n");
    // Takes the first snapshot, with the radius still 0.3. The single character typed below adds
    // the second, so one undo is enough to get back.
    Undo_Reset();
    Select(gBalls[0]);
    CPanelBall* panel = dynamic_cast<CPanelBall*>(Panel());
    ASSERT_NE(panel, nullptr);
    // One keystroke, one snapshot: every change of a field is an edit of its own.
    TypeInto(&panel->value, "1");
    ASSERT_FLOAT_EQ(gBalls[0]->radius, 1.0f);

    // With the panel open: the objects are replaced by copies, which may sit where the
    // freed ones were. The panel must not write into the freed ball (ASan watches).
    ASSERT_EQ(Editor_Undo(), 1);
    EXPECT_FLOAT_EQ(gBalls[0]->radius, 0.3f);
    // gBalls[0] is now the copy, a different object from the one selected before, so it is
    // selected here for the new panel.
    gBalls[0]->selected = 1;
    EditFrame();
    ASSERT_EQ(gCurrentObject, gBalls[0]);
    ASSERT_NE(Panel(), nullptr);
    // A pointer comparison cannot tell a copy from the freed object when both had the same
    // address. The generation number can, and it must match before the panel's object may be used.
    EXPECT_EQ(gEditorObjectWnd->panelGeneration, gEditorGeneration);
    // The earlier panel pointer must not be used after the undo, so the panel is fetched again.
    // Its text comes from the restored ball, 0.3 shown with three decimals.
    CPanelBall* rebuilt = dynamic_cast<CPanelBall*>(Panel());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_STREQ(rebuilt->value.text, "0.300");
    TypeInto(&rebuilt->value, "0.4");
    EXPECT_FLOAT_EQ(gBalls[0]->radius, 0.4f);
}

TEST_F(EditorWindowsTest, PanelFieldsFollowADrag) {
    editortest::LoadLevel("circle 0 0 1\n");
    Select(gWalls[4]);
    CPanelCircle* panel = dynamic_cast<CPanelCircle*>(Panel());
    ASSERT_NE(panel, nullptr);
    // Sets up the state of a drag without mouse input: the mode says that an object is being moved
    // and the centre is changed directly. The fields then have to be refreshed although the panel
    // and its object stay the same.
    captureMode = CAPTURE_MOVE;
    static_cast<CCircle*>(gWalls[4])->center.x = 2.0f;
    Editor_ShowObjectPanel(gEditorObjectWnd);
    EXPECT_STREQ(panel->pos.x.text, "2.000");
    captureMode = CAPTURE_NONE;
}

TEST_F(EditorWindowsTest, ALoadedLevelReplacesTheObjectsWithAFreshHistory) {
    // The fixed name gives a folder known in advance, so the relative path for the dialog can be
    // written out below.
    testsupport::ScratchDir dir("editor_load", testsupport::ScratchDir::kFixedName);
    const std::string text = "ball 2 2 0.4\nball -2 2 0.4\nfinish 0 0 1 2\n";
    testsupport::WriteFileBytes(dir.File("two.lev"),
                                std::vector<uint8_t>(text.begin(), text.end()));
    editortest::LoadLevel("ball 0 0 0.3\n");
    Undo_Reset();
    // A ball is selected and its panel open on purpose: the load takes away the object that the
    // panel is showing.
    Select(gBalls[0]);
    ASSERT_NE(Panel(), nullptr);
    // ResetEditor does not touch gEditorPath, so the test keeps the old path and puts it back at
    // the end.
    char previous[EDITOR_PATH_LENGTH];
    std::strcpy(previous, gEditorPath);
    CGuiFileDialog& dialog = gEditorLevelWnd->loadDialog;
    std::snprintf(dialog.result, sizeof(dialog.result), "%s", "scratch_editor_load/two.lev");
    gEditorLevelWnd->SendMessage(GM_DIALOG_OK, reinterpret_cast<uintptr_t>(&dialog), 0);
    EXPECT_STREQ(gEditorPath, "scratch_editor_load/two.lev");
    EXPECT_EQ(gBalls.count, 2u);
    EXPECT_EQ(gFinishes.count, 1u);
    // Two snapshots: the objects before the load (one Undo brings them back) and after.
    EXPECT_EQ(gUndoStack.count, 2u);
    // The position points at the second snapshot, the loaded level, so an undo has the old objects
    // to step back to.
    EXPECT_EQ(gUndoPos, 1);
    EXPECT_EQ(captureWnd, nullptr);
    // The panel follows in the next edit frame, once the update has found that nothing is
    // selected.
    EditFrame();
    EXPECT_EQ(Panel(), nullptr); // the selected ball is gone, and its panel with it
    std::strcpy(gEditorPath, previous);
}

TEST_F(EditorWindowsTest, AFailedSaveShowsTheMessageBox) {
    testsupport::ScratchDir dir("editor_save", testsupport::ScratchDir::kFixedName);
    testsupport::WriteFileBytes(dir.File("blocked"), {1}); // a file where the folder goes
    editortest::LoadLevel("ball 1 1 0.3\n");
    // Connects the editor's messages to the message box. Without this call the failed save would
    // have no window to check.
    Editor_SetMessageCall(Editor_ShowMessageBox);
    char previous[EDITOR_PATH_LENGTH];
    std::strcpy(previous, gEditorPath);
    std::strcpy(gEditorPath, "scratch_editor_save/blocked/editor.lev");
    Click(gEditorToolbar->Button("Save"));
    // Path and message call are put back before the ASSERT below, which leaves the test at once
    // when it fails.
    std::strcpy(gEditorPath, previous);
    Editor_SetMessageCall(nullptr);
    ASSERT_TRUE(gEditorMessageBox.created);
    EXPECT_STREQ(gEditorMessageBox.text, "Not saved");
    EXPECT_NE(std::strstr(gEditorMessageBox.textLabel.message, "could not be written"), nullptr);
    // Closing the box also ends its modal state, which would otherwise block the clicks of
    // whatever follows.
    Click(&gEditorMessageBox.okButton);
    EXPECT_FALSE(gEditorMessageBox.created);
}

TEST_F(EditorWindowsTest, ThePlayButtonSwitchesBetweenEditingAndTheTestPlay) {
    editortest::LoadLevel("ball 0 2 0.3\n");
    Click(gEditorPlayButton);
    EXPECT_EQ(editorState, EDITOR_PLAYTESTING);
    // The caption names the place the next click leads to, not the state the editor is in.
    EXPECT_STREQ(gEditorPlayButton->text, "<< Editor ");
    Click(gEditorPlayButton);
    EXPECT_EQ(editorState, EDITOR_EDITING);
    EXPECT_STREQ(gEditorPlayButton->text, "Play >>");
}

} // namespace
