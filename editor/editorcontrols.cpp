/*
 * Turns one frame's input sample into edits of the level, selection and view. Editor_UpdateCursor
 * fills the cursor positions that Editor_Update works from. captureMode carries a left-button drag
 * or a creation from frame to frame and gCameraDrag does the same for the right button, so a press
 * only starts an action and later frames carry it on. A finished drag or creation goes into the
 * undo history as one step.
 */
#include "editor/editorcontrols.h"

#include "core/helpers.h"
#include "core/trace.h"
#include "editor/editorcamera.h"
#include "editor/editorobjects.h"
#include "editor/editorstate.h"
#include "editor/levelwriter.h"
#include "editor/playtest.h"
#include "editor/undo.h"
#include "world/editorsnap.h"
#include "world/level.h"

namespace {

// Modifiers matter only at the press that starts an action; a running drag no longer looks at
// them, so Shift may be released during a move.
struct SModifiers {
    int shift, ctrl, alt;
};

// The tool keys: 1 ball, 2 line, 3 lineex, 4 arc, 5 arcex, 6 circle, 7 hole, 8 finish,
// 9 magnet, 0 spring.
const int kToolKeys[10] = {
    EDITOR_NEW_BALL,   EDITOR_NEW_LINE, EDITOR_NEW_LINEEX, EDITOR_NEW_ARC,    EDITOR_NEW_ARCEX,
    EDITOR_NEW_CIRCLE, EDITOR_NEW_HOLE, EDITOR_NEW_FINISH, EDITOR_NEW_MAGNET, EDITOR_NEW_MUSHROOM};

// Space passes deselect = 0 and keeps the selection, while the number keys clear it before drawing
// something new.
void SelectTool(int mode, int deselect) {
    if (editorMode != mode)
        DebugTrace("editor: tool %s\n", kEditorModeNames[mode]);
    editorMode = mode;
    if (deselect)
        Editor_DeselectAll();
}

void ToolKeys(const SEditorInput& input) {
    // An unfinished object also counts, since its creation holds CAPTURE_CREATE between clicks.
    if (captureMode != CAPTURE_NONE)
        return; // no tool change during a drag
    if (input.keyPressed[EDKEY_SPACE])
        SelectTool(EDITOR_MODIFY, 0);
    for (int key = EDKEY_1; key <= EDKEY_0; ++key)
        if (input.keyPressed[key])
            SelectTool(kToolKeys[key - EDKEY_1], 1);
}

void DeleteKey() {
    if (editorMode == EDITOR_MODIFY) {
        Editor_DeleteSelected();
        Undo_Push();
    } else if (gNewObject) {
        Editor_CancelCreate();
    }
}

void Keys(const SEditorInput& input) {
    // Typing into a text field must not trigger shortcuts; mouse actions are handled elsewhere and
    // carry on.
    if (input.textFocus)
        return;
    const uint8_t* pressed = input.keyPressed;
    if (pressed[EDKEY_I])
        gDebugOverlay = !gDebugOverlay;
    if (pressed[EDKEY_U])
        Editor_Undo();
    if (pressed[EDKEY_R])
        Editor_Redo();
    if (pressed[EDKEY_S])
        snap = !snap;
    if (pressed[EDKEY_A]) {
        Vec3_Set(&gEditorPan, 0.0f, 0.0f, 0.0f);
        gEditorZoom = EDITOR_ZOOM_START;
    }
    if (pressed[EDKEY_C])
        Editor_DeselectAll();
    if (pressed[EDKEY_F3])
        Editor_ReloadLevel();
    if (pressed[EDKEY_F2])
        Editor_SaveToEditorPath();
    if (pressed[EDKEY_DELETE])
        DeleteKey();
    ToolKeys(input);
}

void Camera(const SEditorInput& input, const Vec3& delta) {
    // The results may leave their ranges here; Editor_ClampView brings them back at the end of the
    // step.
    gEditorZoom += input.wheel * 0.02f;
    if (gCameraDrag == CAMERA_DRAG_ZOOM)
        gEditorZoom -= 2.0f * delta.y;
    else if (gCameraDrag == CAMERA_DRAG_PAN)
        Vec3_Diff(&gEditorPan, &gEditorPan, &delta);
    if (gCameraDrag != CAMERA_DRAG_NONE && input.rightReleased) {
        gCameraDrag = CAMERA_DRAG_NONE;
        Editor_ReleaseMouse();
    }
}

// Pushing only on release makes the whole drag a single undo step, however many frames it took.
void EndDrag() {
    Editor_EndCapture();
    Undo_Push();
}

// Runs before Create and Modify, so a drag begun by a press first moves anything in the next
// frame, and the movement of the release frame is applied before the drag ends.
void LeftDrags(const SEditorInput& input, const Vec3& delta) {
    switch (captureMode) {
    case CAPTURE_HANDLE:
        // Handles receive the cursor's absolute position, whereas move and scale add up the
        // per-frame delta.
        for (CLevelObject* object : gEditorObjects)
            object->DragHandle(gCursorRaw);
        if (input.leftReleased) {
            // The handles are let go only after the final position has reached them.
            for (CLevelObject* object : gEditorObjects) {
                if (object->activeHandle)
                    object->activeHandle->selected = 0;
                object->activeHandle = nullptr;
            }
            EndDrag();
        }
        break;
    case CAPTURE_MOVE:
        for (CLevelObject* object : gEditorObjects)
            object->Translate(delta);
        if (input.leftReleased)
            EndDrag();
        break;
    case CAPTURE_SCALE: {
        // The factor covers this frame alone, so frames multiply: two movements of 0.4 give 1.1 *
        // 1.1 = 1.21 about the fixed anchor.
        const float factor = Editor_ScaleFactor(delta.y);
        for (CLevelObject* object : gEditorObjects)
            object->Scale(gDragAnchor, factor);
        if (input.leftReleased)
            EndDrag();
        break;
    }
    default:
        break;
    }
}

// The first click makes the object and places its first point at once. Between clicks
// EditorPlace(..., 0) previews it, each further click passes 1, and a return of 0 means that
// nothing is left to place.
void Create(const SEditorInput& input) {
    if (gNewObject)
        gNewObject->EditorPlace(gCursorRaw, 0); // the rubber band
    if (!input.leftPressed)
        return;
    captureMode = CAPTURE_CREATE;
    Editor_CaptureMouse();
    if (!gNewObject) {
        CLevelObject* object = Level_AddObject(Editor_NewObject(editorMode, gCursorSnapped));
        // No object was made for this mode, so the capture taken just above must be given back.
        if (!object) {
            Editor_EndCapture();
            return;
        }
        gNewObject = gCurrentObject = object;
        // Level_AddObject appended the object at the end; rebuilding the list moves it in among
        // its own kind.
        Editor_RegisterObjects();
    }
    if (gNewObject->EditorPlace(gCursorRaw, 1) == 0) {
        DebugTrace("editor: %s placed\n", kEditorModeNames[editorMode]);
        gNewObject = gCurrentObject = nullptr;
        EndDrag();
    }
}

// The object whose outline is nearest the cursor, strictly within the pick radius; the
// first in the list wins a tie.
CLevelObject* NearestObject() {
    CLevelObject* nearest = nullptr;
    float best = gPickRadius;
    for (CLevelObject* object : gEditorObjects) {
        const float distance = object->DistanceTo(gCursorRaw);
        if (distance < best) {
            best = distance;
            nearest = object;
        }
    }
    return nearest;
}

void StartDrag(int mode) {
    captureMode = mode;
    Editor_CaptureMouse();
    // A scale drag works about this point, which stays put while the cursor moves on.
    gDragAnchor = gCursorSnapped;
}

void Modify(const SEditorInput& input, const SModifiers& held) {
    // While a drag or creation is running, no object is hovered and a press picks nothing.
    if (captureMode != CAPTURE_NONE)
        return;
    CLevelObject* nearest = NearestObject();
    if (nearest && !input.overWidget)
        nearest->hovered = 1;
    if (!input.leftPressed)
        return;
    if (held.ctrl) {
        // Toggles one object and leaves the rest of the selection alone; a click on empty table
        // changes nothing.
        if (nearest)
            nearest->selected = !nearest->selected;
    } else if (held.shift) {
        // Neither Shift nor Alt changes the selection, and the press need not hit an object.
        StartDrag(CAPTURE_MOVE);
    } else if (held.alt) {
        StartDrag(CAPTURE_SCALE);
    } else {
        int picked = 0;
        // Each object is asked, without stopping at the first hit, so coinciding handles of
        // several objects can be dragged together.
        for (CLevelObject* object : gEditorObjects)
            picked |= object->PickHandle(gCursorRaw) ? 1 : 0;
        if (picked) {
            Editor_CaptureMouse();
            captureMode = CAPTURE_HANDLE;
        } else {
            // A plain click replaces the selection, and one on empty table just clears it.
            Editor_DeselectAll();
            if (nearest)
                nearest->selected = 1;
        }
    }
}

void RightPress(const SEditorInput& input, const SModifiers& held) {
    if (gCameraDrag == CAMERA_DRAG_NONE && input.rightPressed) {
        // Ctrl decides between zoom and pan at the press only. Camera has already run this frame,
        // so the view starts moving in the next one.
        gCameraDrag = held.ctrl ? CAMERA_DRAG_ZOOM : CAMERA_DRAG_PAN;
        Editor_CaptureMouse();
    }
    if (gCameraDrag != CAMERA_DRAG_NONE)
        Editor_SetCursorSnap(0);
}

void UpdateCurrentObject() {
    if (gNewObject) {
        gCurrentObject = gNewObject;
        return;
    }
    CLevelObject* only = nullptr;
    int selectedCount = 0;
    for (CLevelObject* object : gEditorObjects)
        if (object->selected) {
            only = object;
            ++selectedCount;
        }
    // With none or several selected there is no current object.
    gCurrentObject = selectedCount == 1 ? only : nullptr;
}

void UpdateHandleVisibility() {
    for (CLevelObject* object : gEditorObjects) {
        object->showHandles = object->selected;
        // An object can lose its selection with a handle still active, for example through the C
        // key, so the handle is let go here.
        if (!object->selected && object->activeHandle) {
            object->activeHandle->selected = 0;
            object->activeHandle = nullptr;
        }
    }
}

} // namespace

