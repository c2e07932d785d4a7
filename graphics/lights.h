// Lights and fog of the 3D scenes (the game screen and the level editor's table view).
// A table of ten light records is kept here, but only light 0 reaches the device, as a
// directional light along gLightDir. Fog (graphics/fog.h) is written only on devices
// that can do table fog.
#pragma once

#include "core/vec3.h"
#include "graphics/fog.h"
#include "platform/d3d8/d3d8types.h"

#define LIGHT_COUNT 10

struct SLightRecord {
    D3DLIGHT8 light;
    int enabled;
};

extern SLightRecord gLights[LIGHT_COUNT];
extern Vec3 gLightDir; // direction of light 0 as sent to the device

// Every record to its defaults: record 0 a directional light, enabled; the others off.
void Lights_InitDefaults();
// One colour of a record, given as four floats alpha, red, green, blue. An index outside
// the table is ignored.
void Lights_SetAmbient(int index, const float* argb);
void Lights_SetDiffuse(int index, const float* argb);
void Lights_SetSpecular(int index, const float* argb);
// Record 0 lit white (ambient and diffuse), the light along (1, 1, 1), then Lights_Apply.
void Lights_Reset();
// Light 0 to the device (the others off) and a plain white base material.
void Lights_Apply();

// Fog_Apply, then Lights_InitDefaults: the first step of a 3D screen's set-up.
void Scene_InitLightsAndFog();
