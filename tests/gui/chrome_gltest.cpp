// The GUI's drawing on the OpenGL device, read back at chosen pixels: the menu chrome at
// 800 x 600 and 1024 x 768 from an atlas whose texels tell where they come from (red = x,
// green = y), a hovered framed button, an out-of-range edit field and a window's shadow.
#include "tests/graphics/gldevicefixture.h"

#include <functional>

#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/gui.h"

namespace {

const DWORD kClear = 0x102030;

class GuiGlTest : public gldevicetest::GlDeviceTest {
protected:
    GuiGlTest(int width = 800, int height = 600) : GlDeviceTest(width, height) {}

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        WorkInScratchFolder("guigl");
        ASSERT_EQ(App_RestoreDeviceObjects(), 0);
        ASSERT_EQ(Sprite_Create(), S_OK);
        ASSERT_EQ(SharedBuffers_Create(), S_OK);
        WndMgr_Init(); // the edge textures are not in the scratch folder: the test's own
    }

    void TearDown() override {
        if (rootWnd)
            WndMgr_Shutdown();
        for (Texture* t : {&atlas, &white, &grey, &black}) {
            t->Release();
        }
        gSkinAtlas1 = nullptr;
        Gui_DefineSkinFrames();
        SharedBuffers_Release();
        Sprite_Release();
        GlDeviceTest::TearDown();
    }

    void MakeTexture(Texture* texture, int width, int height,
                     const std::function<DWORD(uint32_t, uint32_t)>& texel) {
        const std::vector<uint8_t> tga =
            resourcetest::Tga32((uint32_t)width, (uint32_t)height, texel);
        ASSERT_EQ(texture->CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_UNKNOWN),
                  S_OK);
        ASSERT_NE(texture->GetDeviceTexture(), nullptr);
    }

    std::vector<DWORD> Render(const std::function<void()>& draw) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                      0xFF000000 | kClear, 1.0f, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        App_Begin2D();
        draw();
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return ReadBack();
    }

    Texture atlas, white, grey, black;
};

// The texel's own coordinates as its colour.
DWORD WhereFrom(uint32_t x, uint32_t y) {
    return (x << 16) | (y << 8) | 0x40;
}

void CheckChrome(GuiGlTest* test, const std::vector<DWORD>& pixels, int width, int height,
                 const std::function<DWORD(const std::vector<DWORD>&, int, int)>& pixel) {
    const int l = 256, t = 126, r = width - 34, b = height - 44;
    // No gap: the chrome covers the whole screen when the menu stands.
    int gaps = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixel(pixels, x, y) == kClear && gaps++ < 3)
                ADD_FAILURE() << "uncovered pixel at (" << x << ", " << y << ")";
    // Pieces at their own size copy their texels.
    struct SSample {
        int x, y;
        uint32_t u, v;
    };
    const SSample samples[] = {
        {0, 0, 0, 0},               // top band, first piece
        {l - 179, t - 100, 77, 26}, // its last column, beside the first strip
        {l + 76, t - 100, 78, 26},  // the second piece's first column
        {l - 80, t - 1, 34, 125},   // second band, inner piece
        {r + 33, b - 60, 147, 126}, // bottom band, right piece
        {0, height - 1, 0, 229},    // bottom-left corner
    };
    for (const SSample& s : samples)
        EXPECT_EQ(pixel(pixels, s.x, s.y), WhereFrom(s.u, s.v)) << s.x << ", " << s.y;
    // Stretched one-texel strips stay sharp: every pixel of the span is that one texel
    // column (top band) or row (body), with nothing of its neighbours.
    for (int x = l - 178; x < l + 76; x += 7)
        EXPECT_EQ(pixel(pixels, x, t - 100) >> 16, 78u) << x;
    for (int x = l + 138; x < r + 34; x += 11)
        EXPECT_EQ(pixel(pixels, x, t - 50) >> 16, 140u) << x;
    for (int y = t; y < b - 60; y += 9) {
        EXPECT_EQ(pixel(pixels, (l + r) / 2, y), WhereFrom(114, 126)) << y; // the page
        EXPECT_EQ((pixel(pixels, l - 10, y) >> 8) & 0xFF, 126u) << y;
    }
    (void)test;
}

