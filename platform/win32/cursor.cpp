// System cursors over SDL's cursors. The cursor shows while the display counter is 0 or
// more and a cursor is set, as on the platform.
#include "platform/win32/windowobject.h"

#include "platform/win32/resourcetable.h"

#include <SDL.h>

namespace {

HICON__ gArrow = {SDL_SYSTEM_CURSOR_ARROW, nullptr, nullptr};
HICON__ gIBeam = {SDL_SYSTEM_CURSOR_IBEAM, nullptr, nullptr};
HICON__ gWait = {SDL_SYSTEM_CURSOR_WAIT, nullptr, nullptr};
HICON__ gCross = {SDL_SYSTEM_CURSOR_CROSSHAIR, nullptr, nullptr};
HICON__ gHand = {SDL_SYSTEM_CURSOR_HAND, nullptr, nullptr};

// An icon set as the cursor shows its picture, with the hot spot in its middle.
SDL_Cursor* MakeCursor(const HICON__& shape) {
    // A systemCursor of 0 or more names one of SDL's own shapes; a negative value means the cursor
    // has to be built from the icon's picture.
    if (shape.systemCursor >= 0)
        return SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(shape.systemCursor));
    SDL_Surface* surface = Window_SurfaceFromPicture(shape.picture);
    if (!surface)
        return nullptr;
    // SDL copies the pixels, so the surface is freed at once, whether or not a cursor was made. A
    // 32 by 32 picture gets its hot spot at (16, 16).
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, surface->w / 2, surface->h / 2);
    SDL_FreeSurface(surface);
    return cursor;
}

HCURSOR gCurrent = &gArrow;
int gDisplayCount = 0;

bool VideoRuns() {
    return SDL_WasInit(SDL_INIT_VIDEO) && !Window_Headless();
}

// Brings SDL in line with gCurrent and gDisplayCount. While video is not running both values are
// only remembered, and the next SetCursor or ShowCursor after it starts applies them. The SDL
// cursor is made on first use and kept in the handle; if making it fails, SDL keeps its former
// shape and the next call tries again.
void Apply() {
    if (!VideoRuns())
        return;
    if (gCurrent) {
        if (!gCurrent->cursor)
            gCurrent->cursor = MakeCursor(*gCurrent);
        if (gCurrent->cursor)
            SDL_SetCursor(gCurrent->cursor);
    }
    SDL_ShowCursor(gCurrent && gDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    // Only the predefined cursors, asked for by number and without a module, can be loaded here.
    if (hInstance || !IS_INTRESOURCE(lpCursorName)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    switch (LOWORD(lpCursorName)) {
    case 32512:
        return &gArrow;
    case 32513:
        return &gIBeam;
    case 32514:
        return &gWait;
    case 32515:
        return &gCross;
    case 32649:
        return &gHand;
    default:
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR previous = gCurrent;
    gCurrent = hCursor;
    Apply();
    return previous;
}

HCURSOR GetCursor() {
    return gCurrent;
}

int ShowCursor(BOOL bShow) {
    // Calls add up: two hides take the count from 0 to -2, so it takes two shows before the cursor
    // appears again.
    gDisplayCount += bShow ? 1 : -1;
    Apply();
    return gDisplayCount;
}

BOOL ClipCursor(const RECT* lpRect) {
    // Without video nothing can be confined, so a release succeeds and a rectangle is refused.
    if (!VideoRuns())
        return lpRect ? FALSE : TRUE;
    // SDL confines the pointer to a whole window: the window the rectangle lies in.
    HWND__* confined = nullptr;
    // Only the first top-level window is considered. The comparisons are strict, so a rectangle
    // that merely touches its edge does not count as lying in it.
    if (lpRect) {
        HWND__* window = Window_FirstTopLevel();
        RECT area;
        if (window && GetWindowRect(window, &area) && lpRect->left < area.right &&
            lpRect->right > area.left && lpRect->top < area.bottom && lpRect->bottom > area.top)
            confined = window;
        if (!confined || !confined->sdlWindow)
            return FALSE;
        SDL_SetWindowGrab(confined->sdlWindow, SDL_TRUE);
        return TRUE;
    }
    SDL_Window* grabbed = SDL_GetGrabbedWindow();
    if (grabbed)
        SDL_SetWindowGrab(grabbed, SDL_FALSE);
    return TRUE;
}
