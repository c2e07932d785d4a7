// The arrow cursor's bitmaps, read the way the device cursor is made from them; the
// game's icon and bitmap resources; solid brushes.
#include "platform/win32/gdi.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A monochrome cursor has no colour bitmap. Its mask holds two 32-row halves, AND above XOR, hence
// the height of 64.
TEST(Gdi, ArrowCursorReadsAsStackedMonochromeMasks) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(nullptr, arrow);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(arrow, &info));
    EXPECT_EQ(nullptr, info.hbmColor);
    EXPECT_EQ(0u, info.xHotspot);
    BITMAP mask = {};
    ASSERT_EQ(static_cast<int>(sizeof(BITMAP)), GetObjectA(info.hbmMask, sizeof(mask), &mask));
    ASSERT_EQ(32, mask.bmWidth);
    ASSERT_EQ(64, mask.bmHeight); // AND and XOR halves
    HDC context = CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, context);
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = 32;
    request.bmiHeader.biHeight = 64; // bottom-up
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    // At 32 bits per pixel a row is exactly 32 DWORDs with no padding, so the lambda below can
    // index by 32 per row.
    std::vector<DWORD> bits(32 * 64);
    ASSERT_EQ(64, GetDIBits(context, info.hbmMask, 0, 64, bits.data(), &request, DIB_RGB_COLORS));
    // Bottom-up: the AND half's top row (the tip) is the last row read.
    const auto at = [&](int x, int topDownRow) { return bits[(63 - topDownRow) * 32 + x]; };
    // One-bit pixels expand to black for 0 and white for 1. A 0 in the AND half makes the cursor
    // cover the screen, a 1 lets the screen show. With the flipped rows, at(0, 0) reads element 63
    // * 32 = 2016.
    EXPECT_EQ(0x000000u, at(0, 0));      // the tip is opaque ...
    EXPECT_EQ(0xFFFFFFu, at(31, 0));     // ... the far corner transparent
    // Row 32 + 5 is row 5 of the XOR half, which gives the colour where the AND half is 0.
    EXPECT_EQ(0x000000u, at(0, 32 + 5)); // outline: black in the XOR half
    EXPECT_EQ(0xFFFFFFu, at(2, 32 + 5)); // fill: white
    // Without a BITMAPINFO there is no format to convert to, so the call returns 0 lines.
    EXPECT_EQ(0, GetDIBits(context, info.hbmMask, 0, 64, bits.data(), nullptr, DIB_RGB_COLORS));
    EXPECT_TRUE(DeleteDC(context));
    // GetIconInfo hands its bitmaps to the caller, who must delete them. The second delete fails
    // because the handle is no longer valid.
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_FALSE(DeleteObject(info.hbmMask));
}

// The pixels of a 32-bit bitmap, top-down, as GetDIBits reads them.
std::vector<DWORD> ReadColourBitmap(HBITMAP bitmap, int width, int height) {
    HDC context = CreateCompatibleDC(nullptr);
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = -height; // top-down
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits(static_cast<size_t>(width) * height);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(height, GetDIBits(context, bitmap, 0, static_cast<UINT>(height), bits.data(),
                                &request, DIB_RGB_COLORS));
    DeleteDC(context);
    return bits;
}

// Takes a pixel laid out as 0xAARRGGBB and requires full opacity. 0xFFED9D54 passes: red 237 is
// above 200, green 157 lies between 120 and 190, and blue 84 is below 120.
bool IsBoardOrange(DWORD pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (pixel >> 24) == 0xFF && r > 200 && g > 120 && g < 190 && b < 120;
}

