// A bare OpenGL-capable SDL window for the layer's own gl tests, standing in for a game
// window until a test needs the real one. Create the Direct3D object first: it sets the
// OpenGL attributes (depth, stencil, double buffer) that the window's visual is picked
// with.
#pragma once

#include "platform/d3d8/d3d8.h"

// NULL when no window can be made (no display).
HWND GlTestWindow_Create(int width, int height);
void GlTestWindow_Destroy(HWND window);
