#include "graphics/meshdetail.h"

float gMeshStep = 1.5f;
int gDiscSegments = 21; // 32 / gMeshStep, truncated
int gStencilEffects = 0;
int gShadowClamp = 1; // shadows are clamped whenever the stencil cannot confine them
