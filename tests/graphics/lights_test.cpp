// Lights and fog on the recording device: the light records, what reaches the device as
// light 0 and base material, and the fog states on devices with and without table fog.
#include "graphics/lights.h"

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Render states are DWORDs, so Direct3D takes float settings as their raw bits: 0.5f travels as
// 0x3F000000, not as 0. Copying the bytes gives that pattern without a value conversion and lets
// the fog tests compare exactly.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Each test runs on a fresh recording device installed as gD3DDevice. The caps, fog and light
// direction globals are saved in SetUp and put back in TearDown; gLights is not saved, but filled
// with its defaults again before every test.
class LightsTest : public ::testing::Test {
protected:
    IDirect3DDevice8* device = nullptr;
    ID3D8Recorder* recorder = nullptr;
    D3DCAPS8 savedCaps;
    D3DCOLOR savedColour = 0;
    float savedStart = 0.0f, savedEnd = 0.0f;
    Vec3 savedDirection;

    void SetUp() override {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        ASSERT_NE(device, nullptr);
        recorder = D3D8Record_Recorder(device);
        gD3DDevice = device;
        savedCaps = gDeviceCaps;
        savedColour = gFogColor;
        savedStart = gFogStart;
        savedEnd = gFogEnd;
        savedDirection = gLightDir;
        // This must come after the caps are saved, or TearDown would restore the changed flag.
        SetTableFog(true);
        Lights_InitDefaults();
    }

    void TearDown() override {
        gDeviceCaps = savedCaps;
        gFogColor = savedColour;
        gFogStart = savedStart;
        gFogEnd = savedEnd;
        gLightDir = savedDirection;
        // The global is cleared before the release, so it never points at a device this fixture
        // has given up.
        gD3DDevice = nullptr;
        if (device)
            device->Release();
    }

    // Changes one bit of gDeviceCaps and leaves the other caps as they were. A test can call it at
    // any point, since TearDown restores the whole structure.
    void SetTableFog(bool on) {
        if (on)
            gDeviceCaps.RasterCaps |= D3DPRASTERCAPS_FOGTABLE;
        else
            gDeviceCaps.RasterCaps &= ~(DWORD)D3DPRASTERCAPS_FOGTABLE;
    }

    DWORD State(D3DRENDERSTATETYPE state) {
        // A conspicuous start value: if the getter wrote nothing, a check for 0 or 1 would fail
        // instead of passing by luck.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
        return value;
    }