TEST(Gdi, GamePicturesAreDrawnPicturesOfTheirSize) {
    struct Case {
        const char* name;
        bool icon;
        WORD id;
        int width, height;
        bool transparentCorner; // an icon's rounded corner lets the background through
    };
    const Case cases[] = {
        {"icon 106", true, IDI_TILTORA, 32, 32, true},
        {"bitmap 114", false, IDB_DIRECTX, 120, 96, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ICONINFO info = {};
        HBITMAP colour = nullptr;
        // Icon and bitmap reach the shared pixel checks through the same colour handle; only the
        // icon path also fills in a mask.
        if (test.icon) {
            HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(test.id));
            ASSERT_NE(nullptr, icon);
            EXPECT_EQ(icon, LoadIconA(nullptr, MAKEINTRESOURCEA(test.id))); // shared
            ASSERT_TRUE(GetIconInfo(icon, &info));
            EXPECT_TRUE(info.fIcon);
            // An icon's hotspot is its centre, 16 for a width of 32.
            EXPECT_EQ(static_cast<DWORD>(test.width / 2), info.xHotspot);
            colour = info.hbmColor;
        } else {
            colour = LoadBitmapA(nullptr, MAKEINTRESOURCEA(test.id));
        }
        ASSERT_NE(nullptr, colour);
        BITMAP shape = {};
        ASSERT_EQ(static_cast<int>(sizeof(BITMAP)), GetObjectA(colour, sizeof(shape), &shape));
        EXPECT_EQ(test.width, shape.bmWidth);
        EXPECT_EQ(test.height, shape.bmHeight);
        EXPECT_EQ(32, shape.bmBitsPixel);
        const std::vector<DWORD> pixels = ReadColourBitmap(colour, test.width, test.height);
        // A picture, not a flat tile: the board's orange and many shades of the ball.
        std::set<DWORD> distinct(pixels.begin(), pixels.end());
        EXPECT_GT(distinct.size(), 100u);
        int orange = 0;
        for (DWORD pixel : pixels)
            orange += IsBoardOrange(pixel);
        // At least a tenth must be orange: more than 102 of the icon's 1024 pixels, more than 1152
        // of the bitmap's 11520.
        EXPECT_GT(orange, test.width * test.height / 10);
        // The pixels are read top-down, so element 0 is the top-left corner.
        EXPECT_EQ(test.transparentCorner, (pixels[0] >> 24) == 0);
        if (test.icon) {
            // The AND mask is white exactly where the picture is see-through.
            BITMAP maskShape = {};
            ASSERT_EQ(static_cast<int>(sizeof(BITMAP)),
                      GetObjectA(info.hbmMask, sizeof(maskShape), &maskShape));
            EXPECT_EQ(1, maskShape.bmBitsPixel);
            const std::vector<DWORD> mask = ReadColourBitmap(info.hbmMask, test.width, test.height);
            // The cut is at half opacity: alpha 0x7F needs a white mask pixel, 0x80 a black one.
            // ASSERT stops at the first mismatch instead of reporting up to 1024 of them.
            for (size_t i = 0; i < mask.size(); ++i)
                ASSERT_EQ((pixels[i] >> 24) < 0x80 ? 0xFFFFFFu : 0u, mask[i]) << i;
            EXPECT_TRUE(DeleteObject(info.hbmMask));
        }
        EXPECT_TRUE(DeleteObject(colour));
        EXPECT_FALSE(DeleteObject(colour));
    }
    // Clears the thread's last error, so the code read afterwards must come from the failed load.
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadIconA(nullptr, MAKEINTRESOURCEA(107)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    // Icons and bitmaps are looked up by type as well as by number, so an icon's id finds no
    // bitmap.
    EXPECT_EQ(nullptr, LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDI_TILTORA)));
    EXPECT_EQ(nullptr, LoadIconA(nullptr, "named"));
}

TEST(Gdi, SolidBrushKeepsItsColourUntilDeleted) {
    HBRUSH brush = CreateSolidBrush(RGB(237, 157, 84));
    ASSERT_NE(nullptr, brush);
    LOGBRUSH info = {};
    ASSERT_EQ(static_cast<int>(sizeof(LOGBRUSH)), GetObjectA(brush, sizeof(info), &info));
    EXPECT_EQ(static_cast<UINT>(BS_SOLID), info.lbStyle);
    // A COLORREF is 0x00BBGGRR: 237, 157 and 84 are 0xED, 0x9D and 0x54. The order is the reverse
    // of the DIB pixels read above.
    EXPECT_EQ(0x00549DEDu, info.lbColor); // red in the low byte
    // A buffer one byte too small gets nothing and a return of 0, not a partial copy.
    EXPECT_EQ(0, GetObjectA(brush, sizeof(info) - 1, &info));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    // The deleted handle must no longer give access to the brush.
    EXPECT_EQ(0, GetObjectA(brush, sizeof(info), &info));
}

} // namespace
