/*
 * Finds the SDL window behind a window handle. Test windows get made-up handles from a counter and
 * stay in gTestWindows until they are destroyed; a lookup searches that list first and hands other
 * handles to the platform layer. The size query takes no handle and scans SDL's window ids
 * instead.
 */
#include "platform/d3d8/d3d8window.h"

#include "platform/d3d8/gltestwindow.h"
#include "platform/win32/sdlwindow.h"

#include <SDL.h>

#include <vector>

namespace {

struct STestWindow {
    HWND handle;
    SDL_Window* window;
};
std::vector<STestWindow> gTestWindows;
uintptr_t gNextTestHandle = 0x7e570000;

} // namespace

HWND GlTestWindow_Create(int width, int height) {
    if (!Platform_InitVideo())
        return nullptr;
    SDL_Window* window =
        SDL_CreateWindow("Tiltora gl test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
        return nullptr;
    // The handle is a number, not a pointer to follow; counting up keeps a destroyed window's
    // handle from being given out again.
    HWND handle = reinterpret_cast<HWND>(gNextTestHandle++);
    gTestWindows.push_back({handle, window});
    return handle;
}

void GlTestWindow_Destroy(HWND handle) {
    for (size_t i = 0; i < gTestWindows.size(); ++i) {
        if (gTestWindows[i].handle == handle) {
            SDL_DestroyWindow(gTestWindows[i].window);
            gTestWindows.erase(gTestWindows.begin() + (long)i);
            return;
        }
    }
}

SDL_Window* D3D8_WindowFromHwnd(HWND handle) {
    if (!handle)
        return nullptr;
    for (const STestWindow& test : gTestWindows) {
        if (test.handle == handle)
            return test.window;
    }
    return Platform_SdlWindowFromHwnd(handle);
}

bool D3D8_AnyWindowSize(int* width, int* height) {
    // SDL numbers its windows from 1 upwards; the game has one or two.
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (!window)
            continue;
        SDL_GetWindowSize(window, width, height);
        // A window without a size is passed over, so after false the outputs may hold zeros.
        if (*width > 0 && *height > 0)
            return true;
    }
    return false;
}
