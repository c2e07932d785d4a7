/*
 * Handles the messages of the game window and turns them into changes of input, cursor, focus and
 * device state. App_WndProc does its own work first, then offers most messages to Main_MsgProc,
 * and Windows' default handling follows only if that returns nonzero. gAppActive and gAppReady are
 * the shared gates: cursor, toggle and mouse work is skipped while the window is minimised or the
 * device is being rebuilt. Leaving the client area is noticed by polling: a mouse move starts a
 * timer, and the timer posts APP_MSG_MOUSELEAVE once the pointer is gone.
 */
#include "app/app.h"

#include "core/d3dapp.h"
#include "core/options.h"
#include "inputaudio/input.h"

STrackMouseLeave gMouseLeaveTrack = {12, 1, nullptr};

namespace {

void FatalResetFailed() {
    DisplayErrorMsg(D3DAPPERR_RESETFAILED, 1);
}

int RectWidth(const RECT& rect) {
    return rect.right - rect.left;
}

int RectHeight(const RECT& rect) {
    return rect.bottom - rect.top;
}

// The window was moved or resized: snap it back to the least client size, store its
// rectangle in the settings and give the device a back buffer of the new size.
void OnExitSizeMove(HWND window) {
    // Kept before the global is overwritten, since the window already has its new size and this is
    // the only record of the old one.
    const RECT previousClient = gClientRect;
    GetWindowRect(window, &gWindowRect);
    GetClientRect(window, &gClientRect);
    bool tooSmall = false;
    if (RectWidth(gClientRect) < APP_MIN_CLIENT_WIDTH) {
        // Both rectangles grow by the same amount because the frame around the client area keeps
        // its thickness: a client 30 pixels too narrow adds 30 to each right edge.
        const int shortfall = APP_MIN_CLIENT_WIDTH - RectWidth(gClientRect);
        gWindowRect.right += shortfall;
        gClientRect.right += shortfall;
        tooSmall = true;
    }
    if (RectHeight(gClientRect) < APP_MIN_CLIENT_HEIGHT) {
        const int shortfall = APP_MIN_CLIENT_HEIGHT - RectHeight(gClientRect);
        gWindowRect.bottom += shortfall;
        gClientRect.bottom += shortfall;
        tooSmall = true;
    }
    if (tooSmall)
        SetWindowPos(window, nullptr, 0, 0, RectWidth(gWindowRect), RectHeight(gWindowRect),
                     SWP_NOMOVE | SWP_NOZORDER);
    // The outer rectangle in screen coordinates, frame included, taken after the correction so
    // that a too small size is not stored.
    gOptions.windowRect[0] = gWindowRect.left;
    gOptions.windowRect[1] = gWindowRect.top;
    gOptions.windowRect[2] = gWindowRect.right;
    gOptions.windowRect[3] = gWindowRect.bottom;

    // A mere move leaves the size equal and skips the costly device reset.
    if (RectWidth(gClientRect) != RectWidth(previousClient) ||
        RectHeight(gClientRect) != RectHeight(previousClient)) {
        // Holds off the code that checks gAppReady during the reset. It stays 0 if the reset
        // fails. Without a device only the new back buffer size is noted.
        gAppReady = 0;
        gPresentParams.BackBufferWidth = (UINT)RectWidth(gClientRect);
        gPresentParams.BackBufferHeight = (UINT)RectHeight(gClientRect);
        if (gD3DDevice && FAILED(App_Reset3dEnv())) {
            FatalResetFailed();
            return;
        }
        gAppReady = 1;
    }
}

void OnPointerTimer(HWND window) {
    POINT pointer;
    if (!GetCursorPos(&pointer))
        return;
    ScreenToClient(window, &pointer);
    Input_SetMousePos(pointer.x, pointer.y);
    App_UpdateCursorInClient(pointer.x, pointer.y);
}

void OnMouseMove(HWND window, LPARAM lParam) {
    if (!gAppActive || !gAppReady || !gD3DDevice)
        return;
    // The device cursor takes screen coordinates, while the input and the hit test below take
    // client coordinates.
    POINT screen;
    if (GetCursorPos(&screen))
        gD3DDevice->SetCursorPosition(screen.x, screen.y, 0);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    Input_SetMousePos(x, y);
    App_UpdateCursorInClient(x, y);
    // With the mouse captured, moves arrive even from outside the window, so no watch for leaving
    // is started.
    if (GetCapture() != window) {
        gMouseLeaveTrack.cbSize = 12;
        gMouseLeaveTrack.dwFlags = 1;
        gMouseLeaveTrack.hwndTrack = window;
        App_TrackMouseLeave(&gMouseLeaveTrack);
    }
}

} // namespace

