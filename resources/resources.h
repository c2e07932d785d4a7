// The game's resource tables: the dialog templates, the accelerator table and the
// pictures (icons and bitmaps), looked up by resource id. The program hands
// gGameResourceTable to the platform layer before WinMain.
#pragma once

#include "platform/win32/resourcetable.h"

extern const SResourceTable gGameResourceTable;

const DialogTemplate* GameResources_FindDialog(WORD id);
const ACCEL* GameResources_FindAccelerators(WORD id, int* count);
const ResourcePicture* GameResources_FindPicture(ResourcePictureKind kind, WORD id);
