// The edit loop and the editor camera, headless: input samples in, objects and view out.
#include "editortestutil.h"

#include "core/d3dapp.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

Vec3 P(float x, float y) {
    return Vec3{x, y, 0.0f};
}

class EditorControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool stackReady = false;
        if (!stackReady) {
            MatStack_Init(64);
            stackReady = true;
        }
        gScreenWidth = 800;
        gScreenHeight = 600;
        editortest::ResetEditor();
        editorMode = EDITOR_MODIFY;
        gCameraDrag = 0;
        gEditorZoom = 13.0f;
        gEditorPan = P(0, 0);
        gCursorRaw = gCursorPrev = gCursorSnapped = P(0, 0);
        input = SEditorInput{};
    }
    void TearDown() override { editortest::ResetEditor(); }

    // One frame with the cursor moved from `from` to `to` on the table.
    void Frame(Vec3 from, Vec3 to) {
        gCursorPrev = from;
        gCursorRaw = gCursorSnapped = to;
        Editor_SnapVec3(&gCursorSnapped);
        Editor_Update(input);
        input = SEditorInput{};
    }
    void Press(int key) { input.keyPressed[key] = 1; }

    SEditorInput input;
};

TEST_F(EditorControlsTest, ScreenToTableInvertsTheProjection) {
    struct Row {
        const char* name;
        Vec3 pan;
        float zoom;
        Vec3 point;
    } rows[] = {
        {"centre view", P(0, 0), 13.0f, P(2.0f, 1.5f)},
        {"panned", P(1.0f, -2.0f), 8.0f, P(-3.0f, 0.5f)},
        {"zoomed in", P(-4.0f, 4.0f), 3.0f, P(-4.5f, 4.25f)},
    };
    for (const Row& row : rows) {
        gEditorPan = row.pan;
        gEditorZoom = row.zoom;
        Editor_SetCamera(-1.0f);
        Editor_UpdateCamera();
        Vec3 screen;
        ProjectToScreen(&screen, row.point);
        Vec3 back = Editor_ScreenToTable(static_cast<int>(std::lround(screen.x)),
                                         static_cast<int>(std::lround(screen.y)));
        // Within the pixel the projection was rounded to.
        const float pixel = gPickRadius / 7.0f;
        EXPECT_NEAR(back.x, row.point.x, pixel) << row.name;
        EXPECT_NEAR(back.y, row.point.y, pixel) << row.name;
        EXPECT_EQ(back.z, 0.0f) << row.name;
        // The view mirrors x: the table's +x is on the screen's right, +y at the top.
        Vec3 right, up;
        ProjectToScreen(&right, P(row.pan.x + 1.0f, row.pan.y));
        ProjectToScreen(&up, P(row.pan.x, row.pan.y + 1.0f));
        EXPECT_GT(right.x, 400.0f) << row.name;
        EXPECT_LT(up.y, 300.0f) << row.name;
    }
    // The centre pixel is the pan point.
    Vec3 centre = Editor_ScreenToTable(400, 300);
    EXPECT_NEAR(centre.x, -4.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 4.0f, 1e-5f);
}

TEST_F(EditorControlsTest, PickRadiusIsSevenPixels) {
    Editor_SetCamera(-1.0f);
    Editor_UpdateCamera();
    // P11 = 600 / 800 x cot(0.45); the table is 2 / P11 x 13 wide at the view.
    const double p11 = 0.75 / std::tan(0.45);
    EXPECT_NEAR(gPickRadius, 2.0 / p11 * 13.0 * 7.0 / 800.0, 1e-5);
}

TEST_F(EditorControlsTest, ZoomAndPanStayInTheirRanges) {
    input.wheel = 100.0f;
    Frame(P(0, 0), P(0, 0));
    EXPECT_FLOAT_EQ(gEditorZoom, 15.0f);
    input.wheel = 1000.0f;
    Frame(P(0, 0), P(0, 0));
    EXPECT_FLOAT_EQ(gEditorZoom, 24.0f);
    // A right-button drag pans against the cursor's movement, up to 7.
    input.rightPressed = 1;
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gCameraDrag, CAMERA_DRAG_PAN);
    EXPECT_EQ(gCursorSnap, 0);
    Frame(P(0, 0), P(-3.0f, 0));
    EXPECT_FLOAT_EQ(gEditorPan.x, 3.0f);
    Frame(P(0, 0), P(-9.0f, 9.0f));
    EXPECT_FLOAT_EQ(gEditorPan.x, 7.0f);
    EXPECT_FLOAT_EQ(gEditorPan.y, -7.0f);
    input.rightReleased = 1;
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gCameraDrag, CAMERA_DRAG_NONE);
    // Ctrl with the right button zooms by twice the movement in y.
    input.keyDown[EDKEY_LCTRL] = 1;
    input.rightPressed = 1;
    Frame(P(0, 0), P(0, 0));
    Frame(P(0, 0), P(0, 2.0f));
    EXPECT_FLOAT_EQ(gEditorZoom, 20.0f);
    // A resets the view.
    Press(EDKEY_A);
    Frame(P(0, 0), P(0, 0));
    EXPECT_FLOAT_EQ(gEditorZoom, 13.0f);
    EXPECT_EQ(gEditorPan.x, 0.0f);
}

