// Switching to a test play and back on the recording device: the render data follows the
// edited objects and is released whole, hole discs included.
#include "tests/gamescreen/scenetestdevice.h"

#include "editor/editor.h"
#include "graphics/shadowmesh.h"

#include <gtest/gtest.h>

namespace {

class PlayTestTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        OpenDevice(8);
        Load("lineex -2 0 2 0 0.3\nhole 0 2 0.5\nball 0 -2 0.3\n");
        Editor_RegisterObjects();
        editorState = EDITOR_STARTING;
        Editor_SetState(EDITOR_EDITING);
    }
    void TearDown() override {
        Editor_SetState(EDITOR_STARTING);
        gEditorObjects.Clear();
        scenetest::SceneTest::TearDown();
    }
};

TEST_F(PlayTestTest, TheTestPlayDrawsTheEditedLevel) {
    // Leaving the start for editing releases what a play built; the scene of the load is
    // replaced by the test play's own.
    Level_AddObject(new CHole(Vec3{2.0f, 2.0f, 0.0f}, 0.4f, 2.5f));
    Level_AddObject(new CCircle(Vec3{-2.0f, 2.0f, 0.0f}, 0.4f));
    Editor_SetState(EDITOR_PLAYTESTING);
    EXPECT_EQ(gEditorTableBuilt, 1);
    EXPECT_EQ(gWallMeshes.count, 6u); // four borders, the wall and the new pillar
    EXPECT_EQ(gHoleMeshes.count, 2u);
    EXPECT_EQ(gBoardMesh.vertices.count, 17u * 17u);
    EXPECT_EQ(gShadowMesh.built, 1);
    EXPECT_NE(gBoardTexture, nullptr);

    // The ball rolls during the play; back in the editor it stands at its start again.
    gBalls[0]->pos.x = 3.0f;
    Editor_SetState(EDITOR_EDITING);
    EXPECT_EQ(gBalls[0]->pos.x, 0.0f);
    EXPECT_EQ(gWallMeshes.count, 0u);
    EXPECT_EQ(gHoleMeshes.count, 0u);
    EXPECT_EQ(gBoardMesh.ready, 0);
    EXPECT_EQ(gShadowMesh.built, 0);
    EXPECT_NE(gBoardTexture, nullptr); // the level's textures stay for the edit view

    // A second play builds once more, no meshes stacked.
    Editor_SetState(EDITOR_PLAYTESTING);
    Editor_SetState(EDITOR_PLAYTESTING);
    EXPECT_EQ(gWallMeshes.count, 6u);
    EXPECT_EQ(gHoleMeshes.count, 2u);
}

} // namespace
