// Linear table fog of the 3D scenes. The settings are always kept; they reach the device
// only when it can do table fog, and elsewhere the scene is drawn without fog.
#pragma once

#include "platform/d3d8/d3d8types.h"

extern D3DCOLOR gFogColor; // ARGB
extern float gFogStart;
extern float gFogEnd;
extern float gFogDensity;

// 1 when the device's raster caps offer table fog.
int Fog_TableSupported();
// Fog off, then colour, linear table mode, start, end and density to the device.
void Fog_Apply();
void Fog_SetColor(D3DCOLOR colour);
void Fog_SetRange(float start, float end);
// Fog on.
void Fog_Enable();
