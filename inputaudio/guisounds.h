// The four GUI click sounds and the playing of the click queued this frame
// (core/clickqueue.h holds the queue).
#pragma once

class CSound;

extern CSound gClickEnter;     // "Sound/clickEnter.wav"
extern CSound gClickCancel;    // "Sound/clickCancel.wav"
extern CSound gClickUpDown;    // "Sound/clickUpDown.wav" (loaded, never played)
extern CSound gClickLeftRight; // "Sound/clickLeftRight.wav"

// Loads the four as static sounds with one buffer each, in the order up/down,
// left/right, enter, cancel, one loading step after each (the loading screen's loader).
void GuiSounds_Load();
// Releases the four (shutdown).
void GuiSounds_Free();
// The sound an id plays: NULL for 0, 3 and any unknown id.
CSound* GuiSound_ForId(int id);
// Plays the click of the queued id; the queue is not cleared.
void Gui_PlaySound();
