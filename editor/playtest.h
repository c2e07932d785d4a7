// The render data a test play of the edited level draws.
#pragma once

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
