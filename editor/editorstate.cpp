/*
 * Holds the editor's shared globals and the few calls that change several of them together. Mouse
 * capture and message display go through function pointers, so this code needs no window code;
 * while none is installed, capture calls do nothing and messages only reach the trace.
 */
#include "editor/editorstate.h"

#include "core/trace.h"

// Indexed by EEditorMode, so the order must follow the enum. A name has at most 15 characters,
// since the terminator takes the sixteenth.
const char kEditorModeNames[EDITOR_MODE_COUNT][EDITOR_MODE_NAME_LENGTH] = {
    "MODIFY",   "NEW LINE",   "NEW LINEEX", "NEW ARC",      "NEW ARCEX", "NEW CIRCLE",
    "NEW BALL", "NEW FINISH", "NEW MAGNET", "NEW MUSHROOM", "NEW HOLE"};

int editorState = EDITOR_STARTING;
int editorMode = EDITOR_MODIFY;
int captureMode = CAPTURE_NONE;
int gCameraDrag = CAMERA_DRAG_NONE;
float gEditorZoom = 13.0f;
Vec3 gEditorPan = {0.0f, 0.0f, 0.0f};
Vec3 gCursorRaw, gCursorPrev, gCursorSnapped;
Vec3 gDragAnchor;
CLevelObject* gNewObject = nullptr;
CLevelObject* gCurrentObject = nullptr;
CPtrArray<CLevelObject> gEditorObjects;
char gEditorPath[EDITOR_PATH_LENGTH] = "Levels/Edited Levels/editor.lev";
int gDebugOverlay = 0;
unsigned gEditorGeneration = 0;

namespace {

EditorCaptureCall gCaptureRoot = nullptr;
EditorCaptureCall gCaptureRelease = nullptr;
EditorMessageCall gMessageCall = nullptr;

} // namespace

void Editor_SetCaptureCalls(EditorCaptureCall captureRoot, EditorCaptureCall release) {
    gCaptureRoot = captureRoot;
    gCaptureRelease = release;
}

void Editor_CaptureMouse() {
    if (gCaptureRoot)
        gCaptureRoot();
}

void Editor_ReleaseMouse() {
    if (gCaptureRelease)
        gCaptureRelease();
}

void Editor_EndCapture() {
    captureMode = CAPTURE_NONE;
    Editor_ReleaseMouse();
}

void Editor_SetMessageCall(EditorMessageCall call) {
    gMessageCall = call;
}

void Editor_ShowMessage(const char* title, const char* text) {
    DebugTrace("%s: %s\n", title, text);
    if (gMessageCall)
        gMessageCall(title, text);
}

// Both pointers are cleared before the generation rises, so neither still refers to the old
// objects when holders notice the change.
void Editor_EndInteraction() {
    gNewObject = nullptr;
    gCurrentObject = nullptr;
    Editor_EndCapture();
    ++gEditorGeneration;
}
