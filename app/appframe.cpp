/*
 * Drives the program once start-up is done: takes window messages while there are any and draws a
 * frame when the queue is empty. The loop reaches the system and the renderer through the table
 * gLoop, so a test can replace single calls. A frame checks the device first, resets it if it can
 * be reset, then draws either black, the running game state or the paused picture, and presents
 * it. A failed frame makes the loop ask the window to close, and the loop itself ends when WM_QUIT
 * arrives or waiting for a message fails.
 */
#include "app/app.h"

#include "core/d3dapp.h"
#include "core/report.h"
#include "core/trace.h"

int gQuitRequested = 0;

namespace {

BOOL PeekMessageAny(MSG* message, UINT removeFlags) {
    return PeekMessageA(message, nullptr, 0, 0, removeFlags);
}

BOOL GetMessageAny(MSG* message) {
    return GetMessageA(message, nullptr, 0, 0);
}

HACCEL gAccelerators = nullptr;

int TranslateGameAccelerator(MSG* message) {
    // Until App_Run has loaded the table this answers 0, so the message is dispatched normally.
    return gAccelerators && TranslateAcceleratorA(gHWnd, gAccelerators, message);
}

void TranslateAndDispatch(MSG* message) {
    TranslateMessage(message);
    DispatchMessageA(message);
}

void CloseGameWindow() {
    if (gHWnd)
        SendMessageA(gHWnd, WM_CLOSE, 0, 0);
}

const SAppLoopCalls kRealLoop = {
    PeekMessageAny, GetMessageAny, TranslateGameAccelerator, TranslateAndDispatch,
    timeGetTime,    Sleep,         App_RenderFrame,          CloseGameWindow,
};

SAppLoopCalls gLoop = kRealLoop;

template <typename F>
void Keep(F* member, F real) {
    if (!*member)
        *member = real;
}

} // namespace

// The table is copied and its gaps are filled from kRealLoop, so the loop can call each member
// without a null check.
void App_SetLoopCalls(const SAppLoopCalls* calls) {
    gLoop = calls ? *calls : kRealLoop;
    Keep(&gLoop.peekMessage, kRealLoop.peekMessage);
    Keep(&gLoop.getMessage, kRealLoop.getMessage);
    Keep(&gLoop.translateAccelerator, kRealLoop.translateAccelerator);
    Keep(&gLoop.dispatch, kRealLoop.dispatch);
    Keep(&gLoop.time, kRealLoop.time);
    Keep(&gLoop.sleep, kRealLoop.sleep);
    Keep(&gLoop.renderFrame, kRealLoop.renderFrame);
    Keep(&gLoop.closeWindow, kRealLoop.closeWindow);
}

void App_RequestQuit() {
    gQuitRequested = 1;
}

// Main_PAUSE silences the sound and captures the state's picture, which Main_RenderPaused then
// draws while the focus flag is clear.
void App_Pause() {
    DebugTrace("App_Pause: the focus went elsewhere\n");
    gAppHasFocus = 0;
    Main_PAUSE();
}

void App_Resume() {
    DebugTrace("App_Resume: the game has the focus\n");
    gAppHasFocus = 1;
    Main_Resume();
}

WPARAM App_Run() {
    gAccelerators = LoadAcceleratorsA(gHInstance, MAKEINTRESOURCEA(APP_ACCELERATORS));
    MSG message = {};
    // Only looks, leaving the message queued for the loop. With an empty queue the zeroed message
    // stays, which is not WM_QUIT, so the loop is entered.
    gLoop.peekMessage(&message, PM_NOREMOVE);
    DWORD lastFrame = gLoop.time();
    // The quit request stays set until the process ends; WM_CLOSE goes out once for it,
    // or clean-up would run again on every pass.
    int closeSentForQuit = 0;

    while (message.message != WM_QUIT) {
        if (gQuitRequested && !closeSentForQuit) {
            closeSentForQuit = 1;
            gLoop.closeWindow();
        } else if (!gQuitRequested) {
            closeSentForQuit = 0;
        }

        BOOL taken;
        if (gAppActive) {
            taken = gLoop.peekMessage(&message, PM_REMOVE);
        } else {
            // Minimised: nothing is drawn, so wait for the next message.
            const BOOL got = gLoop.getMessage(&message);
            if (got == -1) {
                // An error, not a message, and waiting again would meet it again: the
                // run ends as a failed frame ends it.
                DebugTrace("App_Run: GetMessage failed (%u); closing\n", (unsigned)GetLastError());
                gLoop.closeWindow();
                // Zeroed so that the run returns 0 and not the wParam of an earlier message.
                message = {};
                break;
            }
            // GetMessage answers 0 for WM_QUIT, which must still count as taken to reach the exit
            // below.
            taken = got > 0 || message.message == WM_QUIT;
        }

        if (taken) {
            if (message.message == WM_QUIT)
                break;
            if (!gLoop.translateAccelerator(&message))
                gLoop.dispatch(&message);
        } else if (gAppActive && gAppReady) {
            const DWORD now = gLoop.time();
            // The unsigned difference survives the timer's wrap: from 0xFFFFFFFE to 5 it is 7, so
            // a frame is due.
            if ((DWORD)(now - lastFrame) < APP_FRAME_INTERVAL_MS) {
                gLoop.sleep(1);
            } else {
                lastFrame = now;
                if (!gAppHasFocus)
                    gLoop.sleep(APP_UNFOCUSED_FRAME_SLEEP_MS);
                if (FAILED(gLoop.renderFrame()))
                    gLoop.closeWindow();
            }
        }
    }
    return message.wParam;
}

HRESULT App_RenderFrame() {
    if (!gAppActive || !gD3DDevice)
        return 0;

    HRESULT result = gD3DDevice->TestCooperativeLevel();
    if (FAILED(result)) {
        // Success, because a failure code would make the loop close the window.
        if (result == D3DERR_DEVICELOST)
            return 0; // wait until the device can be reset
        if (result == D3DERR_DEVICENOTRESET) {
            if (gWindowed && gD3D) {
                // The desktop may have changed its mode meanwhile: the window's back
                // buffer takes the desktop's format.
                D3DAdapterInfo& adapter = gAdapters[gCurrentAdapter];
                D3DDISPLAYMODE desktop;
                if (SUCCEEDED(gD3D->GetAdapterDisplayMode(adapter.AdapterOrdinal, &desktop))) {
                    adapter.d3ddmDesktop = desktop;
                    gPresentParams.BackBufferFormat = desktop.Format;
                }
            }
            return App_Reset3dEnv();
        }
        return result;
    }

    gD3DDevice->BeginScene();
    // The countdown comes before the other cases: at 3, three frames are black and the game state
    // is not stepped during them.
    if (gBlackFrames > 0) {
        --gBlackFrames;
        Main_ClearScreen(0xFF000000u);
    } else if (gCrashed) {
        Main_ClearScreen(0xFF000000u);
    } else if (gAppHasFocus) {
        // What the state's Render answers does not end the program: only Present does.
        Main_FrameMove();
    } else {
        Main_RenderPaused();
    }
    gD3DDevice->EndScene();

    result = gD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    // Not a failure either: the cooperative-level test of the next frame deals with the loss.
    if (result == D3DERR_DEVICELOST)
        return 0;
    return result;
}
