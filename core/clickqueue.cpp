/*
 * Keeps one pending id that, once nonzero, can only fall until cleared.
 */
#include "core/clickqueue.h"

int gGuiSound = GUISOUND_NONE;

int QueueGuiSound(int id) {
    if (gGuiSound != GUISOUND_NONE && id >= gGuiSound)
        return id;
    gGuiSound = id;
    return id;
}

void Gui_ClearSound() {
    gGuiSound = GUISOUND_NONE;
}
