// A line of text from the fixture font drawn by the OpenGL device and read back at chosen
// pixels: glyph texels lit in the text's colours, transparent texels, the gaps between
// glyphs and each cell's spare row left as the background. Without a display the tests
// choose SDL's offscreen driver themselves; under Xvfb they use it. Mesa's software
// renderer gives the same pixels on every machine.
#include "graphics/font.h"

#include "graphics/texture.h"
#include "tests/graphics/fixtures/fontfixture.h"
#include "tests/graphics/gldevicefixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const DWORD kBackground = 0x204060;

class FontGlTest : public gldevicetest::GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // The font finds its files by the game's relative names.
        WorkInScratchFolder("fontgl");
        std::filesystem::create_directories("Fonts");
        testsupport::WriteFileBytes("Fonts/fixture.fnt", fontfixture::FntBytes());
        testsupport::WriteFileBytes("Fonts/fixture.tga", fontfixture::TgaBytes());
    }

    // "AB.A" at (4, 8): 'A' covers x 4-11, 'B' 13-22 (inked in rows 12-19 only), '.' 24-25
    // and 'A' 27-34, all rows 8-23; row 24 is the spare row that must stay unseen.
    std::vector<DWORD> PrintLine(CFont& font) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground,
                      1.0f, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        font.PrintAt(4.0f, 8.0f, "AB.A");
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return ReadBack();
    }

    void ExpectLine(const std::vector<DWORD>& pixels, DWORD ink) {
        struct SSpot {
            const char* name;
            int x, y;
            bool lit;
        } spots[] = {
            {"A, top left", 4, 8, true},
            {"A, bottom right", 11, 23, true},
            {"A, middle", 8, 15, true},
            {"left of the text", 3, 15, false},
            {"above the text", 8, 7, false},
            {"the spare row under A", 8, 24, false},
            {"the extra advance after A", 12, 15, false},
            {"B's ink, top", 13, 12, true},
            {"B's ink, bottom right", 22, 19, true},
            {"B's transparent top", 17, 9, false},
            {"B's transparent bottom", 17, 21, false},
            {"the dot", 24, 20, true},
            {"after the dot", 26, 20, false},
            {"last A", 30, 16, true},
            {"the spare row under the last A", 30, 24, false},
            {"after the text", 35, 16, false},
        };
        for (const SSpot& spot : spots) {
            const DWORD got = Pixel(pixels, spot.x, spot.y);
            EXPECT_TRUE(testsupport::RgbNear(got, spot.lit ? ink : kBackground, 3))
                << spot.name << " at " << spot.x << "," << spot.y << ": 0x" << std::hex << got;
        }
    }
};

TEST_F(FontGlTest, ALineShowsItsGlyphsInTheTextColour) {
    CFont font;
    ASSERT_EQ(font.Load("Fonts/fixture.fnt"), S_OK);
    ASSERT_NE(font.texture, nullptr);
    ASSERT_NE(font.texture->GetDeviceTexture(), nullptr);
    font.SetColor(0xFFFF2010);
    ExpectLine(PrintLine(font), 0xFF2010);
    font.Release();
}

TEST_F(FontGlTest, TheSecondColourAddsWhereTheCallerTurnsSpecularOn) {
    CFont font;
    ASSERT_EQ(font.Load("Fonts/fixture.fnt"), S_OK);
    font.SetColor(0xFF800000);
    font.SetColor2(0xFF00C020);
    // The font's states leave specular to the caller: off, the second colour is not seen.
    ExpectLine(PrintLine(font), 0x800000);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    ExpectLine(PrintLine(font), 0x80C020);
    DWORD specular = 0;
    device->GetRenderState(D3DRS_SPECULARENABLE, &specular);
    EXPECT_EQ(specular, DWORD(TRUE));
    font.Release();
}

// The ellipsis 0x85 of the fixture's second glyph table: after 'A' at x 4, its cell is
// x 13-21 with ink in rows 20-23 only. A plain file has no such glyph and leaves it out.
TEST_F(FontGlTest, AnEllipsisFromTheSecondGlyphTableIsDrawn) {
    testsupport::WriteFileBytes("Fonts/fixturehigh.fnt",
                                fontfixture::FntBytes(fontfixture::SHeader(), true));
    struct SCase {
        const char* path;
        bool drawn;
    } cases[] = {{"Fonts/fixture.fnt", false}, {"Fonts/fixturehigh.fnt", true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        CFont font;
        ASSERT_EQ(font.Load(c.path), S_OK);
        font.SetColor(0xFFFF2010);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground,
                      1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        font.PrintAt(4.0f, 8.0f, "A\x85");
        ASSERT_EQ(device->EndScene(), D3D_OK);
        const std::vector<DWORD> pixels = ReadBack();
        const DWORD ink = 0xFF2010;
        EXPECT_TRUE(testsupport::RgbNear(Pixel(pixels, 8, 15), ink, 3)) << "the A";
        EXPECT_TRUE(testsupport::RgbNear(Pixel(pixels, 13, 20), c.drawn ? ink : kBackground, 3));
        EXPECT_TRUE(testsupport::RgbNear(Pixel(pixels, 21, 23), c.drawn ? ink : kBackground, 3));
        EXPECT_TRUE(testsupport::RgbNear(Pixel(pixels, 17, 12), kBackground, 3))
            << "above the dots";
        EXPECT_TRUE(testsupport::RgbNear(Pixel(pixels, 22, 21), kBackground, 3)) << "after it";
        font.Release();
    }
}

#if defined(TILTORA_DATA_STAGE)

// The game's small font draws "More levels to be unlocked" with its ellipsis: ink right
// of where "abc" ends, and none there when only "abc" is printed.
TEST_F(FontGlTest, TheShippedSmallFontDrawsTheEllipsis) {
    const std::string path =
        (std::filesystem::relative(TILTORA_DATA_STAGE, std::filesystem::current_path()) /
         "Tmap/_fontSmall.fnt")
            .generic_string();
    CFont font;
    ASSERT_EQ(font.Load(path.c_str()), S_OK) << path;
    ASSERT_NE(font.texture, nullptr);
    SIZE plain = {}, withEllipsis = {};
    font.MeasureText("abc", &plain);
    font.MeasureText("abc\x85", &withEllipsis);
    ASSERT_GT(withEllipsis.cx, plain.cx + 4);
    ASSERT_LT(4 + withEllipsis.cx, backBufferWidth);
    auto litRightOfAbc = [&](const char* text) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        font.PrintAt(4.0f, 4.0f, "%s", text);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        const std::vector<DWORD> pixels = ReadBack();
        int lit = 0;
        for (int y = 0; y < backBufferHeight; ++y)
            for (int x = 4 + plain.cx; x < backBufferWidth; ++x)
                lit += (Pixel(pixels, x, y) & 0xFF) > 0x80;
        return lit;
    };
    EXPECT_EQ(litRightOfAbc("abc"), 0);
    // Three dots of at least a pixel each.
    EXPECT_GE(litRightOfAbc("abc\x85"), 3);
    font.Release();
}

#endif

} // namespace
