// The OpenGL Direct3D device of the gl tests: a small window of its own, one X8R8G8B8 back
// buffer of the window's size, hardware vertex processing, and the back buffer read back
// through CopyRects. Mesa's software renderer gives the same pixels on every machine, so
// the tests compare exact colours or a small tolerance.
#pragma once

#include "platform/d3d8/d3d8.h"

#include <vector>

namespace testsupport {

class CGlTestDevice {
public:
    IDirect3D8* d3d = nullptr;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};
    int width = 0, height = 0;

    // Without a display the tests run on SDL's offscreen driver (EGL, no X server); under
    // Xvfb they use it. Call before the first device (SetUpTestSuite).
    static void ChooseVideoDriver();

    // The layer's test controls at their defaults, then the device; D3DFMT_UNKNOWN for no
    // depth-stencil buffer. A device that cannot be made fails the running test fatally.
    void Create(int backBufferWidth, int backBufferHeight,
                D3DFORMAT depthStencilFormat = D3DFMT_D24S8);
    // Expects the last references to the device and the Direct3D object; the controls are
    // put back to their defaults.
    void Destroy();

    // The back buffer as the X8R8G8B8 image surface holds it, top row first; empty when it
    // cannot be read.
    std::vector<DWORD> ReadBack() const;
};

inline int Channel(DWORD colour, int shift) {
    return (int)((colour >> shift) & 0xFF);
}

// The largest difference between the red, green and blue channels of two colours.
int RgbDistance(DWORD a, DWORD b);
inline bool RgbNear(DWORD got, DWORD want, int tolerance) {
    return RgbDistance(got, want) <= tolerance;
}
// The same over all four channels, alpha too.
bool ArgbNear(DWORD got, DWORD want, int tolerance);

} // namespace testsupport
