// The editor's camera: straight down onto the table from gEditorZoom above gEditorPan,
// the axes it looks along, the table point under a pixel and the pick radius in table
// units.
#pragma once

#include "core/vec3.h"

#define EDITOR_ZOOM_START 13.0f
#define EDITOR_ZOOM_MIN 3.0f
#define EDITOR_ZOOM_MAX 24.0f
#define EDITOR_PAN_LIMIT 7.0f
#define EDITOR_PICK_PIXELS 7.0f

struct SEditorCamera {
    Vec3 eye, target, up;
    Vec3 forward, right, upOnScreen; // unit axes of the view
    float p11, p22;                  // the projection's x and y scale
};
extern SEditorCamera gEditorCamera;

// The view and projection of this frame into the camera module (orbiting, as while F12
// is held, when orbitTime >= 0: the eye circles at radius 5, 10 above the table).
void Editor_SetCamera(float orbitTime);
// The axes and the projection's scales from the camera module's matrices, and
// gPickRadius: 7 pixels at the table's distance.
void Editor_UpdateCamera();
// The table point (z = 0) under the pixel; the camera's target when the ray through it
// runs parallel to the table.
Vec3 Editor_ScreenToTable(int x, int y);
// gEditorZoom and gEditorPan back into their ranges.
void Editor_ClampView();
