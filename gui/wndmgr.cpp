// The window manager's state, delivery rules and per-frame input step.
#include "gui/wndmgr.h"

#include <cmath>

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "graphics/texture.h"
#include "inputaudio/input.h"
#include "platform/win32/threads.h"
#include "platform/win32/window.h"

// Keeps the few window pointers that steer input and runs the frame's input step over them.
// WndMgr_ProcessInput ticks the listed windows, sends queued keys to the focus window or the root,
// then finds the window under the pointer and sends it the mouse messages. Delivery goes through
// SendMessage, which applies the shown flag and the modal rule. Handlers may destroy windows in
// the middle of a step, so Destroy calls WndMgr_ForgetWindow to clear these pointers. WndMgr_Init
// has to run before windows are created under the root, and WndMgr_Shutdown takes the tree down
// before the textures and the mutex.
CGuiRootWnd* rootWnd = nullptr;
CGuiWnd* modalWnd = nullptr;
CGuiWnd* keyFocusWnd = nullptr;
CGuiWnd* hoverWnd = nullptr;
CGuiWnd* captureWnd = nullptr;
HANDLE gGuiMutex = nullptr;
uint32_t gTickIndex = 0;
float gLastClickTime = 0.0f;
CGuiWnd* gLastClickWnd = nullptr;
uint32_t gGuiFreeLButtonDown = 0, gGuiFreeLButtonUp = 0, gGuiFreeRButtonDown = 0,
         gGuiFreeRButtonUp = 0;

Texture* gTexWinEdge = nullptr;
Texture* gTexWinEdgeShadow = nullptr;
Texture* gTexClientEdge = nullptr;
Texture* gTexClientEdgeIn = nullptr;
Texture* gTexClientEdgeOut = nullptr;

uint32_t gFrameColor = 0xFFFFFFFF;
uint32_t gFrameSpecular = 0xFF000000;
uint32_t gCaptionColor = 0xFFFFFFFF;
uint32_t gGuiTextColor = 0xFFFFFFFF;

namespace {

// The keyboard target of the running input step, chosen once per frame.
CGuiWnd* gFrameKeyTarget = nullptr;

// Two presses on one window closer than this are a double click.
const float kDoubleClickTime = 0.2f;

bool IsOrInside(const CGuiWnd* candidate, const CGuiWnd* wnd) {
    return candidate && (candidate == wnd || candidate->IsDescendantOf(wnd));
}

// Delivery of the input step: the receiver must exist, be shown and pass the modal rule.
int Deliver(CGuiWnd* wnd, uint32_t msg, uintptr_t a, uintptr_t b) {
    if (!wnd)
        return 0;
    return wnd->SendMessage(msg, a, b);
}

// Going through uint32_t keeps a negative coordinate from being sign-extended in a 64-bit
// argument: -1 travels as 0xFFFFFFFF, and the receiver gets it back by casting to int32_t.
uintptr_t Coordinate(int32_t value) {
    return static_cast<uintptr_t>(static_cast<uint32_t>(value));
}

// The index moves on before the call and wnd is not touched after it, because Tick may destroy the
// window. Hidden windows tick too. The cast requires every listed object to be a CGuiWnd.
void TickAll() {
    gTickIndex = 0;
    while (gTickIndex < gWndList.count) {
        CGuiWnd* wnd = static_cast<CGuiWnd*>(gWndList[gTickIndex]);
        ++gTickIndex;
        wnd->Tick();
    }
    gTickIndex = 0;
}

// A key press that moves the focus does not redirect the rest of the queue: a character event
// behind it still goes to the old window. The queue is emptied even when there is no target.
void DeliverKeys() {
    gFrameKeyTarget = keyFocusWnd ? keyFocusWnd : rootWnd;
    uint32_t kind = 0, value = 0;
    while (gInput.PopEvent(&kind, &value)) {
        uint32_t msg = 0;
        if (kind == INPUT_EVENT_KEYDOWN)
            msg = GM_KEYDOWN;
        else if (kind == INPUT_EVENT_KEYUP)
            msg = GM_KEYUP;
        else if (kind == INPUT_EVENT_CHAR)
            msg = GM_CHAR;
        if (msg)
            Deliver(gFrameKeyTarget, msg, value, 0); // a destroyed target leaves it NULL
    }
    gFrameKeyTarget = nullptr;
}

// The system can take the mouse away in the middle of a drag. The made-up button release lets the
// capturing window finish, and it arrives while captureWnd still names that window.
void CheckLostCapture() {
    if (captureWnd && GetCapture() != gHWnd) {
        CGuiWnd* lost = captureWnd;
        Deliver(lost, GM_LBUTTONUP, 0, 0);
        captureWnd = nullptr;
        ReleaseCapture();
    }
}

// hoverWnd already names the new window when the leave and enter handlers run. During a capture
// the hit test returns the capturing window, so the hover stays there.
void UpdateHover(int32_t x, int32_t y) {
    CGuiWnd* previous = hoverWnd;
    hoverWnd = rootWnd ? WndMgr_HitTest(rootWnd, x, y) : nullptr;
    if (hoverWnd != previous) {
        CGuiWnd* entered = hoverWnd;
        Deliver(previous, GM_MOUSELEAVE, Coordinate(x), Coordinate(y));
        Deliver(entered, GM_MOUSEENTER, Coordinate(x), Coordinate(y));
    }
}

void DeliverButtons(int32_t x, int32_t y) {
    if (gInput.buttonPressed[0]) {
        Deliver(hoverWnd, GM_LBUTTONDOWN, Coordinate(x), Coordinate(y));
        // Presses at 10.00 and 10.15 on one window make a double click, sent after the second
        // GM_LBUTTONDOWN. The stored time then becomes 9.15, so a press at 10.25 counts as a first
        // one. hoverWnd is read again because the press handler may have destroyed the window.
        if (gClockTime - gLastClickTime < kDoubleClickTime && hoverWnd == gLastClickWnd) {
            Deliver(hoverWnd, GM_LBUTTONDBLCLK, Coordinate(x), Coordinate(y));
            gLastClickTime = gClockTime - 1.0f; // a third quick press starts a new pair
        } else {
            gLastClickTime = gClockTime;
            gLastClickWnd = hoverWnd;
        }
    } else if (gInput.buttonReleased[0]) {
        Deliver(hoverWnd, GM_LBUTTONUP, Coordinate(x), Coordinate(y));
    }
    if (gInput.buttonPressed[1])
        Deliver(hoverWnd, GM_RBUTTONDOWN, Coordinate(x), Coordinate(y));
    else if (gInput.buttonReleased[1])
        Deliver(hoverWnd, GM_RBUTTONUP, Coordinate(x), Coordinate(y));
}

} // namespace

