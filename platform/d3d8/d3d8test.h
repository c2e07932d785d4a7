// Test controls of the Direct3D 8 layer. Device loss never happens under OpenGL, so tests
// tell the layer to report it (and to fail resets) to walk the game's invalidate / reset /
// restore path; caps, texture memory and stencil bits can be set to try what the game does
// on weaker hardware. The controls hold for every device (OpenGL and recording) until
// D3D8Test_ResetControls.
#pragma once

#include "platform/d3d8/d3d8.h"

// D3D_OK (none), D3DERR_DEVICELOST (lost: TestCooperativeLevel, Present and Reset report
// it) or D3DERR_DEVICENOTRESET (TestCooperativeLevel reports it until a Reset succeeds).
void D3D8Test_SetDeviceLoss(HRESULT state);
// The next `count` calls of Reset fail with D3DERR_INVALIDCALL.
void D3D8Test_FailResets(int count);
// The caps both the Direct3D object and its devices report; NULL restores the layer's own.
void D3D8Test_SetCaps(const D3DCAPS8* caps);
// What GetAvailableTextureMem reports; 0 restores the layer's figure.
void D3D8Test_SetTextureMemory(UINT bytes);
// 0: no depth format with stencil is offered; 8 (the default): D3DFMT_D24S8 is offered.
void D3D8Test_SetStencilBits(int bits);
void D3D8Test_ResetControls();
