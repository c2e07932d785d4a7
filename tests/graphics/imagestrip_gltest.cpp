// Image strips and sprites drawn by the OpenGL device at 800 x 600 and read back at chosen
// pixels: a nine-sliced frame from a texture with one colour per slice, a sprite at its own
// size copied texel for texel, and a turned sprite. The device is set up as the game sets it
// (the framework's restore states, then the 2D drawing setup). Without a display the tests
// choose SDL's offscreen driver themselves; under Xvfb they use it. Mesa's software
// renderer gives the same pixels on every machine.
#include "graphics/imagestrip.h"
#include "graphics/sprite.h"

#include "core/d3dapp.h"
#include "graphics/sharedbuffers.h"
#include "graphics/texture.h"
#include "tests/graphics/gldevicefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const DWORD kClear = 0x102030;

using testsupport::RgbDistance;

struct SSample {
    const char* name;
    int x, y;
    DWORD colour;
};

class ImageStripGlTest : public gldevicetest::GlDeviceTest {
protected:
    ImageStripGlTest() : GlDeviceTest(800, 600) {}

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(App_RestoreDeviceObjects(), 0); // the framework's states: cull clockwise, ...
        ASSERT_EQ(Sprite_Create(), S_OK);
        ASSERT_EQ(SharedBuffers_Create(), S_OK);
        App_Begin2D();
    }

    void TearDown() override {
        SharedBuffers_Release();
        Sprite_Release();
        GlDeviceTest::TearDown();
    }

    void MakeTexture(Texture* texture, int width, int height,
                     const std::function<DWORD(int, int)>& texel) {
        const std::vector<uint8_t> tga =
            resourcetest::Tga32((uint32_t)width, (uint32_t)height,
                                [&texel](uint32_t x, uint32_t y) { return texel((int)x, (int)y); });
        ASSERT_EQ(texture->CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_UNKNOWN),
                  S_OK);
        ASSERT_NE(texture->GetDeviceTexture(), nullptr);
        ASSERT_EQ(texture->width, (uint32_t)width);
        ASSERT_EQ(texture->height, (uint32_t)height);
    }

    // Clears, runs the drawing inside a scene and reads the back buffer back.
    std::vector<DWORD> Render(const std::function<void()>& draw) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                      0xFF000000 | kClear, 1.0f, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        draw();
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return ReadBack();
    }

    void ExpectSamples(const std::vector<DWORD>& pixels, const SSample* samples, size_t count,
                       int tolerance) {
        for (size_t i = 0; i < count; ++i) {
            const SSample& s = samples[i];
            const DWORD got = Pixel(pixels, s.x, s.y);
            EXPECT_LE(RgbDistance(got, s.colour), tolerance)
                << s.name << " at (" << s.x << ", " << s.y << "): got 0x" << std::hex << got
                << ", expected 0x" << s.colour;
        }
    }
};

// One colour per slice of a 64 x 64 frame cut at 16 and 48 texels.
DWORD SliceColour(int x, int y) {
    static const DWORD kSlices[3][3] = {
        {0xFF0000, 0x00FF00, 0x0000FF},
        {0xFFFF00, 0xFFFFFF, 0xFF00FF},
        {0x00FFFF, 0x808080, 0xFF8000},
    };
    const int column = x < 16 ? 0 : (x < 48 ? 1 : 2);
    const int row = y < 16 ? 0 : (y < 48 ? 1 : 2);
    return kSlices[row][column];
}

TEST_F(ImageStripGlTest, ANineSlicedFrameKeepsItsCornersAndStretchesTheRest) {
    Texture atlas;
    MakeTexture(&atlas, 64, 64, SliceColour);
    CImageStrip frame;
    frame.SplitBorders(&atlas, RECT{0, 0, 64, 64}, 16, 48, 16, 48, 1, 0);
    // Cells on screen: x 100-116, 116-484, 484-500; y 100-116, 116-384, 384-400.
    const std::vector<DWORD> pixels = Render([&] { frame.DrawFrame(100, 100, 500, 400, 0); });

    // The corners are copied texel for texel, so their borders are exact to the pixel.
    const SSample exact[] = {
        {"top-left corner, first pixel", 100, 100, 0xFF0000},
        {"top-left corner, last column", 115, 108, 0xFF0000},
        {"top edge begins", 116, 108, 0x00FF00},
        {"top-left corner, last row", 108, 115, 0xFF0000},
        {"left edge begins", 108, 116, 0xFFFF00},
        {"top-right corner begins", 484, 100, 0x0000FF},
        {"top-right corner, last pixel", 499, 115, 0x0000FF},
        {"bottom-left corner begins", 100, 384, 0x00FFFF},
        {"bottom-left corner, last pixel", 115, 399, 0x00FFFF},
        {"bottom-right corner begins", 484, 384, 0xFF8000},
        {"bottom-right corner, last pixel", 499, 399, 0xFF8000},
        {"left of the frame", 99, 250, kClear},
        {"above the frame", 300, 99, kClear},
        {"right of the frame", 500, 250, kClear},
        {"below the frame", 300, 400, kClear},
    };
    ExpectSamples(pixels, exact, sizeof(exact) / sizeof(exact[0]), 2);

    // The edges stretch along their side and the middle fills the rest.
    const SSample stretched[] = {
        {"top edge", 300, 108, 0x00FF00},
        {"top edge, far", 470, 104, 0x00FF00},
        {"left edge", 108, 250, 0xFFFF00},
        {"left edge, far", 104, 370, 0xFFFF00},
        {"right edge", 492, 250, 0xFF00FF},
        {"bottom edge", 300, 392, 0x808080},
        {"centre", 300, 250, 0xFFFFFF},
        {"centre, near a corner", 120, 120, 0xFFFFFF},
        {"centre, far corner", 470, 370, 0xFFFFFF},
    };
    ExpectSamples(pixels, stretched, sizeof(stretched) / sizeof(stretched[0]), 4);
    atlas.Release();
}

