// Internal to the platform layer: the SDL window behind a window handle, for the device.
#pragma once

#include "platform/d3d8/d3d8.h"

struct SDL_Window;

// The game window's SDL window, or NULL when the handle names none.
SDL_Window* D3D8_WindowFromHwnd(HWND window);
// Under SDL's offscreen driver a display reports 0 x 0; the first window's size stands in.
bool D3D8_AnyWindowSize(int* width, int* height);