bool WndMgr_PassesModalRule(const CGuiWnd* wnd) {
    return !modalWnd || IsOrInside(wnd, modalWnd);
}

// Climbs the parent chain of each remembered window, so this must run before any of them is
// deleted. Calling it again for the same window changes nothing.
void WndMgr_ForgetWindow(CGuiWnd* wnd) {
    if (IsOrInside(hoverWnd, wnd))
        hoverWnd = nullptr;
    if (IsOrInside(captureWnd, wnd)) {
        captureWnd = nullptr;
        ReleaseCapture();
    }
    if (IsOrInside(gLastClickWnd, wnd))
        gLastClickWnd = nullptr;
    if (IsOrInside(gFrameKeyTarget, wnd))
        gFrameKeyTarget = nullptr;
    if (IsOrInside(keyFocusWnd, wnd))
        keyFocusWnd = nullptr;
    if (IsOrInside(modalWnd, wnd))
        modalWnd = nullptr;
    if (wnd == rootWnd)
        rootWnd = nullptr;
}

void WndMgr_Init() {
    gGuiMutex = CreateMutexA(nullptr, FALSE, nullptr);
    Texture** textures[] = {&gTexWinEdge, &gTexWinEdgeShadow, &gTexClientEdge, &gTexClientEdgeIn,
                            &gTexClientEdgeOut};
    const char* names[] = {"tmap/winEdge.tga", "tmap/winEdgeSh.tga", "tmap/clientEdge.tga",
                           "tmap/clientEdgeIn.tga", "tmap/clientEdgeOut.tga"};
    for (int i = 0; i < 5; ++i) {
        *textures[i] = LoadTexture(names[i]);
        Loading_Step();
    }
    modalWnd = nullptr;
    hoverWnd = nullptr;
    captureWnd = nullptr;
    ReleaseCapture();
    // Create compares this with rootWnd, so the pointer must be set before the call below.
    rootWnd = new CGuiRootWnd();
    rootWnd->Create(0, 0, gScreenWidth, gScreenHeight, nullptr, 0);
}