TEST_F(EditorControlsTest, ScaleFactor) {
    EXPECT_FLOAT_EQ(Editor_ScaleFactor(-4.0f), 0.1f);
    EXPECT_FLOAT_EQ(Editor_ScaleFactor(8.0f), 2.0f);
    EXPECT_FLOAT_EQ(Editor_ScaleFactor(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Editor_ScaleFactor(1.0f), 1.25f);
}

TEST_F(EditorControlsTest, ToolKeys) {
    struct Row {
        int key;
        int mode;
    } rows[] = {{EDKEY_1, EDITOR_NEW_BALL},       {EDKEY_1 + 1, EDITOR_NEW_LINE},
                {EDKEY_1 + 2, EDITOR_NEW_LINEEX}, {EDKEY_1 + 3, EDITOR_NEW_ARC},
                {EDKEY_1 + 4, EDITOR_NEW_ARCEX},  {EDKEY_1 + 5, EDITOR_NEW_CIRCLE},
                {EDKEY_1 + 6, EDITOR_NEW_HOLE},   {EDKEY_1 + 7, EDITOR_NEW_FINISH},
                {EDKEY_1 + 8, EDITOR_NEW_MAGNET}, {EDKEY_0, EDITOR_NEW_MUSHROOM},
                {EDKEY_SPACE, EDITOR_MODIFY}};
    for (const Row& row : rows) {
        Press(row.key);
        Frame(P(0, 0), P(0, 0));
        EXPECT_EQ(editorMode, row.mode) << kEditorModeNames[row.mode];
    }
    // No tool change during a drag; no key while a text field has the focus.
    captureMode = CAPTURE_MOVE;
    Press(EDKEY_1);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(editorMode, EDITOR_MODIFY);
    captureMode = CAPTURE_NONE;
    input.textFocus = 1;
    Press(EDKEY_1);
    Press(EDKEY_S);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(editorMode, EDITOR_MODIFY);
    EXPECT_EQ(snap, 1);
}

TEST_F(EditorControlsTest, PickingObjects) {
    editortest::LoadLevel("circle -1 0 0.5\ncircle 1 0 0.5\n");
    Editor_SetCamera(-1.0f);
    Editor_UpdateCamera();
    gPickRadius = 0.2f;
    // (0, 0) is 0.5 from both outlines: out of reach. (0, 0.45) is not nearer either.
    input.leftPressed = 1;
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gCurrentObject, nullptr);
    // Both outlines 0.1 away: the first of the list is picked.
    editortest::LoadLevel("circle -0.6 0 0.5\ncircle 0.6 0 0.5\n");
    gPickRadius = 0.2f;
    input.leftPressed = 1;
    Frame(P(0, 0), P(0, 0));
    ASSERT_NE(gCurrentObject, nullptr);
    EXPECT_EQ(gCurrentObject, gWalls[4]);
    EXPECT_EQ(gWalls[4]->showHandles, 1);
    // Exactly the pick radius away is not picked.
    gPickRadius = 0.1f;
    input.leftPressed = 1;
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gCurrentObject, nullptr);
    // Ctrl adds to the selection: two selected, no current object.
    gPickRadius = 0.2f;
    input.leftPressed = 1;
    Frame(P(0, 0), P(0.1f, 0));
    EXPECT_EQ(gCurrentObject, gWalls[5]);
    input.leftPressed = 1;
    input.keyDown[EDKEY_LCTRL] = 1;
    Frame(P(0, 0), P(-0.1f, 0));
    EXPECT_EQ(gCurrentObject, nullptr);
    EXPECT_EQ(gWalls[4]->selected + gWalls[5]->selected, 2);
}

