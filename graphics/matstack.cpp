/*
 * Keeps a matrix stack for each mode and derives the camera matrices and viewport from the same
 * working matrix. Edits act on gMatCurrent; the slot under top is brought up to date only by a
 * push, a mode switch or a load of identity. The camera functions build their result in
 * gMatCurrent too, copy it to gMatProj or gMatView, and then refresh gMatViewProj. Matrices and
 * viewports reach a device only through the hooks, so the math also works with none installed.
 * MatStack_Init must come before any use of the stack.
 */
#include "graphics/matstack.h"

#include "core/appstate.h"
#include "core/matrix.h"
#include "core/memtrack.h"
#include "core/simmath.h"
#include "platform/d3d8/d3d8.h"

#include <cmath>
#include <cstring>

D3DMATRIX gMatCurrent;
D3DMATRIX gMatView;
D3DMATRIX gMatProj;
D3DMATRIX gMatViewProj;
float gCameraFovY = 0.0f;
float gCameraFovX = 0.0f;
float gCameraNear = 0.0f;
float gCameraFar = 0.0f;
SViewRect gViewRect = {0, 0, 0, 0};
D3DVIEWPORT8 gViewport = {0, 0, 0, 0, 0.0f, 1.0f};

namespace {

// World matrices live in an allocated array, while view and projection have a single slot each.
// The entry of savedTop for the active mode may be out of date, since top is the live pointer;
// MatStack_SetMode stores it on leaving the mode.
struct SMatStack {
    D3DMATRIX* world = nullptr;
    int worldCount = 0;
    D3DMATRIX viewSlot;
    D3DMATRIX projectionSlot;
    D3DMATRIX* top = nullptr;
    int mode = MATMODE_WORLD;
    D3DMATRIX* savedTop[4] = {nullptr, nullptr, nullptr, nullptr};
};

SMatStack gMatStack;
SCameraDeviceHooks gDeviceHooks = {nullptr, nullptr};

D3DMATRIX* FirstSlot(int mode) {
    switch (mode) {
    case MATMODE_VIEW:
        return &gMatStack.viewSlot;
    case MATMODE_PROJECTION:
        return &gMatStack.projectionSlot;
    default:
        return gMatStack.world;
    }
}

// The output is also an input, so Mat_Multiply has to allow that. The new matrix takes the second
// place, as the view does beside the projection in Camera_ApplyTransforms, so it acts on points
// before what was already there.
void MultiplyCurrent(const D3DMATRIX* m) {
    Mat_Multiply(&gMatCurrent, &gMatCurrent, m);
}

} // namespace

// Frees the old array first, so it can be called again with another size. The working level needs
// a slot of its own: 8 matrices give room for 7 nested pushes.
void MatStack_Init(int worldMatrices) {
    MatStack_Free();
    if (worldMatrices < 1)
        worldMatrices = 1;
    size_t bytes = static_cast<size_t>(worldMatrices) * sizeof(D3DMATRIX);
    gMatStack.world = static_cast<D3DMATRIX*>(MemTrack_Alloc(bytes));
    if (gMatStack.world)
        MemTrack_Zero(gMatStack.world, bytes);
    gMatStack.worldCount = gMatStack.world ? worldMatrices : 0;
    gMatStack.mode = MATMODE_WORLD;
    gMatStack.savedTop[MATMODE_WORLD] = gMatStack.world;
    gMatStack.savedTop[MATMODE_VIEW] = &gMatStack.viewSlot;
    gMatStack.savedTop[MATMODE_PROJECTION] = &gMatStack.projectionSlot;
    Mat_Identity(&gMatStack.viewSlot);
    Mat_Identity(&gMatStack.projectionSlot);
    gMatStack.top = gMatStack.world;
    MatStack_LoadIdentity();
}

void MatStack_Free() {
    MemTrack_Free(gMatStack.world);
    gMatStack.world = nullptr;
    gMatStack.worldCount = 0;
    gMatStack.top = nullptr;
}

// The current matrix must be stored before the new mode's one is loaded, or the edits made since
// the last push would be lost. Each mode resumes at the depth where it was left.
void MatStack_SetMode(int mode) {
    if (mode == gMatStack.mode)
        return;
    *gMatStack.top = gMatCurrent;
    gMatStack.savedTop[gMatStack.mode] = gMatStack.top;
    gMatStack.mode = mode;
    gMatStack.top = gMatStack.savedTop[mode];
    gMatCurrent = *gMatStack.top;
}

