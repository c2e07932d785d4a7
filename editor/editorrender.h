// One frame of the edit view: the table from above with the balls, every object's
// outline (white when hovered, red when selected, grey otherwise), the handles of the
// selected objects and the cross-hair at the snapped cursor.
#pragma once

struct SEditorInput;

#define EDITOR_CLEAR_COLOUR 0xFF004872u
#define EDITOR_OUTLINE_HOVERED 0xFFFFFFFFu
#define EDITOR_OUTLINE_SELECTED 0xFFFF0000u
#define EDITOR_OUTLINE 0xFF7F7F7Fu

// Draws the table view (the editor's windows are drawn over it by their own step). The
// cursor is updated from the input's pointer positions on the way, with this frame's
// camera; F12 held orbits the camera, L held draws in wireframe.
void Editor_RenderTable(const SEditorInput& input);
