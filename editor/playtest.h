// Switching between editing and test-playing the edited level, and the render data the
// test play draws.
#pragma once

// EDITOR_EDITING or EDITOR_PLAYTESTING (editorstate.h). A change resets the world (the
// balls back to their start); entering a test play builds the render data from the
// objects as they are now, leaving it releases it again.
void Editor_SetState(int state);
// The scene's meshes of the edited level: walls, hole discs, springs' posts, board,
// frame and the ball-shadow fan, at the detail setting.
void Editor_BuildTableMesh();
// Everything Editor_BuildTableMesh built, the hole discs included.
void Editor_ReleaseRenderBuffers();
// The level's textures and background anew after a load (with a device only: a
// headless editor draws nothing).
void Editor_ReloadLevelTextures();
// Set while the render data of a test play exists.
extern int gEditorTableBuilt;
