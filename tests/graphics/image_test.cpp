// Image on the recording device: which kind of surface it gets, reading it through a
// temporary copy, keeping its picture across a device reset, loading a picture file and
// drawing onto the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/image.h"
#include "tests/graphics/resourcetestdevice.h"

namespace {

using resourcetest::Tga24;
using Lines = std::vector<std::string>;

// Within the 5 x 3 picture used below no channel overflows into the next, so each position has its
// own colour: (4, 2) gives 0x102030 + 0x40 + 0x2000 = 0x104070.
uint32_t Gradient(uint32_t x, uint32_t y) {
    return 0x102030u + x * 0x10u + y * 0x1000u;
}

class ImageTest : public resourcetest::ResourceDeviceTest {
protected:
    // Fills the image's surface from a cleared back buffer.
    void PaintFromBackBuffer(Image& image, D3DCOLOR colour) {
        // The copy takes the image's full size from the back buffer's top left corner, so the
        // image must be no larger than the back buffer. A failed ASSERT here leaves only this
        // helper; the calling test runs on.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        RECT part = {0, 0, (LONG)image.width, (LONG)image.height};
        POINT origin = {0, 0};
        ASSERT_EQ(device->CopyRects(gBackBuffer, &part, 1, image.surface, &origin), D3D_OK);
    }

    // GetPixel needs the image locked, and Unlock has to follow before the next paint or reset.
    // The mask drops the top byte, which carries no colour in an X8R8G8B8 pixel.
    uint32_t PixelOf(Image& image, uint32_t x, uint32_t y) {
        EXPECT_EQ(image.Lock(), 0);
        const uint32_t pixel = image.GetPixel(x, y);
        image.Unlock();
        return pixel & 0xFFFFFF;
    }