void WndMgr_Shutdown() {
    if (rootWnd) {
        // Destroy clears rootWnd through WndMgr_ForgetWindow; the local copy is what remains to
        // delete.
        CGuiRootWnd* root = rootWnd;
        root->Destroy();
        delete root;
        rootWnd = nullptr;
    }
    Texture** textures[] = {&gTexWinEdge, &gTexWinEdgeShadow, &gTexClientEdge, &gTexClientEdgeIn,
                            &gTexClientEdgeOut};
    for (Texture** texture : textures) {
        ReleaseTexture(*texture);
        *texture = nullptr;
    }
    if (gGuiMutex) {
        CloseHandle(gGuiMutex);
        gGuiMutex = nullptr;
    }
}

// Does nothing before WndMgr_Init and after WndMgr_Shutdown. A Win32 mutex lets its owner lock it
// again, but each lock needs its own unlock.
void WndMgr_Lock() {
    if (gGuiMutex)
        WaitForSingleObject(gGuiMutex, INFINITE);
}

void WndMgr_Unlock() {
    if (gGuiMutex)
        ReleaseMutex(gGuiMutex);
}

int WndMgr_SendMessage(CGuiWnd* wnd, uint32_t msg, uintptr_t a, uintptr_t b) {
    return wnd ? wnd->SendMessage(msg, a, b) : 0;
}

int WndMgr_GetWheelDelta(CGuiWnd* wnd) {
    // Stricter than WndMgr_PassesModalRule: windows inside the modal window get the wheel, the
    // modal window itself gets 0.
    if (modalWnd && !(wnd && wnd->IsDescendantOf(modalWnd)))
        return 0;
    // The wheel value is counts x 0.005 in float: rounding gives the counts back, where
    // truncation would make one notch of 120 counts 119.
    return static_cast<int>(std::lround(gInput.mouseWheel * 200.0f));
}

void WndMgr_SetCapture(CGuiWnd* wnd) {
    captureWnd = wnd;
    SetCapture(gHWnd);
}

void WndMgr_SetCaptureRoot() {
    WndMgr_SetCapture(rootWnd);
}

void WndMgr_ReleaseCapture() {
    captureWnd = nullptr;
    ReleaseCapture();
}

CGuiWnd* WndMgr_GetCapture() {
    return captureWnd;
}

// The point comes in the coordinates of the parent's own rect and is moved into the parent's
// client area: screen (40, 60) in a dialog at (20, 30) with client origin (5, 17) becomes (15, 13)
// for its children. Starting from the root, that means screen pixels. Children are asked before
// the window's own rectangle, so one that sticks out of its parent can still be hit.
CGuiWnd* WndMgr_HitTest(CGuiWnd* wnd, int32_t x, int32_t y) {
    if (captureWnd)
        return captureWnd;
    if (!wnd || !wnd->shown)
        return nullptr;
    if (wnd->parent) {
        x -= wnd->parent->rect.left + wnd->parent->clientRect.left;
        y -= wnd->parent->rect.top + wnd->parent->clientRect.top;
    }
    for (uint32_t i = wnd->children.count; i-- > 0;) {
        CGuiWnd* hit = WndMgr_HitTest(wnd->children[i], x, y);
        // A hit outside the modal window is passed over so that a sibling further down can answer.
        // The window returned at the end is not filtered; delivery applies the rule to it.
        if (hit && (!modalWnd || IsOrInside(hit, modalWnd)))
            return hit;
    }
    return Rect_Contains(wnd->rect, x, y) ? wnd : nullptr;
}

// The order matters: ticks may move or destroy windows, a lost capture would still decide the hit
// test, and the buttons go to the window that UpdateHover found.
void WndMgr_ProcessInput() {
    gGuiFreeLButtonDown = gGuiFreeLButtonUp = gGuiFreeRButtonDown = gGuiFreeRButtonUp = 0;
    TickAll();
    DeliverKeys();
    CheckLostCapture();
    const int32_t x = gInput.pointerX;
    const int32_t y = gInput.pointerY;
    UpdateHover(x, y);
    DeliverButtons(x, y);
    // A press or a turn of the wheel also sends GM_MOUSEMOVE, even if the pointer stood still.
    if (gInput.mouseDX != 0.0f || gInput.mouseDY != 0.0f || gInput.mouseWheel != 0.0f ||
        gInput.buttonPressed[0] || gInput.buttonPressed[1])
        Deliver(hoverWnd, GM_MOUSEMOVE, Coordinate(x), Coordinate(y));
}

void WndMgr_DrawAll() {
    // Held until the function returns, so a job thread cannot change its dialog while the tree is
    // being drawn.
    CGuiLock hold;
    App_Begin2D();
    if (rootWnd)
        rootWnd->DrawTree();
}