int MatStack_GetMode() {
    return gMatStack.mode;
}

// Drops whatever was pushed in the active mode, with no pops needed; the other modes keep their
// depth.
void MatStack_ResetMode() {
    gMatStack.top = FirstSlot(gMatStack.mode);
    MatStack_LoadIdentity();
}

void MatStack_LoadIdentity() {
    Mat_Identity(&gMatCurrent);
    *gMatStack.top = gMatCurrent;
}

// gMatCurrent is left as it is, so the new level starts as a copy of the one just saved.
void MatStack_Push() {
    *gMatStack.top = gMatCurrent;
    ++gMatStack.top;
}

void MatStack_PushIdentity() {
    MatStack_Push();
    Mat_Identity(&gMatCurrent);
}

// The working matrix is overwritten, not stored: changes made since the matching push are
// discarded.
void MatStack_Pop() {
    --gMatStack.top;
    gMatCurrent = *gMatStack.top;
}

void MatStack_Mult(const D3DMATRIX* m) {
    MultiplyCurrent(m);
}

void MatStack_Rotate(float angle, float x, float y, float z) {
    D3DMATRIX rotation;
    // A false return from Mat_RotationAxis leaves the current matrix unrotated.
    if (Mat_RotationAxis(&rotation, angle, x, y, z))
        MultiplyCurrent(&rotation);
}

void MatStack_Scale(float sx, float sy, float sz) {
    D3DMATRIX scale;
    Mat_Identity(&scale);
    scale._11 = sx;
    scale._22 = sy;
    scale._33 = sz;
    MultiplyCurrent(&scale);
}

void MatStack_Translate(float x, float y, float z) {
    D3DMATRIX translation;
    Mat_Identity(&translation);
    translation._41 = x;
    translation._42 = y;
    translation._43 = z;
    MultiplyCurrent(&translation);
}

void MatStack_Get(D3DMATRIX* out) {
    *out = gMatCurrent;
}

const SCameraDeviceHooks& Camera_GetDeviceHooks() {
    return gDeviceHooks;
}

// The struct is copied, so the caller's need not outlive the call. Nothing is sent again here: new
// hooks first hear of the camera or viewport at the next call that sets it.
void Camera_SetDeviceHooks(const SCameraDeviceHooks* hooks) {
    if (hooks)
        gDeviceHooks = *hooks;
    else
        gDeviceHooks = SCameraDeviceHooks{nullptr, nullptr};
}

void Camera_UseGameDevice() {
    static const SCameraDeviceHooks toGameDevice = {
        [](D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
            // The device is looked up on each call, so the hooks can be installed before it exists
            // and follow it when it is replaced.
            if (gD3DDevice)
                gD3DDevice->SetTransform(state, matrix);
        },
        [](const D3DVIEWPORT8* viewport) {
            if (gD3DDevice)
                gD3DDevice->SetViewport(viewport);
        },
    };
    Camera_SetDeviceHooks(&toGameDevice);
}

// Replaces gMatCurrent without storing it, so a caller that still needs its matrix pushes first
// and pops afterwards. fovY and xFactor must not be zero, and zNear must differ from zFar.
void Camera_SetPerspective(float fovY, float xFactor, float zNear, float zFar) {
    float half = fovY / 2.0f;
    float c = SimCos(half) / SimSin(half);
    std::memset(&gMatCurrent, 0, sizeof(gMatCurrent));
    gMatCurrent._11 = xFactor * c;
    gMatCurrent._22 = c;
    gMatCurrent._33 = zFar / (zFar - zNear);
    gMatCurrent._34 = 1.0f;
    // Maps zNear to depth 0 and zFar to 1 after the divide by w, which is the view z. With planes
    // 1 and 101, _33 is 1.01 and _43 is -1.01; at z 101 that gives 101 / 101 = 1.
    gMatCurrent._43 = -zNear * gMatCurrent._33;
    gMatProj = gMatCurrent;
    gCameraFovY = fovY;
    gCameraNear = zNear;
    gCameraFar = zFar;
    float tanHalf = SimSin(half) / SimCos(half);
    // The horizontal angle follows from the scale in _11: a right-angle fovY with xFactor 0.75
    // gives 2 * atan(1 / 0.75), about 106 degrees.
    gCameraFovX = 2.0f * SimAtan2(tanHalf / xFactor, 1.0f);
    Camera_ApplyTransforms();
}

