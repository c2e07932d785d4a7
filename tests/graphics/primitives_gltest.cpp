// A 2D rectangle and outline bands drawn by the OpenGL device and read back at chosen
// pixels: inside coloured, just outside the background. The band is 2.2 pixels wide: it
// covers the pixels whose centres (whole coordinates, as the game's screen space has them)
// lie within 1.1 of its line. Without a display the tests choose SDL's offscreen driver
// themselves.
#include "graphics/linebatch.h"
#include "graphics/primitives.h"

#include "core/d3dapp.h"
#include "graphics/matstack.h"
#include "tests/graphics/gldevicefixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const DWORD kBackground = 0x204060;
const DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class PrimitivesGlTest : public gldevicetest::GlDeviceTest {
protected:
    D3DMATRIX savedViewProj, savedCurrent;

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        savedViewProj = gMatViewProj;
        savedCurrent = gMatCurrent;
        // World x, y are screen pixels, so the outline points below are where they draw.
        Mat_Identity(&gMatViewProj);
        gMatViewProj._11 = 2.0f / (float)backBufferWidth;
        gMatViewProj._41 = -1.0f;
        gMatViewProj._22 = -2.0f / (float)backBufferHeight;
        gMatViewProj._42 = 1.0f;
        Mat_Identity(&gMatCurrent);
    }

    void TearDown() override {
        LineBatch_Begin();
        gMatViewProj = savedViewProj;
        gMatCurrent = savedCurrent;
        GlDeviceTest::TearDown();
    }

    // The 2D setup of every frame, with the game's clockwise culling.
    void BeginFrame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground,
                      1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        App_Begin2D();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    }

    struct SProbe {
        const char* name;
        int x, y;
        DWORD colour;
    };

    void ExpectPixels(const std::vector<DWORD>& pixels, const std::vector<SProbe>& probes) {
        ASSERT_EQ(pixels.size(), (size_t)backBufferWidth * (size_t)backBufferHeight);
        for (const SProbe& probe : probes) {
            const DWORD got = Pixel(pixels, probe.x, probe.y);
            EXPECT_TRUE(testsupport::RgbNear(got, probe.colour, 2))
                << probe.name << " (" << probe.x << ", " << probe.y << "): got 0x" << std::hex
                << got << ", want 0x" << probe.colour;
        }
    }
};

TEST_F(PrimitivesGlTest, ARectangleFillsItsPixelsAndNoMore) {
    BeginFrame();
    const SRect2D rect = {10, 10, 30, 20};
    DrawRect2D(&rect, 0xFF000000 | kRed);
    device->EndScene();
    ExpectPixels(ReadBack(), {
                                 {"inside", 20, 15, kRed},
                                 {"top-left pixel", 10, 10, kRed},
                                 {"bottom-right pixel", 29, 19, kRed},
                                 {"left of it", 9, 15, kBackground},
                                 {"right of it", 30, 15, kBackground},
                                 {"above it", 20, 9, kBackground},
                                 {"below it", 20, 20, kBackground},
                             });
}

TEST_F(PrimitivesGlTest, OutlineBandsCoverTheirLinesTwoPixelsWide) {
    BeginFrame();
    // An open line along row 40 and a closed square whose left side is the closing one.
    LineBatch_Begin();
    LineBatch_Add(8.0f, 40.0f, 0.0f, 0xFF000000 | kGreen);
    LineBatch_Add(56.0f, 40.0f, 0.0f, 0xFF000000 | kGreen);
    LineBatch_Flush(0);
    LineBatch_Begin();
    LineBatch_Add(36.0f, 6.0f, 0.0f, 0xFF000000 | kBlue);
    LineBatch_Add(58.0f, 6.0f, 0.0f, 0xFF000000 | kBlue);
    LineBatch_Add(58.0f, 28.0f, 0.0f, 0xFF000000 | kBlue);
    LineBatch_Add(36.0f, 28.0f, 0.0f, 0xFF000000 | kBlue);
    LineBatch_Flush(1);
    device->EndScene();
    ExpectPixels(ReadBack(), {
                                 {"line, row above its centre", 32, 39, kGreen},
                                 {"line, row below its centre", 32, 40, kGreen},
                                 {"line, two rows up", 32, 37, kBackground},
                                 {"line, two rows down", 32, 42, kBackground},
                                 {"past the line's end", 60, 40, kBackground},
                                 {"square, top side", 47, 6, kBlue},
                                 {"square, right side", 58, 17, kBlue},
                                 {"square, closing left side", 36, 17, kBlue},
                                 {"square, inside", 47, 17, kBackground},
                                 {"square, just inside the top", 47, 9, kBackground},
                             });
}

} // namespace
