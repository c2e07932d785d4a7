#include "editor/editorstate.h"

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

EditorCaptureRelease gCaptureRelease = nullptr;

} // namespace

void Editor_SetCaptureRelease(EditorCaptureRelease release) {
    gCaptureRelease = release;
}

void Editor_EndCapture() {
    captureMode = CAPTURE_NONE;
    if (gCaptureRelease)
        gCaptureRelease();
}

void Editor_EndInteraction() {
    gNewObject = nullptr;
    gCurrentObject = nullptr;
    Editor_EndCapture();
    ++gEditorGeneration;
}
