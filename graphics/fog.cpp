/*
 * Keeps the fog settings in globals and copies them to the device as render states. Setters store
 * before sending, so values set without a device wait for the next Fog_Apply, which leaves fog off
 * until Fog_Enable.
 */
#include "graphics/fog.h"

#include <cstring>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "platform/d3d8/d3d8.h"

D3DCOLOR gFogColor = 0xFF7F8C93;
// Linear fog from 100 to 1200 leaves a point at depth 650 half fogged.
float gFogStart = 100.0f;
float gFogEnd = 1200.0f;
float gFogDensity = 0.5f;

namespace {

// Float render states travel as the float's bits.
DWORD FloatState(float value) {
    // A plain conversion to DWORD would turn 0.5f into 0; copying the bits gives 0x3F000000.
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The device when it can take fog states, else null.
IDirect3DDevice8* FogDevice() {
    return Fog_TableSupported() ? gD3DDevice : nullptr;
}

} // namespace

int Fog_TableSupported() {
    // The caps are consulted only once a device exists.
    return gD3DDevice && (gDeviceCaps.RasterCaps & D3DPRASTERCAPS_FOGTABLE) ? 1 : 0;
}

void Fog_Apply() {
    IDirect3DDevice8* device = FogDevice();
    if (!device)
        return;
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGCOLOR, gFogColor);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, FloatState(gFogStart));
    device->SetRenderState(D3DRS_FOGEND, FloatState(gFogEnd));
    // Linear mode uses start and end; density matters only to the exponential modes.
    device->SetRenderState(D3DRS_FOGDENSITY, FloatState(gFogDensity));
}

void Fog_SetColor(D3DCOLOR colour) {
    gFogColor = colour;
    if (IDirect3DDevice8* device = FogDevice())
        device->SetRenderState(D3DRS_FOGCOLOR, gFogColor);
}

void Fog_SetRange(float start, float end) {
    gFogStart = start;
    gFogEnd = end;
    if (IDirect3DDevice8* device = FogDevice()) {
        device->SetRenderState(D3DRS_FOGSTART, FloatState(gFogStart));
        device->SetRenderState(D3DRS_FOGEND, FloatState(gFogEnd));
    }
}

void Fog_Enable() {
    if (IDirect3DDevice8* device = FogDevice())
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
}
