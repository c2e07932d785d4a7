// The edit loop: one frame of keys, mouse drags, creation and selection. The editor's
// windows turn the window manager's state into the sample below each frame (only
// presses and releases that reached the root window, not a widget, count); the step
// itself reads nothing else, so it runs the same headless.
#pragma once

#include "core/vec3.h"

#include <cstdint>

// DirectInput scan codes of the editor's keys.
enum EEditorKey {
    EDKEY_1 = 2, // 1..9 and 0 are 2..11
    EDKEY_0 = 11,
    EDKEY_R = 19,
    EDKEY_I = 23,
    EDKEY_U = 22,
    EDKEY_LCTRL = 29,
    EDKEY_A = 30,
    EDKEY_S = 31,
    EDKEY_L = 38,
    EDKEY_LSHIFT = 42,
    EDKEY_C = 46,
    EDKEY_LALT = 56,
    EDKEY_SPACE = 57,
    EDKEY_F2 = 60,
    EDKEY_F3 = 61,
    EDKEY_F12 = 88,
    EDKEY_DELETE = 211,
};

struct SEditorInput {
    uint8_t keyPressed[256]; // went down this frame
    uint8_t keyDown[256];
    int leftPressed, leftReleased;   // at the root window
    int rightPressed, rightReleased; // at the root window
    int overWidget;                  // the pointer is over a window of the editor
    int textFocus;                   // a text field has the keyboard focus
    float wheel;                     // the root window's wheel step
    int pointerX, pointerY;          // this frame's pointer, client pixels
    int prevPointerX, prevPointerY;  // the previous frame's
};

// The cursor on the table from the two pointer positions, with this frame's camera.
void Editor_UpdateCursor(const SEditorInput& input);
// One edit step.
void Editor_Update(const SEditorInput& input);
// The scale drag's factor for a cursor movement of dy table units.
float Editor_ScaleFactor(float dy);
// A new object of the tool's kind at p with its starting values; null for MODIFY.
class CLevelObject;
CLevelObject* Editor_NewObject(int mode, const Vec3& p);
// F3: the level file read again; one Undo brings back the objects before it.
void Editor_ReloadLevel();
// F2: the level written to gEditorPath; a failure or a name that will not read back is
// shown.
void Editor_SaveToEditorPath();
