// The program's resources as the window layer reads them: dialog templates, accelerator
// tables and pictures (icons and bitmaps) by id. The program links its own tables and
// hands them to the layer before WinMain, as the system hands a program its instance;
// with none handed over (a tool, a test program of the layer) every lookup finds nothing.
#pragma once

#include "platform/win32/dialogs.h"
#include "platform/win32/window.h"

#include <cstdint>

// An icon or bitmap: 32-bit pixels 0xAARRGGBB, rows top-down. Icons and bitmaps have ids
// of their own.
struct ResourcePicture {
    int width;
    int height;
    const uint32_t* pixels;
};
enum ResourcePictureKind { kResourceIcon, kResourceBitmap };

struct SResourceTable {
    // nullptr for an id the program has no dialog for.
    const DialogTemplate* (*findDialog)(WORD id);
    // The entries of an accelerator table and their count; nullptr for an unknown id.
    const ACCEL* (*findAccelerators)(WORD id, int* count);
    // nullptr for an id the program has no picture of that kind for.
    const ResourcePicture* (*findPicture)(ResourcePictureKind kind, WORD id);
};

// The table stays the caller's; nullptr takes it back.
void Platform_SetResourceTable(const SResourceTable* table);

// The lookups of the layer, through the table handed over.
const DialogTemplate* Resources_FindDialog(WORD id);
const ACCEL* Resources_FindAccelerators(WORD id, int* count);
const ResourcePicture* Resources_FindPicture(ResourcePictureKind kind, WORD id);
