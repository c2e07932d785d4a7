// What the graphics gl tests share: an OpenGL device as the game's device (the framework's
// globals and hooks set as the main glue sets them, a fatal report caught as a test
// failure), its back buffer read back as 0xRRGGBB, and a scratch working folder for the
// code that finds files by the game's relative names. The globals the fixture sets are put
// back when the test ends. The recording-device fixture's helpers (TGA files, the hooks)
// serve here too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "graphics/pixelformat.h"
#include "platform/d3d8/d3d8.h"
#include "tests/graphics/resourcetestdevice.h"
#include "tests/support/gltestdevice.h"
#include "tests/support/testsupport.h"

namespace gldevicetest {

using resourcetest::FatalReports;

class GlDeviceTest : public ::testing::Test {
protected:
    // depthStencilFormat D3DFMT_UNKNOWN: no depth-stencil buffer.
    explicit GlDeviceTest(int width = 64, int height = 64,
                          D3DFORMAT depthStencilFormat = D3DFMT_D24S8)
        : backBufferWidth(width), backBufferHeight(height), depthStencil(depthStencilFormat) {}

    static void SetUpTestSuite() { testsupport::CGlTestDevice::ChooseVideoDriver(); }

    const int backBufferWidth, backBufferHeight;
    const D3DFORMAT depthStencil;
    testsupport::CGlTestDevice gl;
    IDirect3DDevice8* device = nullptr;

    // A derived SetUp calls this first and returns when it failed (HasFatalFailure).
    void SetUp() override {
        FatalReports().clear();
        saved = {gDeviceCaps, gPresentParams, gTextureMemAfter, gScreenWidth, gScreenHeight};
        Device_SetHooks(resourcetest::FrameworkHooks());

        gl.Create(backBufferWidth, backBufferHeight, depthStencil);
        if (HasFatalFailure())
            return;
        device = gl.device;
        gD3DDevice = device;
        gPresentParams = gl.parameters;
        device->GetDeviceCaps(&gDeviceCaps);
        gTextureMemAfter = 64u * 1024u * 1024u; // a card that takes 32-bit textures
        gScreenWidth = backBufferWidth;
        gScreenHeight = backBufferHeight;
        PixelFormat_ProbeSupported();
    }

    // A derived TearDown releases its own objects, then calls this.
    void TearDown() override {
        if (device)
            resourcetest::UnbindDrawResources(device);
        if (gBackBuffer)
            gBackBuffer->Release();
        gBackBuffer = nullptr;
        gD3DDevice = nullptr;
        device = nullptr;
        gl.Destroy();
        gDeviceCaps = saved.caps;
        gPresentParams = saved.presentParams;
        gTextureMemAfter = saved.textureMemory;
        gScreenWidth = saved.screenWidth;
        gScreenHeight = saved.screenHeight;
        Device_SetHooks(SDeviceHooks{});
        if (scratch)
            std::filesystem::current_path(previousFolder);
        EXPECT_TRUE(FatalReports().empty()) << FatalReports().front();
    }

    // A fresh scratch folder is the working folder until the test ends.
    void WorkInScratchFolder(const std::string& name) {
        scratch.emplace(name);
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(scratch->path());
    }

    // The back buffer as 0xRRGGBB values, top row first; empty when it cannot be read.
    std::vector<DWORD> ReadBack() const {
        std::vector<DWORD> pixels = gl.ReadBack();
        for (DWORD& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }

    DWORD Pixel(const std::vector<DWORD>& pixels, int x, int y) const {
        return pixels.empty() ? 0xDEADBEEF
                              : pixels[(size_t)y * (size_t)backBufferWidth + (size_t)x];
    }

private:
    struct SSavedGlobals {
        D3DCAPS8 caps;
        D3DPRESENT_PARAMETERS presentParams;
        UINT textureMemory;
        int screenWidth, screenHeight;
    } saved = {};
    std::optional<testsupport::ScratchDir> scratch;
    std::filesystem::path previousFolder;
};

} // namespace gldevicetest
