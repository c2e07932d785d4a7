// Internal to the platform layer: the one place that takes events from SDL. The window
// layer pumps them during its message loop; every module of the layer that needs them
// (window messages, DirectInput devices) registers a listener and sees every event in
// the order SDL delivered them.
#pragma once

union SDL_Event;

typedef void (*SdlEventListener)(const SDL_Event& event);

// Listeners are called in registration order; adding one twice has no effect.
void SdlEvents_AddListener(SdlEventListener listener);
void SdlEvents_RemoveListener(SdlEventListener listener);

// Takes every pending SDL event and hands each to the listeners. Main thread only.
// Returns the number of events handed on.
int SdlEvents_Pump();

// Hands one event to the listeners (the pump's step; tests feed events through it).
void SdlEvents_Dispatch(const SDL_Event& event);
