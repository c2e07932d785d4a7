// The level editor game state: edits the running level's objects on a view of the table
// from above, test-plays the level in place and writes it as level text.
//
// The editor's windows (toolbar, cursor and snap settings, level and object data, the
// play button) are installed through the hooks below. Without them the editor runs on
// the input object alone: keys, the mouse on the table, F2 to save and F3 to reload.
#pragma once

#include "core/gamestate.h"

struct SEditorInput;
class CLevelObject;

struct SEditorWindowHooks {
    void (*create)();  // every window anew (Init)
    void (*destroy)(); // every window (Close), so that none stays live over the next state
    // The window manager's input step; fills the sample's GUI part (presses that reached
    // the root window, the pointer over a widget, a text field's focus, the wheel).
    void (*processInput)(SEditorInput* input);
    void (*refreshPanel)();             // the object data window follows gCurrentObject
    void (*showEditWindows)(int shown); // toolbar, cursor, level and object windows
    void (*draw)();                     // laid out and drawn over the frame
};
void Editor_SetWindowHooks(const SEditorWindowHooks& hooks);

// EDITOR_EDITING or EDITOR_PLAYTESTING (editorstate.h). A change resets the world (the
// balls back to their start); entering a test play builds the render data from the
// objects as they are now, leaving it releases it again. The editing windows show only
// while editing; the play button stays.
void Editor_SetState(int state);

// Where the editor's Exit fades to; no state (the end of the run) until the menus
// register theirs.
void Editor_SetExitState(CGameState* state);
CGameState* Editor_ExitState();
void Editor_Exit();
// What is installed, for the check that every seam is filled.
const SEditorWindowHooks& Editor_GetWindowHooks();

// The debug overlay's lines about one object (kind and fields) at (0, 200).
void Editor_DumpObject(CLevelObject* object);

class CLevelEditorState : public CGameState {
public:
    HRESULT Init() override;
    HRESULT Close() override;
    HRESULT Render() override;
};
extern CLevelEditorState gsLevelEditor;