TEST_F(ImageStripGlTest, ARectangleSmallerThanTheFrameShowsTheFrameAtItsOwnSize) {
    Texture atlas;
    MakeTexture(&atlas, 64, 64, SliceColour);
    CImageStrip frame;
    frame.SplitBorders(&atlas, RECT{0, 0, 64, 64}, 16, 48, 16, 48, 1, 0);
    const std::vector<DWORD> pixels = Render([&] { frame.DrawFrame(200, 150, 210, 160, 0); });
    const SSample samples[] = {
        {"top-left texel", 200, 150, 0xFF0000}, {"top edge", 230, 158, 0x00FF00},
        {"middle", 232, 182, 0xFFFFFF},         {"bottom-right texel", 263, 213, 0xFF8000},
        {"past the frame", 264, 182, kClear},   {"below the frame", 232, 214, kClear},
    };
    ExpectSamples(pixels, samples, sizeof(samples) / sizeof(samples[0]), 2);
    atlas.Release();
}

TEST_F(ImageStripGlTest, ASpriteAtItsOwnSizeCopiesEveryTexel) {
    // Every texel its own colour: a shift of half a pixel anywhere would blend neighbours.
    auto texel = [](int x, int y) { return (DWORD)((x * 16) << 16 | (y * 16) << 8 | 0x40); };
    Texture picture;
    MakeTexture(&picture, 16, 16, texel);
    const std::vector<DWORD> pixels = Render([&] { Sprite_Draw(&picture, 10.0f, 20.0f); });
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (RgbDistance(Pixel(pixels, 10 + x, 20 + y), texel(x, y)) > 1 && wrong++ < 5)
                ADD_FAILURE() << "texel (" << x << ", " << y << "): got 0x" << std::hex
                              << Pixel(pixels, 10 + x, 20 + y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Pixel(pixels, 9, 20), kClear);
    EXPECT_EQ(Pixel(pixels, 26, 35), kClear);
    picture.Release();
}

TEST_F(ImageStripGlTest, ATurnedSpriteTurnsCounterClockwise) {
    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    auto quadrant = [](int x, int y) -> DWORD {
        if (y < 32)
            return x < 32 ? 0xFF0000 : 0x00FF00;
        return x < 32 ? 0x0000FF : 0xFFFFFF;
    };
    Texture picture;
    MakeTexture(&picture, 64, 64, quadrant);
    const float radius = 100.0f * std::sqrt(2.0f); // a 200-pixel square about (400, 300)
    const float pi = 3.14159265358979f;
    struct SCase {
        const char* name;
        float angle;
        SSample samples[5];
    } cases[] = {
        {"upright",
         0.0f,
         {{"top left", 350, 250, 0xFF0000},
          {"top right", 450, 250, 0x00FF00},
          {"bottom left", 350, 350, 0x0000FF},
          {"bottom right", 450, 350, 0xFFFFFF},
          {"outside", 295, 300, kClear}}},
        {"a quarter turn",
         pi / 2,
         {{"top left", 350, 250, 0x00FF00},
          {"top right", 450, 250, 0xFFFFFF},
          {"bottom left", 350, 350, 0xFF0000},
          {"bottom right", 450, 350, 0x0000FF},
          {"outside", 400, 195, kClear}}},
        {"an eighth turn: a diamond",
         pi / 4,
         {{"top point", 400, 175, 0x00FF00},
          {"bottom point", 400, 425, 0x0000FF},
          {"left point", 275, 300, 0xFF0000},
          {"right point", 525, 300, 0xFFFFFF},
          {"outside, where the upright square's corner was", 310, 210, kClear}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DWORD> pixels =
            Render([&] { Sprite_DrawRotated(&picture, 400.0f, 300.0f, radius, c.angle); });
        ExpectSamples(pixels, c.samples, 5, 4);
    }
    picture.Release();
}

} // namespace