TEST_F(GuiGlTest, TheChromeAt800x600HasNoGapAndSharpStrips) {
    MakeTexture(&atlas, 256, 256, WhereFrom);
    gSkinAtlas1 = &atlas;
    Gui_DefineSkinFrames();
    gFrameOffset = 0.0f;
    const std::vector<DWORD> pixels = Render([] { Gui_DrawFrame(); });
    ASSERT_FALSE(pixels.empty());
    CheckChrome(this, pixels, 800, 600,
                [this](const std::vector<DWORD>& p, int x, int y) { return Pixel(p, x, y); });
}

class GuiGl1024Test : public GuiGlTest {
protected:
    GuiGl1024Test() : GuiGlTest(1024, 768) {}
};

TEST_F(GuiGl1024Test, TheChromeAt1024x768HasNoGapAndSharpStrips) {
    MakeTexture(&atlas, 256, 256, WhereFrom);
    gSkinAtlas1 = &atlas;
    Gui_DefineSkinFrames();
    gFrameOffset = 0.0f;
    const std::vector<DWORD> pixels = Render([] { Gui_DrawFrame(); });
    ASSERT_FALSE(pixels.empty());
    CheckChrome(this, pixels, 1024, 768,
                [this](const std::vector<DWORD>& p, int x, int y) { return Pixel(p, x, y); });
}

TEST_F(GuiGlTest, AHoveredFramedButtonIsTintedLighter) {
    MakeTexture(&grey, 16, 16, [](uint32_t, uint32_t) { return 0x808080u; });
    gTexClientEdgeOut = &grey;
    gTexClientEdgeIn = &grey;
    gTexWinEdgeShadow = nullptr;
    CGuiButton button;
    button.Create(100, 100, 200, 140, nullptr, WS_GUI_NOFRAME);
    const std::vector<DWORD> plain = Render([] { WndMgr_DrawAll(); });
    hoverWnd = &button;
    const std::vector<DWORD> hovered = Render([] { WndMgr_DrawAll(); });
    hoverWnd = nullptr;
    EXPECT_LE(testsupport::RgbDistance(Pixel(plain, 150, 120), 0x808080), 2);
    EXPECT_LE(testsupport::RgbDistance(Pixel(hovered, 150, 120), 0xC0C0C0), 2);
    EXPECT_EQ(gFrameSpecular, 0xFF000000u); // put back after the frame
    button.Destroy();
}

TEST_F(GuiGlTest, AnOutOfRangeFieldHasARedFrame) {
    MakeTexture(&white, 16, 16, [](uint32_t, uint32_t) { return 0xFFFFFFu; });
    gTexClientEdge = &white;
    CGuiEditPos field;
    field.Create(100, 100, 300, 130, nullptr, WS_GUI_SUNKEN);
    const std::vector<DWORD> normal = Render([] { WndMgr_DrawAll(); });
    field.outOfRange = 1;
    const std::vector<DWORD> red = Render([] { WndMgr_DrawAll(); });
    EXPECT_EQ(Pixel(normal, 102, 115), 0xFFFFFFu);
    EXPECT_EQ(Pixel(red, 102, 115), 0xFF0000u);
    EXPECT_EQ(gFrameColor, 0xFFFFFFFFu);
    field.Destroy();
}

TEST_F(GuiGlTest, AWindowCastsItsShadowEightPixelsDownAndRight) {
    MakeTexture(&white, 16, 16, [](uint32_t, uint32_t) { return 0xFFFFFFu; });
    MakeTexture(&black, 16, 16, [](uint32_t, uint32_t) { return 0x000000u; });
    gTexWinEdge = &white;
    gTexWinEdgeShadow = &black;
    CGuiWnd window;
    window.Create(100, 100, 200, 160, nullptr, 0);
    const std::vector<DWORD> pixels = Render([] { WndMgr_DrawAll(); });
    EXPECT_EQ(Pixel(pixels, 150, 130), 0xFFFFFFu); // the window
    EXPECT_EQ(Pixel(pixels, 204, 164), 0x000000u); // its shadow beyond the corner
    EXPECT_EQ(Pixel(pixels, 110, 164), 0x000000u); // under its bottom edge, moved right
    EXPECT_EQ(Pixel(pixels, 104, 164), kClear);    // left of where the shadow starts
    EXPECT_EQ(Pixel(pixels, 104, 96), kClear);     // nothing above
    EXPECT_EQ(Pixel(pixels, 210, 170), kClear);    // nothing past 8 pixels
    window.Destroy();
}

} // namespace