    int CountCalls(const char* prefix) {
        int count = 0;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // The opening bracket in prefixes such as "SetLight(" keeps out calls whose names merely
        // begin the same way.
        for (const std::string& line : recorder->Calls())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(LightsTest, DefaultsMakeLightZeroTheOnlyDirectionalLight) {
    // The length of a vector with components of size 1, 1 and 2, so x is about 0.408 and z about
    // 0.816. These are compared with a tolerance because normalising rounds.
    const float length = std::sqrt(6.0f);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        SCOPED_TRACE(i);
        const D3DLIGHT8& light = gLights[i].light;
        EXPECT_EQ(light.Type, i == 0 ? D3DLIGHT_DIRECTIONAL : (D3DLIGHTTYPE)0);
        EXPECT_EQ(gLights[i].enabled, i == 0 ? 1 : 0);
        EXPECT_EQ(light.Position.y, -10.0f);
        EXPECT_EQ(light.Position.z, 5.0f);
        EXPECT_NEAR(light.Direction.x, 1.0f / length, 1e-6f);
        EXPECT_NEAR(light.Direction.z, 2.0f / length, 1e-6f);
        for (const D3DCOLORVALUE* colour : {&light.Diffuse, &light.Specular, &light.Ambient}) {
            EXPECT_EQ(colour->r, 1.0f);
            EXPECT_EQ(colour->b, 1.0f);
            EXPECT_EQ(colour->a, 0.0f);
        }
        EXPECT_EQ(light.Range, 100.0f);
        EXPECT_EQ(light.Falloff, 0.6f);
        EXPECT_EQ(light.Attenuation0, 1.0f);
        EXPECT_EQ(light.Attenuation1, 0.05f);
        EXPECT_EQ(light.Attenuation2, 0.001f);
        EXPECT_EQ(light.Theta, 0.0f);
    }
}

TEST_F(LightsTest, ColoursAreGivenAlphaFirstAndStoredRedFirst) {
    struct {
        const char* name;
        void (*set)(int, const float*);
        D3DCOLORVALUE D3DLIGHT8::*colour;
    } setters[] = {
        {"ambient", Lights_SetAmbient, &D3DLIGHT8::Ambient},
        {"diffuse", Lights_SetDiffuse, &D3DLIGHT8::Diffuse},
        {"specular", Lights_SetSpecular, &D3DLIGHT8::Specular},
    };
    // Four different values, so any swapped pair shows. The defaults have alpha 0, so reading back
    // 1 also proves that the alpha was written.
    const float argb[4] = {1.0f, 0.66f, 0.5f, 0.25f};
    for (const auto& s : setters) {
        SCOPED_TRACE(s.name);
        Lights_InitDefaults();
        s.set(3, argb);
        const D3DCOLORVALUE& stored = gLights[3].light.*s.colour;
        EXPECT_EQ(stored.r, 0.66f);
        EXPECT_EQ(stored.g, 0.5f);
        EXPECT_EQ(stored.b, 0.25f);
        EXPECT_EQ(stored.a, 1.0f);
        // Outside the table nothing is written.
        SLightRecord before[LIGHT_COUNT];
        std::memcpy(before, gLights, sizeof(before));
        // LIGHT_COUNT is the first index past the end and -1 the last before the start. The null
        // colour comes with a valid index, so there only the pointer can be the reason to write
        // nothing.
        s.set(LIGHT_COUNT, argb);
        s.set(-1, argb);
        s.set(0, nullptr);
        EXPECT_EQ(std::memcmp(before, gLights, sizeof(before)), 0);
    }
}

TEST_F(LightsTest, ApplySendsLightZeroAndABaseMaterial) {
    const float ambient[4] = {1.0f, 0.66f, 0.66f, 0.66f};
    const float specular[4] = {1.0f, 0.2f, 0.3f, 0.4f};
    Lights_SetAmbient(0, ambient);
    Lights_SetSpecular(0, specular);
    // Already of unit length (0.36 + 0.64 = 1). It goes into the global and not into record 0,
    // since the direction sent to the device is expected to come from there.
    Vec3_Set(&gLightDir, 0.0f, 0.6f, -0.8f);
    recorder->ClearCalls();
    Lights_Apply();

    D3DLIGHT8 light;
    ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Ambient.r, 0.66f);
    EXPECT_EQ(light.Ambient.a, 0.0f); // record colours go out without their alphas
    EXPECT_EQ(light.Diffuse.g, 1.0f);
    EXPECT_EQ(light.Specular.b, 0.4f);
    EXPECT_EQ(light.Specular.a, 0.0f);
    EXPECT_EQ(light.Direction.y, 0.6f);
    EXPECT_EQ(light.Direction.z, -0.8f);
    // From here the device values differ from the record on purpose: the defaults hold position y
    // -10, range 100, second attenuation 0.05 and falloff 0.6, and none of these may go out.
    EXPECT_EQ(light.Position.y, 0.0f);
    EXPECT_EQ(light.Range, 5000.0f);
    EXPECT_EQ(light.Attenuation0, 1.0f);
    EXPECT_EQ(light.Attenuation1, 0.0f);
    EXPECT_EQ(light.Falloff, 0.0f);
    for (DWORD i = 0; i < 8; ++i) {
        // Neither TRUE nor FALSE, so an output left unwritten fails the comparison.
        BOOL enabled = 2;
        ASSERT_EQ(device->GetLightEnable(i, &enabled), D3D_OK);
        EXPECT_EQ(enabled, i == 0 ? TRUE : FALSE) << i;
    }
    D3DMATERIAL8 material;
    ASSERT_EQ(device->GetMaterial(&material), D3D_OK);
    // White diffuse and ambient let the light's colours through unscaled, while specular and
    // emissive add nothing.
    EXPECT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_EQ(material.Diffuse.a, 0.0f);
    EXPECT_EQ(material.Ambient.b, 1.0f);
    EXPECT_EQ(material.Specular.r, 0.0f);
    EXPECT_EQ(material.Emissive.g, 0.0f);
    EXPECT_EQ(material.Power, 0.0f);
    // Counts only what Lights_Apply sent, because the call list was cleared just before it.
    EXPECT_EQ(CountCalls("SetLight("), 1);

