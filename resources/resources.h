// The game's resource tables as the platform layer reads them: the dialog templates and
// the accelerator table, looked up by resource id.
#pragma once

#include "platform/dialogs.h"

// nullptr for an id the game has no dialog for.
const DialogTemplate* Resources_FindDialog(WORD id);
// The entries of an accelerator table and their count; nullptr for an unknown id.
const ACCEL* Resources_FindAccelerators(WORD id, int* count);
