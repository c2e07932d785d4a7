// The detail and effect switches of the 3D scene. The scene sets them from the detail
// setting and the depth buffer each time a level is built; the mesh builders read them.
// The defaults are those of full detail on a depth buffer without stencil bits.
#pragma once

extern float gMeshStep;     // arc segment length factor: 1.5 at full detail, 3.5 at none
extern int gDiscSegments;   // points of the ball-shadow fan, the hole and disc fans: 21 .. 9
extern int gStencilEffects; // 1: shadows, board mark and reflection use the stencil buffer
extern int gShadowClamp;    // 1: ball and wall shadows are clamped to the board square
