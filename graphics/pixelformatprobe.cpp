/*
 * Finds out which formats of the table the game's device can make textures of, by creating one in
 * each, and traces those it accepts. DeviceAccepts uses gD3DDevice unchecked, so the null test has
 * to come before the probe.
 */
#include "core/appstate.h"
#include "core/trace.h"
#include "graphics/pixelformat.h"

namespace {

// A format counts as supported when the device makes a small managed texture of it.
bool DeviceAccepts(D3DFORMAT format) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(gD3DDevice->CreateTexture(32, 32, 1, 0, format, D3DPOOL_MANAGED, &texture)) ||
        !texture)
        return false;
    texture->Release();
    return true;
}

} // namespace

void PixelFormat_ProbeSupported() {
    if (!gD3DDevice) {
        // Drops the results of an earlier device, so the closest-format searches then return
        // UNKNOWN.
        gSupportedFormats.count = 0;
        return;
    }
    PixelFormat_ProbeWith(DeviceAccepts);
    for (uint32_t i = 0; i < gSupportedFormats.count; ++i) {
        const PixelFormatInfo* row = PixelFormat_Find(gSupportedFormats.formats[i]);
        DebugTrace("texture format %s (%u bits)\n",
                   PixelFormat_GetName(gSupportedFormats.formats[i]),
                   row ? (unsigned)row->bitsPerPixel : 0u);
    }
}
