// The matrix stack on top of the device: a current matrix, a world stack, one slot each
// for the view and the projection, and the mode that picks which of them the operations
// change (the 4x4 helpers it multiplies with are core/matrix.h). Beside it the camera (view and
// projection) and the viewports. Matrices are D3DMATRIX: row vectors, translation in row 3.
#pragma once

#include "core/matrix.h"
#include "core/vec3.h"
#include "platform/d3d8/d3d8types.h"

enum {
    MATMODE_WORLD = 1,
    MATMODE_VIEW = 2,
    MATMODE_PROJECTION = 3,
};

struct SViewRect {
    int x, y, width, height;
};

extern D3DMATRIX gMatCurrent;
extern D3DMATRIX gMatView;
extern D3DMATRIX gMatProj;
extern D3DMATRIX gMatViewProj;
extern float gCameraFovY;
extern float gCameraFovX;
extern float gCameraNear;
extern float gCameraFar;
extern SViewRect gViewRect;
extern D3DVIEWPORT8 gViewport;

// The stack. Pushing beyond the world stack or popping below it is a caller error.
void MatStack_Init(int worldMatrices);
void MatStack_Free();
void MatStack_SetMode(int mode);
int MatStack_GetMode();
void MatStack_ResetMode();
void MatStack_LoadIdentity();
void MatStack_Push();
void MatStack_PushIdentity();
void MatStack_Pop();
void MatStack_Mult(const D3DMATRIX* m);
void MatStack_Rotate(float angle, float x, float y, float z);
void MatStack_Scale(float sx, float sy, float sz);
void MatStack_Translate(float x, float y, float z);
void MatStack_Get(D3DMATRIX* out);

// Camera and views. The device framework registers where transforms and viewports go;
// without a device (tests, tools) the calls only keep the matrices and rectangles here.
struct SCameraDeviceHooks {
    void (*setTransform)(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    void (*setViewport)(const D3DVIEWPORT8* viewport);
};
void Camera_SetDeviceHooks(const SCameraDeviceHooks* hooks);
const SCameraDeviceHooks& Camera_GetDeviceHooks();
// The hooks that send transforms and viewports to the game's device (gD3DDevice) whenever
// there is one.
void Camera_UseGameDevice();

// Left-handed perspective into the current matrix (the caller selects mode 3 and resets
// it); xFactor is the screen's height / width.
void Camera_SetPerspective(float fovY, float xFactor, float zNear, float zFar);
// Left-handed look-at followed by a mirror of x, into the current matrix (mode 2, reset).
void Camera_LookAt(const Vec3* eye, const Vec3* target, const Vec3* up);
void Camera_ApplyTransforms();
void View_SetViewport(int x, int y, int width, int height);
// Layout k of the back buffer (0 whole, 1..8 halves and quarters); any other k changes
// nothing and returns 0. The screen size is the device's back buffer.
int View_SetLayout(int k, int screenWidth, int screenHeight);