void Camera_LookAt(const Vec3* eye, const Vec3* target, const Vec3* up) {
    Vec3 f, u, r, along;
    Vec3_Diff(&f, target, eye);
    Vec3_Normalize(&f);
    // Takes out the part of up that lies along the view direction, so up need not be perpendicular
    // to it. It must not be parallel to it, though, and eye and target must differ, or no axis is
    // left to normalise.
    Vec3_Scaled(&along, &f, Vec3_Dot(up, &f));
    Vec3_Diff(&u, up, &along);
    Vec3_Normalize(&u);
    Vec3_Cross(&r, &u, &f);

    D3DMATRIX lookAt;
    lookAt._11 = r.x;
    lookAt._12 = u.x;
    lookAt._13 = f.x;
    lookAt._14 = 0.0f;
    lookAt._21 = r.y;
    lookAt._22 = u.y;
    lookAt._23 = f.y;
    lookAt._24 = 0.0f;
    lookAt._31 = r.z;
    lookAt._32 = u.z;
    lookAt._33 = f.z;
    lookAt._34 = 0.0f;
    // Moves the eye to the origin: with the eye at (0, 0, -5) looking at the origin, _43 is 5, so
    // the target lies 5 ahead.
    lookAt._41 = -Vec3_Dot(eye, &r);
    lookAt._42 = -Vec3_Dot(eye, &u);
    lookAt._43 = -Vec3_Dot(eye, &f);
    lookAt._44 = 1.0f;

    Mat_Identity(&gMatCurrent);
    // The mirror goes in first and so acts on the result of lookAt: view x changes sign, which
    // also reverses the winding of triangles on screen.
    MatStack_Scale(-1.0f, 1.0f, 1.0f);
    MatStack_Mult(&lookAt);
    gMatView = gMatCurrent;
    Camera_ApplyTransforms();
}

void Camera_ApplyTransforms() {
    Mat_Multiply(&gMatViewProj, &gMatProj, &gMatView);
    if (gDeviceHooks.setTransform) {
        gDeviceHooks.setTransform(D3DTS_VIEW, &gMatView);
        gDeviceHooks.setTransform(D3DTS_PROJECTION, &gMatProj);
    }
}

void View_SetViewport(int x, int y, int width, int height) {
    gViewRect = SViewRect{x, y, width, height};
    gViewport.X = static_cast<DWORD>(x);
    gViewport.Y = static_cast<DWORD>(y);
    gViewport.Width = static_cast<DWORD>(width);
    gViewport.Height = static_cast<DWORD>(height);
    gViewport.MinZ = 0.0f;
    gViewport.MaxZ = 1.0f;
    if (gDeviceHooks.setViewport)
        gDeviceHooks.setViewport(&gViewport);
}

// Layout 0 is the full screen, 1 and 2 the left and right halves, 3 and 4 the top and bottom, 5 to
// 8 the quarters row by row. Halves round down: a width of 801 gives two views of 400. Another k
// returns 0 and leaves the viewport alone.
int View_SetLayout(int k, int screenWidth, int screenHeight) {
    int w = screenWidth, h = screenHeight;
    int hw = w / 2, hh = h / 2;
    switch (k) {
    case 0:
        View_SetViewport(0, 0, w, h);
        break;
    case 1:
        View_SetViewport(0, 0, hw, h);
        break;
    case 2:
        View_SetViewport(hw, 0, hw, h);
        break;
    case 3:
        View_SetViewport(0, 0, w, hh);
        break;
    case 4:
        View_SetViewport(0, hh, w, hh);
        break;
    case 5:
        View_SetViewport(0, 0, hw, hh);
        break;
    case 6:
        View_SetViewport(hw, 0, hw, hh);
        break;
    case 7:
        View_SetViewport(0, hh, hw, hh);
        break;
    case 8:
        View_SetViewport(hw, hh, hw, hh);
        break;
    default:
        return 0;
    }
    return 1;
}
