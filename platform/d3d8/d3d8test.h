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
// The modes every adapter lists (GetAdapterModeCount, EnumAdapterModes) in place of the
// display's own: a virtual X server has a single mode. Without a list set here (count 0,
// or after D3D8Test_ResetControls) the environment's TILTORA_TEST_DISPLAY_MODES is used
// when it holds a list (see D3D8Test_ParseDisplayModes), so that a run of the whole
// program can be given modes too; else the display's own modes.
void D3D8Test_SetDisplayModes(const D3DDISPLAYMODE* modes, UINT count);
// Reads "800x600x32@60,1024x768x16,1280x1024": width x height, then bits per pixel (32,
// 16 or 15; 32 when left out) and the refresh rate (0 when left out). A list with any
// malformed entry, or more than D3D8TEST_MAX_DISPLAY_MODES entries, gives false and
// leaves *count 0.
#define D3D8TEST_MAX_DISPLAY_MODES 1024
bool D3D8Test_ParseDisplayModes(const char* text, D3DDISPLAYMODE* modes, UINT capacity,
                                UINT* count);
void D3D8Test_ResetControls();