    // The back buffer is read through an image surface of fixed size, 64 x 48, so this works only
    // while the back buffer still has that size. The call itself records a CopyRects, which
    // matters to tests that count them.
    uint32_t BackBufferPixel(uint32_t x, uint32_t y) {
        IDirect3DSurface8* copy = nullptr;
        EXPECT_EQ(device->CreateImageSurface(64, 48, gBackBufferFormat, &copy), D3D_OK);
        EXPECT_EQ(device->CopyRects(gBackBuffer, nullptr, 0, copy, nullptr), D3D_OK);
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Pitch counts bytes, so the row offset is added before the cast to 32-bit pixels; x then
        // steps whole pixels.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        copy->UnlockRect();
        copy->Release();
        return pixel & 0xFFFFFF;
    }
};

TEST_F(ImageTest, SurfaceKindsAndHowTheyAreRead) {
    struct Case {
        const char* name;
        int wantsLockable, surfaceOnly;
        Lines made;
        uint32_t lockable;
        bool readThroughCopy;
    } cases[] = {
        {"plain render target", 0, 0, {"CreateRenderTarget(16, 8, 22, 0) = #"}, 0, true},
        {"lockable render target", 1, 0, {"CreateRenderTarget(16, 8, 22, 1) = #"}, 1, false},
        {"image surface", 0, 1, {"CreateImageSurface(16, 8, 22)"}, 0, true},
        {"image surface, lockable asked", 1, 1, {"CreateImageSurface(16, 8, 22)"}, 0, true},
    };
    for (const Case& c : cases) {
        // Only the surfaces made for this case may show up in the list compared below.
        Recorder()->ClearCalls();
        Image image;
        // The format asked for gives way to the back buffer's.
        ASSERT_EQ(image.Create(16, 8, c.wantsLockable, c.surfaceOnly, D3DFMT_R5G6B5), 0) << c.name;
        EXPECT_STREQ(image.name, "Image(16x8)") << c.name;
        EXPECT_EQ(image.format, D3DFMT_X8R8G8B8) << c.name;
        Lines made;
        for (const std::string& call : Recorder()->Calls()) {
            // The cut falls just after '#', dropping whatever follows it, so "... = #7" becomes
            // "... = #". With no '#' the sum stays npos and the whole call is kept.
            if (call.rfind("Create", 0) == 0)
                made.push_back(
                    call.substr(0, call.find('#') + (call.find('#') != std::string::npos)));
        }
        EXPECT_EQ(made, c.made) << c.name;
        EXPECT_EQ(image.lockable, c.lockable) << c.name;

        PaintFromBackBuffer(image, 0xFF00FF40u);
        // Painting has just recorded a CopyRects of its own; without clearing, the count below
        // would be one too high.
        Recorder()->ClearCalls();
        ASSERT_EQ(image.Lock(), 0) << c.name;
        EXPECT_EQ(image.lockSurface != image.surface, c.readThroughCopy) << c.name;
        EXPECT_EQ(Calls("CopyRects").size(), c.readThroughCopy ? 1u : 0u) << c.name;
        EXPECT_EQ(image.GetPixel(15, 7) & 0xFFFFFF, 0x00FF40u) << c.name;
        // Column 16 is the first one past a width of 16, and reads as 0 instead of touching memory
        // beyond the row.
        EXPECT_EQ(image.GetPixel(16, 0), 0u) << c.name << ": outside the surface";
        image.Unlock();
        EXPECT_EQ(image.lockSurface, nullptr) << c.name;
    }
}

TEST_F(ImageTest, AReadBackPictureSurvivesAReset) {
    Image image;
    ASSERT_EQ(image.Create(16, 8, 0, 0, D3DFMT_UNKNOWN), 0);
    PaintFromBackBuffer(image, 0xFF123456u);
    ResetDevice();
    ASSERT_NE(image.surface, nullptr);
    EXPECT_EQ(PixelOf(image, 3, 2), 0u) << "without a picture the surface comes back blank";

    // The reset left the surface blank, so it is painted again before ReadBack keeps the picture
    // in source, from which the next reset refills it.
    PaintFromBackBuffer(image, 0xFF123456u);
    image.ReadBack();
    ASSERT_NE(image.source, nullptr);
    EXPECT_EQ(image.source->width, 16u);
    EXPECT_EQ(image.source->format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(image.source->scope, Resources_ScopeOf(&image)) << "the picture goes with the image";
    ResetDevice();
    EXPECT_EQ(PixelOf(image, 3, 2), 0x123456u);
    EXPECT_EQ(PixelOf(image, 15, 7), 0x123456u);

    image.Release();
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(image.source, nullptr);
}

TEST_F(ImageTest, AScreenSizedImageFollowsTheBackBuffer) {
    Image image;
    // Set before Create, the flag makes the 10 x 10 asked for give way to the back buffer's 64 x
    // 48.
    image.SetScreenSized(1);
    ASSERT_EQ(image.Create(10, 10, 0, 0, D3DFMT_UNKNOWN), 0);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
    // The new size must be in the present parameters before the reset, since the image takes its
    // size from there when it is remade.
    gPresentParams.BackBufferWidth = 80;
    gPresentParams.BackBufferHeight = 60;
    ResetDevice();
    EXPECT_EQ(image.width, 80u);
    EXPECT_EQ(image.height, 60u);
    D3DSURFACE_DESC desc = {};
    // The surface's own description shows that it was really remade, not just that the width field
    // changed.
    image.surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 80u);
}

TEST_F(ImageTest, LoadsAPictureSearchedLikeATexture) {
    // The file lies in the textures folder as a .tga while the load asks for "pic.bmp", so both
    // folder and extension have to be found by the search; name and fileName keep what was asked
    // for.
    WriteFile("textures/pic.tga", Tga24(5, 3, Gradient));
    Image image;
    ASSERT_EQ(image.Load("pic.bmp", 1, 0, D3DFMT_UNKNOWN), S_OK);
    EXPECT_STREQ(image.name, "Image(pic.bmp)");
    EXPECT_STREQ(image.fileName, "pic.bmp");
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(image.surfaceOnly, 1u);
    EXPECT_EQ(image.wantsLockable, 1u);
    // Row 2 and row 0 differ in green, so an upside-down picture would fail here: (4, 2) would
    // read 0x102070.
    EXPECT_EQ(PixelOf(image, 4, 2), Gradient(4, 2)) << "the surface is filled from the picture";
    EXPECT_EQ(PixelOf(image, 0, 0), Gradient(0, 0));

    Image missing;
    EXPECT_EQ(missing.Load("nothing.tga", 0, 0, D3DFMT_UNKNOWN), E_FAIL);
    EXPECT_EQ(missing.deviceState, 0u);
    EXPECT_EQ(missing.surface, nullptr);
    EXPECT_EQ(missing.source, nullptr);
}

TEST_F(ImageTest, DrawCopiesWhatLiesOnTheBackBuffer) {
    WriteFile("tile.tga", Tga24(8, 8, [](uint32_t, uint32_t) { return 0xA0B0C0u; }));
    Image image;
    ASSERT_EQ(image.Load("tile.tga", 0, 0, D3DFMT_UNKNOWN), S_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Only 4 x 4 pixels of the 8 x 8 tile fit, columns 60 to 63 and rows 44 to 47; (63, 47) is the
    // last one covered.
    image.Draw(60, 44);
    EXPECT_EQ(BackBufferPixel(63, 47), 0xA0B0C0u);
    EXPECT_EQ(BackBufferPixel(59, 47), 0u);
    // At -6 the tile's last two columns and rows land on 0 and 1, so (2, 2) keeps the black of the
    // clear.
    image.Draw(-6, -6);
    EXPECT_EQ(BackBufferPixel(1, 1), 0xA0B0C0u);
    EXPECT_EQ(BackBufferPixel(2, 2), 0u);
    // The pixel reads above recorded copies too, so the list is emptied before checking that a
    // tile wholly outside makes none.
    Recorder()->ClearCalls();
    image.Draw(100, 100);
    EXPECT_TRUE(Calls("CopyRects").empty()) << "nothing of it on the back buffer";
}

} // namespace
