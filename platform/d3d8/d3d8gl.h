// Internal to the platform layer: the OpenGL device behind IDirect3D8::CreateDevice.
#pragma once

#include "platform/d3d8/d3d8.h"

struct SDL_Window;

// Sets the OpenGL attributes every game window is made with (before it is made: the X11
// visual is chosen then): double buffer, 8-bit colour channels, 24-bit depth, 8-bit stencil.
void D3D8_SetGlAttributes();

// Makes the context on the window and the device over it; the device holds a reference
// on owner.
HRESULT D3D8_CreateGlDevice(IDirect3D8* owner, UINT adapter, SDL_Window* window,
                            D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

// The desktop mode of a display as Direct3D reports it (offscreen: the window's size).
HRESULT D3D8_DesktopMode(UINT adapter, D3DDISPLAYMODE* mode);