int App_TrackMouseLeave(STrackMouseLeave* request) {
    if (!request || request->cbSize < 12 || !IsWindow(request->hwndTrack) ||
        !(request->dwFlags & 1))
        return 0;
    // The timer's id is the flags value, 1 for the request made here. Setting it again for the
    // same window replaces the running timer, so every further move restarts the 100 ms wait.
    SetTimer(request->hwndTrack, request->dwFlags, 100, App_MouseLeaveTimer);
    return 1;
}

void App_MouseLeaveTimer(HWND window, UINT /*message*/, UINT_PTR id, DWORD /*time*/) {
    RECT client;
    if (!GetClientRect(window, &client))
        return;
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    POINT pointer;
    if (!GetCursorPos(&pointer))
        return;
    // Right and bottom edges are exclusive: with a client from x 100 to 900, 899 is inside and 900
    // is not.
    const bool inside = pointer.x >= topLeft.x && pointer.x < bottomRight.x &&
                        pointer.y >= topLeft.y && pointer.y < bottomRight.y;
    // A pointer over another window that covers this one counts as gone too. Otherwise the timer
    // keeps running and looks again.
    if (inside && WindowFromPoint(pointer) == window)
        return;
    // Stopped before posting, so one departure gives one message. The position is relative to the
    // client's corner and may be negative: pointer 95 with the left edge at 100 gives -5, which
    // the signed casts preserve.
    KillTimer(window, id);
    PostMessageA(window, APP_MSG_MOUSELEAVE, (WPARAM)(intptr_t)(pointer.x - topLeft.x),
                 (LPARAM)(pointer.y - topLeft.y));
}

LRESULT App_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        gAppActive = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? 0 : 1;
        break;
    case WM_ACTIVATE:
        gInput.Activate((int)LOWORD(wParam));
        break;
    case WM_PAINT:
        if (gWindowed && gD3DDevice)
            gD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
        break;
    case WM_CLOSE:
        // App_Cleanup takes the device mutex itself, so a running load or toggle ends
        // first; it runs once however often the window is asked to close.
        App_Cleanup();
        DestroyMenu(GetMenu(window));
        PostQuitMessage(0);
        // Returns here because the default handling would destroy the window itself.
        return 0;
    case WM_ACTIVATEAPP:
        if (wParam)
            App_Resume();
        else
            App_Pause();
        break;
    case WM_SETCURSOR:
        if (gAppActive && gAppReady)
            App_UpdateCursor();
        break;
    case WM_GETMINMAXINFO: {
        RECT outer = {0, 0, APP_MIN_CLIENT_WIDTH, APP_MIN_CLIENT_HEIGHT};
        // The tracking limit is for the outer window, so the least client size is enlarged by the
        // frame of the current style.
        AdjustWindowRect(&outer, gWindowStyle, FALSE);
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            info->ptMinTrackSize.x = RectWidth(outer);
            info->ptMinTrackSize.y = RectHeight(outer);
        }
        break;
    }
    case WM_NCHITTEST:
        // In full screen every point counts as client area, so no border or caption can be
        // grabbed.
        if (!gWindowed)
            return HTCLIENT;
        break;
    case WM_KEYDOWN:
        gInput.OnKeyDown((uint32_t)wParam);
        break;
    case WM_KEYUP:
        gInput.OnKeyUp((uint32_t)wParam);
        break;
    case WM_CHAR:
        gInput.OnChar((uint32_t)wParam);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == APP_CMD_TOGGLE_FULLSCREEN) {
            if (gAppActive && gAppReady && FAILED(App_ToggleFullScreen()))
                FatalResetFailed();
            return 0;
        }
        if (LOWORD(wParam) == APP_CMD_CLOSE) {
            // Sent, not posted, so the clean-up above has finished when this returns.
            SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == APP_POINTER_TIMER)
            OnPointerTimer(window);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(window, lParam);
        break;
    case WM_ENTERMENULOOP:
        App_Pause();
        break;
    case WM_EXITMENULOOP:
        gAppHasFocus = 1;
        Main_Resume();
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return TRUE;
        break;
    case WM_EXITSIZEMOVE:
        if (gAppActive && gWindowed)
            OnExitSizeMove(window);
        break;
    case APP_MSG_MOUSELEAVE:
        // The pointer's last client position, outside the client area.
        Input_SetMousePos((int)(intptr_t)wParam, (int)lParam);
        break;
    default:
        break;
    }
    if (!Main_MsgProc(window, message, wParam, lParam))
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}
