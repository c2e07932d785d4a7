/*
 * Draws one frame of the edit view: light, camera, clear, balls, outlines with handles, then the
 * cross-hair. Its order also feeds the controls, since the cursor positions are computed here,
 * halfway through drawing, once the camera's axes are known. The canvas, matrix and fill mode it
 * changes are put back for whatever draws next.
 */
#include "editor/editorrender.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "editor/editorcamera.h"
#include "editor/editorcanvas.h"
#include "editor/editorcontrols.h"
#include "editor/editorstate.h"
#include "gamescreen/scene.h"
#include "graphics/lights.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "world/level.h"
#include "world/physics.h"

namespace {

// Does nothing without a device, so the frame can run headless.
void DeviceState(D3DRENDERSTATETYPE state, DWORD value) {
    if (gD3DDevice)
        gD3DDevice->SetRenderState(state, value);
}

void SetLight() {
    Vec3_Set(&gLightDir, 0.0f, 0.0f, -1.0f);
    const float ambient[4] = {0.0f, 0.8f, 0.85f, 0.9f};
    const float white[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    Lights_SetAmbient(0, ambient);
    Lights_SetDiffuse(0, white);
    Lights_SetSpecular(0, white);
    Lights_Apply();
}

void Clear() {
    // The layout is set first because a Direct3D clear without rectangles covers the current
    // viewport.
    View_SetLayout(0, gScreenWidth, gScreenHeight);
    if (gD3DDevice)
        gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, EDITOR_CLEAR_COLOUR, 1.0f,
                          0);
}

void DrawBalls() {
    // Drawn 6 percent larger than the physical radius: 0.5 becomes 0.53.
    for (CBall* ball : gBalls)
        DrawBillboard(gBallTexture, ball->pos, ball->radius * 1.06f, 0xFFFFFFFFu, 0xFF000000u);
}

uint32_t OutlineColour(const CLevelObject* object) {
    // Hovering wins over selection, so a selected object under the cursor shows the hover colour.
    if (object->hovered)
        return EDITOR_OUTLINE_HOVERED;
    return object->selected ? EDITOR_OUTLINE_SELECTED : EDITOR_OUTLINE;
}

void DrawObjects() {
    // The objects draw on the editor's canvas only here, so the game screen of a test
    // play shows the level as the game does.
    CObjectCanvas* previous = LevelObjects_Canvas();
    LevelObjects_SetCanvas(Editor_Canvas());
    for (CLevelObject* object : gEditorObjects)
        object->DrawOutline(OutlineColour(object), 0.0f);
    // A second pass, so that no outline is drawn after a handle and covers it.
    for (CLevelObject* object : gEditorObjects)
        object->DrawHandles();
    LevelObjects_SetCanvas(previous);
}

void DrawCrossHair() {
    Vec3 screen;
    // Uses the snapped cursor, showing where a snapped point would land rather than where the
    // pointer is.
    ProjectToScreen(&screen, gCursorSnapped);
    const float width = static_cast<float>(gScreenWidth);
    const float height = static_cast<float>(gScreenHeight);
    DrawLine2D(0.0f, screen.y, width, screen.y, 0xFF000000u);
    DrawLine2D(screen.x, 0.0f, screen.x, height, 0xFF000000u);
    DrawCross3D(gCursorSnapped, 0xFFFF00FFu);
}

} // namespace

void Editor_RenderTable(const SEditorInput& input) {
    App_Begin2D();
    SetLight();
    // A negative time switches the orbit off.
    Editor_SetCamera(input.keyDown[EDKEY_F12] ? gClockTime : -1.0f);
    Clear();
    // Needs the projection that Editor_SetCamera has just loaded.
    Editor_UpdateCamera();
    DeviceState(D3DRS_FILLMODE, input.keyDown[EDKEY_L] ? D3DFILL_WIREFRAME : D3DFILL_SOLID);

    // Editor_SetCamera left the world matrix selected, so the board's matrix applies to it and the
    // pop removes it again.
    MatStack_Push();
    MatStack_Mult(&gBoardMatrix);
    DrawBalls();
    // Must follow Editor_UpdateCamera and precede the cross-hair, which would otherwise lag a
    // frame behind the pointer.
    Editor_UpdateCursor(input);
    DrawObjects();
    DrawCrossHair();
    MatStack_Pop();
    // L shows wireframe only while held, and only for the table.
    DeviceState(D3DRS_FILLMODE, D3DFILL_SOLID);
}
