// A windowed recording device (platform/d3d8/d3d8record.h) for headless tests that draw.
#pragma once

#include "platform/d3d8/d3d8record.h"

namespace testsupport {

// width x height in X8R8G8B8 with an automatic depth-stencil buffer of the given format;
// NULL when the device could not be made.
inline IDirect3DDevice8* CreateRecordingDevice(UINT width, UINT height, D3DFORMAT depthFormat) {
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = depthFormat;
    return D3D8Record_CreateDevice(nullptr, &parameters);
}

} // namespace testsupport
