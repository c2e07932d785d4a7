// Synthetic SDL events for the input tests: built here and handed to the platform layer
// through SdlEvents_Dispatch, as its event pump would hand real ones on.
#pragma once

#include "platform/win32/sdlevents.h"

#include <SDL.h>

namespace testsupport {

inline void SendFocus(bool gained) {
    // Zeroing the event gives the fields not set below, such as the timestamp, a defined value.
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = 1;
    SdlEvents_Dispatch(event);
}

inline void SendKey(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Type and state both follow from down, so a handler may read either one and see the same
    // thing.
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    // The key code is looked up from the scancode in SDL's current layout, so both fields describe
    // one key.
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SdlEvents_Dispatch(event);
}

// Only the relative movement is filled in; the absolute position stays at 0, 0.
inline void SendMotion(int dx, int dy) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SdlEvents_Dispatch(event);
}

inline void SendWheel(int notches) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    // NORMAL tells the receiver that the sign is not flipped: positive notches turn the wheel away
    // from the user.
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SdlEvents_Dispatch(event);
}

inline void SendButton(Uint8 button, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SdlEvents_Dispatch(event);
}

} // namespace testsupport
