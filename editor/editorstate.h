// The level editor's state: what is being edited, the tool, the drag in progress, the
// camera over the table and the cursor on it. Every value lives for the whole run; the
// editor state's Init sets the ones a session starts from.
#pragma once

#include "core/array.h"
#include "core/vec3.h"

class CLevelObject;

enum EEditorState { EDITOR_STARTING = 0, EDITOR_EDITING = 1, EDITOR_PLAYTESTING = 2 };

// The tools; EDITOR_MODIFY selects and reshapes, the others create one kind each.
enum EEditorMode {
    EDITOR_MODIFY = 0,
    EDITOR_NEW_LINE,
    EDITOR_NEW_LINEEX,
    EDITOR_NEW_ARC,
    EDITOR_NEW_ARCEX,
    EDITOR_NEW_CIRCLE,
    EDITOR_NEW_BALL,
    EDITOR_NEW_FINISH,
    EDITOR_NEW_MAGNET,
    EDITOR_NEW_MUSHROOM,
    EDITOR_NEW_HOLE,
    EDITOR_MODE_COUNT
};
#define EDITOR_MODE_NAME_LENGTH 16
extern const char kEditorModeNames[EDITOR_MODE_COUNT][EDITOR_MODE_NAME_LENGTH];

// The left-button drag.
enum ECaptureMode {
    CAPTURE_NONE = 0,
    CAPTURE_HANDLE = 1,
    CAPTURE_MOVE = 2,
    CAPTURE_SCALE = 3,
    CAPTURE_CREATE = 4
};
// The right-button drag.
enum ECameraDrag { CAMERA_DRAG_NONE = 0, CAMERA_DRAG_PAN = 1, CAMERA_DRAG_ZOOM = 2 };

#define EDITOR_PATH_LENGTH 64

extern int editorState;
extern int editorMode;
extern int captureMode;
extern int gCameraDrag;
extern float gEditorZoom; // camera height over the pan point, 3..24
extern Vec3 gEditorPan;   // the table point the camera looks at, x and y in -7..7
extern Vec3 gCursorRaw, gCursorPrev, gCursorSnapped;
extern Vec3 gDragAnchor;
extern CLevelObject* gNewObject;     // the object being created
extern CLevelObject* gCurrentObject; // the object whose properties are shown
extern CPtrArray<CLevelObject> gEditorObjects;
extern char gEditorPath[EDITOR_PATH_LENGTH];
extern int gDebugOverlay;
// Counts every replacement of the level's objects (undo, redo, load). Whatever holds an
// object pointer across frames (the property panel) compares it and lets go of the
// pointer when it changed: a new object may sit at a freed one's address.
extern unsigned gEditorGeneration;

// The GUI's mouse capture goes to the root window while a drag runs and is let go
// whenever captureMode (or the camera drag) returns to 0; the editor's windows install
// the two calls (the window manager's capture to the root and its release).
typedef void (*EditorCaptureCall)();
void Editor_SetCaptureCalls(EditorCaptureCall captureRoot, EditorCaptureCall release);
void Editor_CaptureMouse();
void Editor_ReleaseMouse();
// Ends the left-button drag: captureMode 0 and the capture released.
void Editor_EndCapture();
// How the editor tells the developer something (a failed save, texture names that will
// not read back): the editor's message box once its windows exist; the trace always.
typedef void (*EditorMessageCall)(const char* title, const char* text);
void Editor_SetMessageCall(EditorMessageCall call);
void Editor_ShowMessage(const char* title, const char* text);
// Ends any creation or drag in progress, because the objects are about to be replaced
// or are gone: no new or current object, no drag, and a new generation.
void Editor_EndInteraction();
