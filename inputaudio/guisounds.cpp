/*
 * Loads the four click sounds at startup, maps a queued id to one of them and plays it.
 */
#include "inputaudio/guisounds.h"

#include "core/clickqueue.h"
#include "core/gamestate.h"
#include "inputaudio/sound.h"

CSound gClickEnter;
CSound gClickCancel;
CSound gClickUpDown;
CSound gClickLeftRight;

void GuiSounds_Load() {
    // Paired by index with the paths below, so a change of order has to be made in both arrays.
    CSound* const sounds[] = {&gClickUpDown, &gClickLeftRight, &gClickEnter, &gClickCancel};
    const char* const paths[] = {"Sound/clickUpDown.wav", "Sound/clickLeftRight.wav",
                                 "Sound/clickEnter.wav", "Sound/clickCancel.wav"};
    for (int i = 0; i < 4; ++i) {
        sounds[i]->Load(paths[i], 0, 1);
        Loading_Step();
    }
}

void GuiSounds_Free() {
    gClickEnter.Release();
    gClickCancel.Release();
    gClickUpDown.Release();
    gClickLeftRight.Release();
}

CSound* GuiSound_ForId(int id) {
    switch (id) {
    case GUISOUND_ENTER:
        return &gClickEnter;
    case GUISOUND_CANCEL:
        return &gClickCancel;
    case GUISOUND_LEFTRIGHT:
        return &gClickLeftRight;
    default:
        return nullptr; // none, up/down (silent by design), unknown
    }
}

void Gui_PlaySound() {
    // An id without a sound gives null here, and the frame stays silent.
    if (CSound* sound = GuiSound_ForId(gGuiSound))
        sound->Play();
}
