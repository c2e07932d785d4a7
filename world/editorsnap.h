// The level editor's grid: positions and angles snapped while objects are edited, and
// the pick radius the editor sets each frame. Read by the objects' editor operations
// (world/editorhandles.cpp) and set by the editor's cursor and snap settings.
#pragma once

#include "core/vec3.h"

extern int snap;             // snapping on
extern float gSnapStep;      // position grid, 0.25 at start
extern float gSnapAngleStep; // angle grid, 15 degrees at start
extern int gCursorSnap;      // the editor's cursor is drawn snapped this frame
extern float gPickRadius;    // handle and object pick radius, in table units

// The nearest grid value, halves going away from zero (sign(0) counts as +1); unchanged
// while snapping is off.
void Editor_SnapPos(float* value);
void Editor_SnapAngle(float* angle);
// Editor_SnapPos on x, y and z.
void Editor_SnapVec3(Vec3* point);
void Editor_SetCursorSnap(int on);
