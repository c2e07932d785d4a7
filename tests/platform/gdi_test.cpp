// The arrow cursor's bitmaps, read the way the device cursor is made from them.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    std::vector<DWORD> bits(32 * 64);
    ASSERT_EQ(64, GetDIBits(context, info.hbmMask, 0, 64, bits.data(), &request, DIB_RGB_COLORS));
    // Bottom-up: the AND half's top row (the tip) is the last row read.
    const auto at = [&](int x, int topDownRow) { return bits[(63 - topDownRow) * 32 + x]; };
    EXPECT_EQ(0x000000u, at(0, 0));      // the tip is opaque ...
    EXPECT_EQ(0xFFFFFFu, at(31, 0));     // ... the far corner transparent
    EXPECT_EQ(0x000000u, at(0, 32 + 5)); // outline: black in the XOR half
    EXPECT_EQ(0xFFFFFFu, at(2, 32 + 5)); // fill: white
    EXPECT_EQ(0, GetDIBits(context, info.hbmMask, 0, 64, bits.data(), nullptr, DIB_RGB_COLORS));
    EXPECT_TRUE(DeleteDC(context));
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_FALSE(DeleteObject(info.hbmMask));
}

} // namespace
