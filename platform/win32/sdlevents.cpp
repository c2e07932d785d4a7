/*
 * Keeps a list of function pointers and passes each event polled from SDL to them in turn. The
 * pump drains the queue through the dispatch step.
 */
#include "platform/win32/sdlevents.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<SdlEventListener>& Listeners() {
    // Built on first use, so a registration during static initialisation finds a constructed list.
    static std::vector<SdlEventListener> listeners;
    return listeners;
}

} // namespace

void SdlEvents_AddListener(SdlEventListener listener) {
    auto& listeners = Listeners();
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void SdlEvents_RemoveListener(SdlEventListener listener) {
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void SdlEvents_Dispatch(const SDL_Event& event) {
    // A copy: a listener may add or remove listeners while it runs.
    const std::vector<SdlEventListener> listeners = Listeners();
    // A listener removed during this loop still gets the current event; one added waits for the
    // next dispatch.
    for (SdlEventListener listener : listeners)
        listener(event);
}

int SdlEvents_Pump() {
    int handed = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        SdlEvents_Dispatch(event);
        ++handed;
    }
    return handed;
}
