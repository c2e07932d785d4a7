// The editor's history: snapshot sequences, the bound, whole snapshots only, and what a
// restore does to the editor's pointers.
#include "editortestutil.h"

#include <gtest/gtest.h>

namespace {

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        editortest::LoadLevel("ball 0 0 0.3\nline 1 1 2 2\nhole 2 -2 0.4\n");
        Undo_Reset();
    }
    void TearDown() override { editortest::ResetEditor(); }

    // One edit: the ball moved one unit along x, then a snapshot.
    static void MoveBall() {
        CBall* ball = gBalls[0];
        ball->selected = 1;
        ball->Translate(Vec3{1.0f, 0.0f, 0.0f});
        ball->selected = 0;
        Undo_Push();
    }
};

// An object of a kind no copy knows.
class CStrangeObject : public CLevelObject {
public:
    int GetType() override { return 99; }
};

TEST_F(UndoTest, PushPushUndoPushDropsTheRedoTail) {
    MoveBall();
    MoveBall();
    ASSERT_EQ(gUndoStack.count, 3u);
    EXPECT_EQ(Editor_Undo(), 1);
    EXPECT_EQ(gBalls[0]->pos.x, 1.0f);
    MoveBall();
    EXPECT_EQ(gUndoStack.count, 3u);
    EXPECT_EQ(gUndoPos, 2);
    EXPECT_EQ(Editor_Redo(), 0);
    EXPECT_EQ(gBalls[0]->pos.x, 2.0f);
}

TEST_F(UndoTest, TenEditsElevenUndos) {
    for (int i = 0; i < 10; ++i)
        MoveBall();
    EXPECT_EQ(gUndoStack.count, 11u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Editor_Undo(), 1) << i;
    EXPECT_EQ(gUndoPos, 0);
    EXPECT_EQ(Editor_Undo(), 0);
    EXPECT_EQ(gBalls[0]->pos.x, 0.0f);
    EXPECT_EQ(gBalls[0]->start.x, 0.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Editor_Redo(), 1) << i;
    EXPECT_EQ(Editor_Redo(), 0);
    EXPECT_EQ(gBalls[0]->pos.x, 10.0f);
    // The editor list and the world lists hold the same objects in the snapshot's order.
    EXPECT_EQ(gEditorObjects.count, 7u);
    EXPECT_EQ(gWalls.count, 5u);
    EXPECT_EQ(gEditorObjects[0], gWalls[0]);
}

TEST_F(UndoTest, TheStackDropsItsOldestSnapshotWhenFull) {
    for (int i = 0; i < UNDO_MAX_SNAPSHOTS + 20; ++i)
        MoveBall();
    EXPECT_EQ(gUndoStack.count, static_cast<uint32_t>(UNDO_MAX_SNAPSHOTS));
    EXPECT_EQ(gUndoPos, UNDO_MAX_SNAPSHOTS - 1);
    int undos = 0;
    while (Editor_Undo())
        ++undos;
    EXPECT_EQ(undos, UNDO_MAX_SNAPSHOTS - 1);
    // The oldest kept snapshot is the level after 21 moves.
    EXPECT_EQ(gBalls[0]->pos.x, 21.0f);
}

TEST_F(UndoTest, ASnapshotIsPushedWholeOrNotAtAll) {
    MoveBall();
    CStrangeObject strange;
    gEditorObjects.Add(&strange);
    EXPECT_EQ(Undo_Push(), 0);
    EXPECT_EQ(gUndoStack.count, 2u);
    EXPECT_EQ(gUndoPos, 1);
    gEditorObjects.RemoveAt(static_cast<int>(gEditorObjects.count - 1));
    // The history is still whole: undo brings the ball back.
    EXPECT_EQ(Editor_Undo(), 1);
    EXPECT_EQ(gBalls[0]->pos.x, 0.0f);
}

TEST_F(UndoTest, ARestoreEndsTheCreationAndStartsANewGeneration) {
    MoveBall();
    CLevelObject* made = Level_AddObject(new CCircle(Vec3{0, 0, 0}, 0.0f));
    gNewObject = gCurrentObject = made;
    captureMode = CAPTURE_CREATE;
    static int releases;
    releases = 0;
    Editor_SetCaptureCalls(nullptr, [] { ++releases; });
    unsigned generation = gEditorGeneration;
    EXPECT_EQ(Editor_Undo(), 1);
    EXPECT_EQ(gNewObject, nullptr);
    EXPECT_EQ(gCurrentObject, nullptr);
    EXPECT_EQ(captureMode, 0);
    EXPECT_EQ(releases, 1); // the GUI lets go of the mouse, so buttons work again
    EXPECT_NE(gEditorGeneration, generation);
    EXPECT_EQ(gEditorObjects.count, 7u); // the half-made circle is gone
    Editor_SetCaptureCalls(nullptr, nullptr);
}

TEST_F(UndoTest, DeletingAndCancelling) {
    // Deleting the selection, then undoing it.
    gBalls[0]->selected = 1;
    gHoles[0]->selected = 1;
    Undo_Push(); // a selection made by a click, then DELETE
    Editor_DeleteSelected();
    EXPECT_EQ(gBalls.count, 0u);
    EXPECT_EQ(gHoles.count, 0u);
    EXPECT_EQ(gEditorObjects.count, 5u);
    Undo_Push();
    EXPECT_EQ(Editor_Undo(), 1);
    EXPECT_EQ(gBalls.count, 1u);
    EXPECT_EQ(gBalls[0]->selected, 1);
    EXPECT_EQ(gHoles[0]->selected, 0); // a hole comes back unselected

    // DELETE during a creation takes the half-made object away and pushes nothing.
    uint32_t snapshots = gUndoStack.count;
    gNewObject = gCurrentObject = Level_AddObject(new CFinish(Vec3{1, 1, 0}, 0.0f, 1));
    captureMode = CAPTURE_CREATE;
    Editor_CancelCreate();
    EXPECT_EQ(gFinishes.count, 0u);
    EXPECT_EQ(gNewObject, nullptr);
    EXPECT_EQ(captureMode, 0);
    EXPECT_EQ(gUndoStack.count, snapshots);
    Editor_DeleteObject(nullptr); // nothing
}

} // namespace
