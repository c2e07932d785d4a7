// A quit asked of the whole application. SDL reports SIGINT, SIGTERM and the end of the
// session as SDL_QUIT; as the platform does when the session ends, every window is then
// asked to close with WM_CLOSE: the game closes as on Shift+Esc (its settings saved), a
// dialog as on its close box (its Cancel).
//
// While a modal dialog runs, only the dialogs are asked at first: the code that opened
// the dialog is waiting for it, and closing the windows under it would tear down what
// that code goes back to. The other windows are asked once no dialog is left. A request
// that finds no window at all waits for the first one.
#include "platform/win32/windowobject.h"

namespace {

bool gQuitPending = false; // windows (not dialogs) still to be asked

} // namespace

void Messages_OnQuitRequest() {
    for (HWND__* dialog : Window_DialogWindows())
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    gQuitPending = true;
    Messages_DeliverPendingQuit();
}

void Messages_DeliverPendingQuit() {
    if (!gQuitPending || !Window_DialogWindows().empty())
        return;
    const std::vector<HWND__*> windows = Window_TopLevelWindows();
    if (windows.empty())
        return;
    gQuitPending = false;
    for (HWND__* window : windows)
        PostMessageA(window, WM_CLOSE, 0, 0);
}