TEST_F(EditorControlsTest, DragsEndWithASnapshot) {
    editortest::LoadLevel("ball 0 0 0.5\n");
    Undo_Reset();
    gBalls[0]->selected = 1;
    // Shift: move the selection with the cursor.
    input.leftPressed = 1;
    input.keyDown[EDKEY_LSHIFT] = 1;
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(captureMode, CAPTURE_MOVE);
    Frame(P(0, 0), P(1.0f, 0.5f));
    input.leftReleased = 1;
    Frame(P(1.0f, 0.5f), P(1.0f, 0.5f));
    EXPECT_EQ(captureMode, CAPTURE_NONE);
    EXPECT_EQ(gBalls[0]->start.x, 1.0f);
    EXPECT_EQ(gUndoStack.count, 2u);
    // Alt: scale about where the drag began.
    input.leftPressed = 1;
    input.keyDown[EDKEY_LALT] = 1;
    Frame(P(1, 0.5f), P(1, 0.5f));
    Frame(P(1, 0.5f), P(1, 0.5f + 2.0f)); // factor 1.5
    EXPECT_FLOAT_EQ(gBalls[0]->radius, 0.75f);
    input.leftReleased = 1;
    Frame(P(1, 2.5f), P(1, 2.5f));
    // A handle drag: the radius handle of the selected ball.
    gPickRadius = 0.2f;
    input.leftPressed = 1;
    Frame(P(1.75f, 0.5f), P(1.75f, 0.5f));
    EXPECT_EQ(captureMode, CAPTURE_HANDLE);
    Frame(P(1.75f, 0.5f), P(1.5f, 0.5f));
    EXPECT_FLOAT_EQ(gBalls[0]->radius, 0.5f);
    input.leftReleased = 1;
    Frame(P(1.5f, 0.5f), P(1.5f, 0.5f));
    EXPECT_EQ(gBalls[0]->activeHandle, nullptr);
    EXPECT_EQ(gUndoStack.count, 4u);
    // DELETE in MODIFY removes the selection and pushes a snapshot.
    Press(EDKEY_DELETE);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gBalls.count, 0u);
    Press(EDKEY_U);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gBalls.count, 1u);
}

TEST_F(EditorControlsTest, CreatingABallTakesTwoClicks) {
    editortest::LoadLevel("");
    Undo_Reset();
    Press(EDKEY_1);
    Frame(P(0, 0), P(0, 0));
    input.leftPressed = 1;
    Frame(P(1.1f, 1.9f), P(1.1f, 1.9f));
    ASSERT_EQ(gBalls.count, 1u);
    EXPECT_EQ(gNewObject, gBalls[0]);
    EXPECT_EQ(gCurrentObject, gBalls[0]);
    EXPECT_EQ(captureMode, CAPTURE_CREATE);
    Frame(P(1.1f, 1.9f), P(1.6f, 2.0f)); // the rubber band
    EXPECT_FLOAT_EQ(gBalls[0]->radius, 0.5f);
    input.leftPressed = 1;
    Frame(P(1.6f, 2.0f), P(1.6f, 2.0f));
    EXPECT_EQ(gNewObject, nullptr);
    EXPECT_EQ(captureMode, CAPTURE_NONE);
    EXPECT_FLOAT_EQ(gBalls[0]->start.x, 1.0f);
    EXPECT_FLOAT_EQ(gBalls[0]->mass, 3.0f);
    EXPECT_EQ(gUndoStack.count, 2u);
    // DELETE during a creation drops the half-made object without a snapshot.
    input.leftPressed = 1;
    Frame(P(-2, -2), P(-2, -2));
    ASSERT_EQ(gBalls.count, 2u);
    Press(EDKEY_DELETE);
    Frame(P(-2, -2), P(-2, -2));
    EXPECT_EQ(gBalls.count, 1u);
    EXPECT_EQ(gUndoStack.count, 2u);
    // New holes take the bowl factor every loaded hole has.
    std::unique_ptr<CLevelObject> hole(Editor_NewObject(EDITOR_NEW_HOLE, P(0, 0)));
    EXPECT_EQ(static_cast<CHole*>(hole.get())->bowlFactor, 2.5f);
}

TEST_F(EditorControlsTest, ReloadThenUndoBringsBackTheObjectsBefore) {
    testsupport::ScratchDir dir("editor_reload", testsupport::ScratchDir::kFixedName);
    std::ofstream(dir.File("editor.lev")) << "ball 1 1 0.3\nline 0 0 1 1\n";
    std::snprintf(gEditorPath, sizeof(gEditorPath), "scratch_editor_reload/editor.lev");
    editortest::LoadLevel("finish 2 2 1 1\nfinish -2 -2 1 1\n");
    Undo_Reset();
    Press(EDKEY_F3);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gFinishes.count, 0u);
    EXPECT_EQ(gBalls.count, 1u);
    EXPECT_EQ(gUndoStack.count, 2u);
    Press(EDKEY_U);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gFinishes.count, 2u);
    EXPECT_EQ(gBalls.count, 0u);
    // F2 writes the level where F3 reads it.
    Press(EDKEY_F2);
    Frame(P(0, 0), P(0, 0));
    Press(EDKEY_F3);
    Frame(P(0, 0), P(0, 0));
    EXPECT_EQ(gFinishes.count, 2u);
    std::snprintf(gEditorPath, sizeof(gEditorPath), "Levels/Edited Levels/editor.lev");
}

} // namespace
