/*
 * Opens a Direct3D 8 device on a test window, copies its back buffer into memory and measures how
 * far apart two colours are. ChooseVideoDriver only sets environment variables, which SDL and Mesa
 * read when video starts, so it has to run before the first Create. Create fills the members that
 * ReadBack works from, and Destroy gives them up in the reverse order: device, window, Direct3D
 * object.
 */
#include "tests/support/gltestdevice.h"

#include "platform/d3d8/d3d8test.h"
#include "platform/d3d8/gltestwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

// Steps through the colour a byte at a time from bit 0, so 3 channels cover blue, green and red,
// and a fourth adds alpha. For 0xFF102030 and 0x00122030 the result is 2 with three channels and
// 255 with four.
int LargestChannelDifference(DWORD a, DWORD b, int channels) {
    int largest = 0;
    for (int shift = 0; shift < 8 * channels; shift += 8)
        largest = std::max(largest, std::abs(Channel(a, shift) - Channel(b, shift)));
    return largest;
}

} // namespace

void CGlTestDevice::ChooseVideoDriver() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The last argument 0 keeps a value that is already set, here and above, so the caller's
    // environment wins.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

void CGlTestDevice::Create(int backBufferWidth, int backBufferHeight,
                           D3DFORMAT depthStencilFormat) {
    D3D8Test_ResetControls();
    width = backBufferWidth;
    height = backBufferHeight;
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr) << "no video driver: run under xvfb-run or SDL_VIDEODRIVER=offscreen";
    window = GlTestWindow_Create(width, height);
    ASSERT_NE(window, nullptr);
    parameters = {};
    parameters.Windowed = TRUE;
    parameters.BackBufferWidth = (UINT)width;
    parameters.BackBufferHeight = (UINT)height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.EnableAutoDepthStencil = depthStencilFormat != D3DFMT_UNKNOWN;
    parameters.AutoDepthStencilFormat = depthStencilFormat;
    parameters.hDeviceWindow = window;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &parameters, &device),
              D3D_OK);
}

void CGlTestDevice::Destroy() {
    // Create may have stopped at a failed assertion with the later members still null, so each one
    // is tested first.
    if (device) {
        // Release returns the references that remain; anything but 0 means somebody still holds
        // the device.
        EXPECT_EQ(device->Release(), 0u) << "a device object was not released";
        device = nullptr;
    }
    if (window)
        GlTestWindow_Destroy(window);
    window = nullptr;
    if (d3d) {
        EXPECT_EQ(d3d->Release(), 0u);
        d3d = nullptr;
    }
    D3D8Test_ResetControls();
}

std::vector<DWORD> CGlTestDevice::ReadBack() const {
    std::vector<DWORD> pixels;
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    // The ASSERT_ macros return without a value and cannot stand in a function that returns a
    // vector. A failed EXPECT_ goes on, and the null checks below guard the use and release of
    // each surface.
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(device->CreateImageSurface((UINT)width, (UINT)height, D3DFMT_X8R8G8B8, &image),
              D3D_OK);
    if (back && image) {
        const HRESULT copied = device->CopyRects(back, nullptr, 0, image, nullptr);
        EXPECT_EQ(copied, D3D_OK);
        D3DLOCKED_RECT locked;
        if (copied == D3D_OK && image->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.reserve((size_t)width * (size_t)height);
            for (int y = 0; y < height; ++y) {
                // Pitch counts bytes and may exceed width * 4, so the row is found through a byte
                // pointer and the padding is left out.
                const DWORD* row = reinterpret_cast<const DWORD*>(
                    static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                pixels.insert(pixels.end(), row, row + width);
            }
            image->UnlockRect();
        }
    }
    if (image)
        image->Release();
    if (back)
        back->Release();
    return pixels;
}

int RgbDistance(DWORD a, DWORD b) {
    return LargestChannelDifference(a, b, 3);
}

bool ArgbNear(DWORD got, DWORD want, int tolerance) {
    return LargestChannelDifference(got, want, 4) <= tolerance;
}

} // namespace testsupport
