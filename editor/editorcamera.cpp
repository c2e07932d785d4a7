/*
 * Looks down on the plane z = 0 and turns pixels back into points on it, with gEditorCamera
 * holding the shared result. Editor_SetCamera places the eye and loads the matrices,
 * Editor_UpdateCamera then derives the view axes and reads the projection's scales, and
 * Editor_ScreenToTable depends on both having run for the current frame.
 */
#include "editor/editorcamera.h"

#include "core/d3dapp.h"
#include "core/helpers.h"
#include "core/simmath.h"
#include "editor/editorstate.h"
#include "graphics/matstack.h"
#include "world/editorsnap.h"

#include <cmath>

SEditorCamera gEditorCamera;

namespace {

// The editor sets no distances of its own; before any game screen has set them it takes
// the game screen's.
void EnsureDepthRange() {
    // Written as negations so that a NaN distance also falls back to the defaults.
    if (!(gCameraNear > 0.0f) || !(gCameraFar > gCameraNear)) {
        gCameraNear = 2.0f;
        gCameraFar = 50.0f;
    }
}

Vec3 Normalised(Vec3 v) {
    if (Vec3_Length(&v) > 0.0f)
        Vec3_Normalize(&v);
    return v;
}

} // namespace

void Editor_SetCamera(float orbitTime) {
    SEditorCamera& camera = gEditorCamera;
    camera.target = gEditorPan;
    Vec3_Set(&camera.eye, gEditorPan.x, gEditorPan.y, gEditorPan.z + gEditorZoom);
    // The orbit circles the table's origin, not the pan point, though the camera still looks at
    // the pan point.
    if (orbitTime >= 0.0f)
        Vec3_Set(&camera.eye, 5.0f * SimCos(orbitTime), 5.0f * SimSin(orbitTime), 10.0f);
    Vec3_Set(&camera.up, 0.0f, 1.0f, 0.0f);

    EnsureDepthRange();
    // A window without a size counts as 1 x 1, which keeps the aspect ratio from dividing by zero.
    const float width = gScreenWidth > 0 ? static_cast<float>(gScreenWidth) : 1.0f;
    const float height = gScreenHeight > 0 ? static_cast<float>(gScreenHeight) : 1.0f;
    MatStack_SetMode(MATMODE_PROJECTION);
    MatStack_ResetMode();
    Camera_SetPerspective(0.9f, height / width, gCameraNear, gCameraFar);
    MatStack_SetMode(MATMODE_VIEW);
    MatStack_ResetMode();
    Camera_LookAt(&camera.eye, &camera.target, &camera.up);
    MatStack_SetMode(MATMODE_WORLD);
    MatStack_ResetMode();
}

void Editor_UpdateCamera() {
    SEditorCamera& camera = gEditorCamera;
    Vec3 toTarget;
    Vec3_Diff(&toTarget, &camera.target, &camera.eye);
    camera.forward = Normalised(toTarget);
    Vec3 right;
    // Seen from straight above, forward is (0, 0, -1) and up (0, 1, 0), which gives right (1, 0,
    // 0).
    Vec3_Cross(&right, &camera.forward, &camera.up);
    camera.right = Normalised(right);
    Vec3 up;
    Vec3_Cross(&up, &camera.right, &camera.forward);
    camera.upOnScreen = Normalised(up);
    camera.p11 = gMatProj._11;
    camera.p22 = gMatProj._22;
    if (camera.p11 != 0.0f && gScreenWidth > 0) {
        // With p11 = 1, zoom 13 and 1040 pixels, 26 units are visible and the radius is 26 * 7 /
        // 1040 = 0.175.
        const float visibleWidth = 2.0f / camera.p11 * gEditorZoom;
        gPickRadius = visibleWidth * EDITOR_PICK_PIXELS / static_cast<float>(gScreenWidth);
    }
}

Vec3 Editor_ScreenToTable(int x, int y) {
    const SEditorCamera& camera = gEditorCamera;
    const int halfWidth = gScreenWidth / 2, halfHeight = gScreenHeight / 2;
    if (gScreenWidth <= 0 || gScreenHeight <= 0 || camera.p11 == 0.0f || camera.p22 == 0.0f)
        return camera.target;
    const float nx = 2.0f * static_cast<float>(x - halfWidth) / static_cast<float>(gScreenWidth);
    // Negated because pixel rows grow downwards while the view's y grows upwards.
    const float ny = -2.0f * static_cast<float>(y - halfHeight) / static_cast<float>(gScreenHeight);
    Vec3 p = camera.eye;
    // The point lies one unit ahead of the eye, where dividing by p11 and p22 turns -1..1 screen
    // positions into offsets.
    Vec3_AddTo(&p, &camera.forward);
    Vec3_AddScaled(&p, &camera.right, nx / camera.p11);
    Vec3_AddScaled(&p, &camera.upOnScreen, ny / camera.p22);
    Vec3 ray;
    Vec3_Diff(&ray, &p, &camera.eye);
    if (ray.z == 0.0f)
        return camera.target;
    // Solves eye.z + t * ray.z = 0: from height 13 with ray.z = -1, t is 13.
    const float t = -camera.eye.z / ray.z;
    Vec3 onTable;
    Vec3_MulAdd(&onTable, &camera.eye, &ray, t);
    onTable.z = 0.0f;
    return onTable;
}

void Editor_ClampView() {
    gEditorZoom = ClampF(gEditorZoom, EDITOR_ZOOM_MIN, EDITOR_ZOOM_MAX);
    gEditorPan.x = ClampF(gEditorPan.x, -EDITOR_PAN_LIMIT, EDITOR_PAN_LIMIT);
    gEditorPan.y = ClampF(gEditorPan.y, -EDITOR_PAN_LIMIT, EDITOR_PAN_LIMIT);
}