float Editor_ScaleFactor(float dy) {
    // One unit up gives 1.25. Four units down would give 0, and the lower bound of 0.1 keeps
    // objects from collapsing or turning inside out.
    return ClampF(1.0f + dy * 0.25f, 0.1f, 2.0f);
}

// Sizes start at zero because EditorPlace sets them as the user clicks. The caller owns the result
// until Level_AddObject takes it.
CLevelObject* Editor_NewObject(int mode, const Vec3& p) {
    const Vec3 origin = p;
    switch (mode) {
    case EDITOR_NEW_LINE:
        return new CLine(origin, origin);
    case EDITOR_NEW_LINEEX:
        return new CLineEx(origin, origin, 0.0f);
    case EDITOR_NEW_ARC:
        return new CArc(origin, 0.0f, 0.0f, 0.0f);
    case EDITOR_NEW_ARCEX:
        return new CArcEx(origin, 0.0f, 0.0f, 0.0f, 0.0f);
    case EDITOR_NEW_CIRCLE:
        return new CCircle(origin, 0.0f);
    case EDITOR_NEW_BALL:
        return new CBall(origin, 0.0f, 1.0f, 0.0f);
    case EDITOR_NEW_FINISH:
        return new CFinish(origin, 0.0f, 1);
    case EDITOR_NEW_MAGNET:
        return new CMagnet(origin, 0.0f);
    case EDITOR_NEW_MUSHROOM:
        return new CMushroom(origin, 0.0f, 1.0f);
    // Every hole a level file holds has the bowl factor 2.5: a new one plays as it will
    // after saving.
    case EDITOR_NEW_HOLE:
        return new CHole(origin, 0.0f, 2.5f);
    default:
        return nullptr;
    }
}

