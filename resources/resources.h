// The game's resource tables as the platform layer reads them: the dialog templates, the
// accelerator table and the pictures (icons and bitmaps), looked up by resource id.
#pragma once

#include "platform/dialogs.h"

#include <cstdint>

// nullptr for an id the game has no dialog for.
const DialogTemplate* Resources_FindDialog(WORD id);
// The entries of an accelerator table and their count; nullptr for an unknown id.
const ACCEL* Resources_FindAccelerators(WORD id, int* count);

// An icon or bitmap: 32-bit pixels 0xAARRGGBB, rows top-down. Icons and bitmaps have ids
// of their own (icon 106, bitmap 114).
struct ResourcePicture {
    int width;
    int height;
    const uint32_t* pixels;
};
enum ResourcePictureKind { kResourceIcon, kResourceBitmap };
// nullptr for an id the game has no picture of that kind for.
const ResourcePicture* Resources_FindPicture(ResourcePictureKind kind, WORD id);
