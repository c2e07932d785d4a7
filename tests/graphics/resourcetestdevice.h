// What the texture, image and buffer tests share: a recording device as the game's
// device (framework globals and hooks as the main glue sets them), the fatal path caught
// through the framework's hooks, a device reset through the framework, and image files
// in a scratch folder that is the working folder while the test runs. The gl tests'
// fixture (gldevicefixture.h) takes its hooks and TGA writers from here too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "graphics/deviceresource.h"
#include "graphics/pixelformat.h"
#include "platform/d3d8/d3d8record.h"
#include "platform/d3d8/d3d8test.h"
#include "tests/support/testsupport.h"

namespace resourcetest {

inline std::vector<std::string>& FatalReports() {
    static std::vector<std::string> reports;
    return reports;
}

// The framework's hooks as the main glue sets them, with fatal reports collected in
// FatalReports instead of shown.
inline SDeviceHooks FrameworkHooks() {
    SDeviceHooks hooks = {};
    hooks.initResources = Resources_InitDeviceObjects;
    hooks.restoreResources = Resources_RestoreDeviceObjects;
    hooks.invalidateResources = Resources_InvalidateDeviceObjects;
    hooks.deleteResources = Resources_DeleteDeviceObjects;
    hooks.showErrorReport = [](const char* text) { FatalReports().push_back(text); };
    hooks.closeWindow = [](HWND) {};
    return hooks;
}

// An uncompressed true-colour TGA, rows top first; pixel(x, y) gives 0xRRGGBB. With alpha
// it has 32 bits per texel (8 of them alpha, every texel opaque), else 24.
template <typename Pixel>
std::vector<uint8_t> UncompressedTga(uint32_t width, uint32_t height, bool alpha, Pixel pixel) {
    std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    b.push_back(static_cast<uint8_t>(width));
    b.push_back(static_cast<uint8_t>(width >> 8));
    b.push_back(static_cast<uint8_t>(height));
    b.push_back(static_cast<uint8_t>(height >> 8));
    b.push_back(alpha ? 32 : 24);
    b.push_back(alpha ? 0x28 : 0x20);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            b.push_back(static_cast<uint8_t>(rgb));
            b.push_back(static_cast<uint8_t>(rgb >> 8));
            b.push_back(static_cast<uint8_t>(rgb >> 16));
            if (alpha)
                b.push_back(0xFF);
        }
    }
    return b;
}

template <typename Pixel>
std::vector<uint8_t> Tga24(uint32_t width, uint32_t height, Pixel pixel) {
    return UncompressedTga(width, height, false, pixel);
}

template <typename Pixel>
std::vector<uint8_t> Tga32(uint32_t width, uint32_t height, Pixel pixel) {
    return UncompressedTga(width, height, true, pixel);
}

// What the draws left bound would keep released objects alive past the device.
inline void UnbindDrawResources(IDirect3DDevice8* device) {
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
}

class ResourceDeviceTest : public ::testing::Test {
protected:
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};
    testsupport::ScratchDir scratch{"resources"};
    std::filesystem::path previousFolder;
    std::filesystem::path folder; // the scratch folder, absolute

    void SetUp() override {
        D3D8Test_ResetControls();
        FatalReports().clear();
        gDeviceResources.scopeCounter = 0;
        gDeviceResources.currentScope = 0;
        previousFolder = std::filesystem::current_path();
        folder = std::filesystem::absolute(scratch.path());
        std::filesystem::current_path(folder);

        Device_SetHooks(FrameworkHooks());

        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 48;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        ASSERT_NE(device, nullptr);
        gD3DDevice = device;
        gPresentParams = parameters;
        gHWnd = nullptr;
        gTextureMemAfter = 64u * 1024u * 1024u;
        ASSERT_EQ(App_RestoreDeviceObjects(), 0); // back buffer, its format and size
        gScreenWidth = 64;
        gScreenHeight = 48;
        PixelFormat_ProbeSupported();
        ASSERT_GT(gSupportedFormats.count, 0u);
        Recorder()->ClearCalls();
    }

    // A derived TearDown releases its own objects, then calls this.
    void TearDown() override {
        if (device)
            UnbindDrawResources(device);
        if (gBackBuffer)
            gBackBuffer->Release();
        gBackBuffer = nullptr;
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "a device object was not released";
        }
        gD3DDevice = nullptr;
        Device_SetHooks(SDeviceHooks{});
        D3D8Test_ResetControls();
        std::filesystem::current_path(previousFolder);
        EXPECT_EQ(gDeviceResources.count, 0u) << "a resource was left listed";
    }

    ID3D8Recorder* Recorder() { return D3D8Record_Recorder(device); }

    // The recorded calls that begin with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : Recorder()->Calls()) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    // The "#n" the last recorded creation starting with the prefix handed out; empty when
    // there is none.
    std::string MadeId(const std::string& prefix) {
        const std::vector<std::string> made = Calls(prefix);
        if (made.empty())
            return "";
        const size_t hash = made.back().rfind('#');
        return hash == std::string::npos ? "" : made.back().substr(hash);
    }

    // A lost device reset through the framework: every resource invalidated, the device
    // reset, every resource restored.
    void ResetDevice() {
        D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
        ASSERT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
        ASSERT_EQ(App_Reset3dEnv(), 0);
        D3D8Test_SetDeviceLoss(D3D_OK);
    }

    void WriteFile(const std::string& relativePath, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = folder / relativePath;
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteFileBytes(path.string(), bytes);
    }
};

} // namespace resourcetest