void Editor_ReloadLevel() {
    // The interaction ends first, while the objects it refers to still exist. The history then
    // holds two states, one pushed before the load and one after it.
    Editor_EndInteraction();
    Undo_Clear();
    gUndoPos = 0;
    Undo_Push();
    Level_Load(gEditorPath);
    Editor_ReloadLevelTextures();
    Editor_RegisterObjects();
    Undo_Push();
}

void Editor_SaveToEditorPath() {
    SLevelSaveResult result = Editor_SaveLevel(gEditorPath);
    DebugTrace("editor: %s %s\n", result.written ? "saved" : "could not save", gEditorPath);
    // Problems can be reported for a level that was written as well, so the title depends on the
    // result.
    if (!result.problems.empty())
        Editor_ShowMessage(result.written ? "Saved" : "Not saved", result.problems.c_str());
}

void Editor_UpdateCursor(const SEditorInput& input) {
    // Both pointer positions go through the same camera, so their difference is pure pointer
    // movement and a pan does not feed back into itself.
    gCursorPrev = Editor_ScreenToTable(input.prevPointerX, input.prevPointerY);
    gCursorRaw = Editor_ScreenToTable(input.pointerX, input.pointerY);
    gCursorSnapped = gCursorRaw;
    if (gCursorSnap)
        Editor_SnapVec3(&gCursorSnapped);
}

void Editor_Update(const SEditorInput& input) {
    const SModifiers held = {input.keyDown[EDKEY_LSHIFT], input.keyDown[EDKEY_LCTRL],
                             input.keyDown[EDKEY_LALT]};
    Keys(input);

    Editor_SetCursorSnap(1);
    Vec3 delta;
    Vec3_Diff(&delta, &gCursorRaw, &gCursorPrev);
    Camera(input, delta);
    LeftDrags(input, delta);

    // Cleared for all objects first, so that at most the one Modify finds is hovered.
    for (CLevelObject* object : gEditorObjects)
        object->hovered = 0;
    if (editorMode != EDITOR_MODIFY)
        Create(input);
    else
        Modify(input, held);
    RightPress(input, held);

    UpdateCurrentObject();
    Editor_ClampView();
    UpdateHandleVisibility();
}