    // Reset: white ambient and diffuse along (1, 1, 1), applied at once.
    Lights_Reset();
    EXPECT_EQ(gLights[0].light.Ambient.r, 1.0f);
    // 1 / sqrt(3), the normalised form of equal components.
    EXPECT_NEAR(gLightDir.x, 0.57735f, 1e-5f);
    EXPECT_EQ(gLightDir.x, gLightDir.z);
    ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Ambient.g, 1.0f);
    EXPECT_EQ(light.Specular.b, 0.4f); // untouched by the reset
    EXPECT_EQ(light.Direction.y, gLightDir.y);
}

TEST_F(LightsTest, FogStatesOnATableFogDevice) {
    // Fog is switched on first, so the 0 read below must come from the scene setup and not from
    // the device's initial state.
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    Fog_SetColor(0xFF6F6F7F);
    Scene_InitLightsAndFog(); // fog off, the settings to the device, light defaults
    EXPECT_EQ(State(D3DRS_FOGENABLE), 0u);
    EXPECT_EQ(State(D3DRS_FOGCOLOR), 0xFF6F6F7Fu);
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), (DWORD)D3DFOG_LINEAR);
    // The test has set no range yet, so the device is compared with whatever the globals hold.
    EXPECT_EQ(State(D3DRS_FOGSTART), FloatBits(gFogStart));
    EXPECT_EQ(State(D3DRS_FOGEND), FloatBits(gFogEnd));
    EXPECT_EQ(State(D3DRS_FOGDENSITY), FloatBits(0.5f));
    EXPECT_EQ(gLights[0].enabled, 1);

    // With table fog the setters reach the device at once; no Fog_Apply is needed in between.
    Fog_SetRange(50.0f, 350.0f);
    EXPECT_EQ(State(D3DRS_FOGSTART), FloatBits(50.0f));
    EXPECT_EQ(State(D3DRS_FOGEND), FloatBits(350.0f));
    Fog_SetColor(0xFF102030);
    EXPECT_EQ(State(D3DRS_FOGCOLOR), 0xFF102030u);
    Fog_Enable();
    EXPECT_EQ(State(D3DRS_FOGENABLE), 1u);
}

TEST_F(LightsTest, WithoutTableFogTheSettingsAreOnlyKept) {
    SetTableFog(false);
    // Drops the calls made while the device was set up, so the count of zero below covers just the
    // four fog calls.
    recorder->ClearCalls();
    Fog_SetColor(0xFF112233);
    Fog_SetRange(10.0f, 20.0f);
    Fog_Apply();
    Fog_Enable();
    EXPECT_EQ(gFogColor, 0xFF112233u);
    EXPECT_EQ(gFogStart, 10.0f);
    EXPECT_EQ(gFogEnd, 20.0f);
    EXPECT_EQ(CountCalls("SetRenderState("), 0);
    EXPECT_EQ(State(D3DRS_FOGENABLE), 0u);
    // The device still has its own colour, though gFogColor has taken the new one.
    EXPECT_NE(State(D3DRS_FOGCOLOR), 0xFF112233u);
    EXPECT_EQ(Fog_TableSupported(), 0);
}

} // namespace
