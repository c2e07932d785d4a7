/*
 * Keeps a table of light records in memory and sends a fixed selection of it to the device.
 * Lights_Apply reads just the red, green and blue of record 0's three colours, plus gLightDir;
 * positions, ranges, attenuation and the enabled flags of the table are not sent from here. The
 * colour setters change the table alone, so a new colour shows only after the next Lights_Apply,
 * which Lights_Reset calls itself.
 */
#include "graphics/lights.h"

#include <cstring>

#include "core/appstate.h"
#include "platform/d3d8/d3d8.h"

SLightRecord gLights[LIGHT_COUNT];
// Lights_Reset's direction, so that light 0 never goes out without one.
Vec3 gLightDir = {0.57735026f, 0.57735026f, 0.57735026f};

namespace {

// The device lights that the scenes switch: light 0 on, the rest off.
const DWORD kDeviceLights = 8;

// The pointer to member picks the colour field, so the three setters share one range check. Null
// for an index outside the table.
D3DCOLORVALUE* RecordColour(int index, D3DCOLORVALUE D3DLIGHT8::*colour) {
    if (index < 0 || index >= LIGHT_COUNT)
        return nullptr;
    return &(gLights[index].light.*colour);
}

// Callers put alpha first, while D3DCOLORVALUE holds r, g, b, a: {0.5, 1, 0, 0} is stored as red
// 1, green 0, blue 0, alpha 0.5. A null argb leaves the record as it was.
void StoreColour(int index, D3DCOLORVALUE D3DLIGHT8::*colour, const float* argb) {
    D3DCOLORVALUE* target = RecordColour(index, colour);
    if (!target || !argb)
        return;
    *target = D3DCOLORVALUE{argb[1], argb[2], argb[3], argb[0]};
}

} // namespace

// The direction (1, 1, 2), about (0.41, 0.41, 0.82) once normalised, goes into the records only.
// gLightDir is not touched, and it is the one that Lights_Apply sends.
void Lights_InitDefaults() {
    std::memset(gLights, 0, sizeof(gLights));
    Vec3 direction;
    Vec3_Set(&direction, 1.0f, 1.0f, 2.0f);
    Vec3_Normalize(&direction);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        D3DLIGHT8& light = gLights[i].light;
        // Zero is none of the Direct3D light types, so records 1 and up hold no usable type until
        // one is set.
        light.Type = i == 0 ? D3DLIGHT_DIRECTIONAL : static_cast<D3DLIGHTTYPE>(0);
        gLights[i].enabled = i == 0 ? 1 : 0;
        light.Position = {0.0f, -10.0f, 5.0f};
        light.Direction = {direction.x, direction.y, direction.z};
        light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        light.Specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        light.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        light.Range = 100.0f;
        light.Falloff = 0.6f;
        light.Attenuation0 = 1.0f;
        light.Attenuation1 = 0.05f;
        light.Attenuation2 = 0.001f;
        light.Theta = 0.0f;
        light.Phi = 0.0f;
    }
}

void Lights_SetAmbient(int index, const float* argb) {
    StoreColour(index, &D3DLIGHT8::Ambient, argb);
}

void Lights_SetDiffuse(int index, const float* argb) {
    StoreColour(index, &D3DLIGHT8::Diffuse, argb);
}

void Lights_SetSpecular(int index, const float* argb) {
    StoreColour(index, &D3DLIGHT8::Specular, argb);
}

// Record 0 keeps its specular colour and its alpha values; only the red, green and blue of ambient
// and diffuse go back to white.
void Lights_Reset() {
    D3DLIGHT8& light = gLights[0].light;
    light.Ambient.r = light.Ambient.g = light.Ambient.b = 1.0f;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    Vec3_Set(&gLightDir, 1.0f, 1.0f, 1.0f);
    Vec3_Normalize(&gLightDir);
    Lights_Apply();
}

// Builds a separate D3DLIGHT8, so the range of 5000 and the zero alphas used for the device do not
// overwrite record 0. Without a device it does nothing, and the table keeps its values for a later
// call.
void Lights_Apply() {
    IDirect3DDevice8* device = gD3DDevice;
    if (!device)
        return;
    const D3DLIGHT8& record = gLights[0].light;
    D3DLIGHT8 light;
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{record.Diffuse.r, record.Diffuse.g, record.Diffuse.b, 0.0f};
    light.Specular = D3DCOLORVALUE{record.Specular.r, record.Specular.g, record.Specular.b, 0.0f};
    light.Ambient = D3DCOLORVALUE{record.Ambient.r, record.Ambient.g, record.Ambient.b, 0.0f};
    light.Direction = {gLightDir.x, gLightDir.y, gLightDir.z};
    light.Range = 5000.0f;
    light.Attenuation0 = 1.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    // The device remembers which lights are enabled, so the others are switched off explicitly.
    for (DWORD i = 1; i < kDeviceLights; ++i)
        device->LightEnable(i, FALSE);

    // Drawing that lights its own geometry sets its own material after this one.
    D3DMATERIAL8 material;
    std::memset(&material, 0, sizeof(material));
    material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    device->SetMaterial(&material);
}

void Scene_InitLightsAndFog() {
    Fog_Apply();
    Lights_InitDefaults();
}
