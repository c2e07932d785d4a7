// The GUI click-sound queue: many handlers may ask for a click in one frame (a page
// change also moves the focus, a click also selects a row); one click plays per frame,
// and the smallest id wins. The sounds themselves are played by inputaudio/guisounds.h.
//
// A state that runs the GUI does, once per frame: Gui_ClearSound, its input and GUI
// update (where widgets and pages queue), then Gui_PlaySound.
#pragma once

enum EGuiSound {
    GUISOUND_NONE = 0,
    GUISOUND_ENTER = 1,     // enter / select
    GUISOUND_CANCEL = 2,    // cancel / back
    GUISOUND_UPDOWN = 3,    // hover, focus move: plays nothing
    GUISOUND_LEFTRIGHT = 4, // a value changed, a locked item
};

// The id queued for this frame, 0 = none.
extern int gGuiSound;

// Queues id unless a nonzero id already queued is smaller or equal; 0 clears the queue.
// Returns id.
int QueueGuiSound(int id);
void Gui_ClearSound();
