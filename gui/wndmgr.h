// The window manager: free functions over the tree's globals. Once per frame it ticks
// every live window, turns the frame's keys and mouse into GUI messages, and tracks the
// hover, focus, capture and modal windows; it draws the tree and the nine-slice chrome.
//
// Threads: the tree belongs to the main thread; a network job's thread changes its dialog
// only while it holds gGuiMutex, and the main thread holds it across the GUI step
// (Gui_Update) and WndMgr_DrawAll.
#pragma once
#include <cstdint>

#include "gui/wnd.h"
#include "platform/base/win32.h"

class Texture;

extern CGuiRootWnd* rootWnd;
extern CGuiWnd* modalWnd;
extern CGuiWnd* keyFocusWnd;
extern CGuiWnd* hoverWnd;
extern CGuiWnd* captureWnd;
extern HANDLE gGuiMutex;
extern uint32_t gTickIndex;
extern float gLastClickTime;
extern CGuiWnd* gLastClickWnd;
extern uint32_t gGuiFreeLButtonDown, gGuiFreeLButtonUp, gGuiFreeRButtonDown, gGuiFreeRButtonUp;

extern Texture* gTexWinEdge;
extern Texture* gTexWinEdgeShadow;
extern Texture* gTexClientEdge;
extern Texture* gTexClientEdgeIn;
extern Texture* gTexClientEdgeOut;

extern uint32_t gFrameColor;    // diffuse of every frame vertex
extern uint32_t gFrameSpecular; // specular of every frame vertex
extern uint32_t gCaptionColor;
extern uint32_t gGuiTextColor; // the colour a widget leaves in its font

void WndMgr_Init();
void WndMgr_Shutdown();
void WndMgr_Lock();
void WndMgr_Unlock();
int WndMgr_SendMessage(CGuiWnd* wnd, uint32_t msg, uintptr_t a, uintptr_t b);
int WndMgr_GetWheelDelta(CGuiWnd* wnd);
void WndMgr_SetCapture(CGuiWnd* wnd);
void WndMgr_SetCaptureRoot();
void WndMgr_ReleaseCapture();
CGuiWnd* WndMgr_GetCapture();
CGuiWnd* WndMgr_HitTest(CGuiWnd* wnd, int32_t x, int32_t y);
void WndMgr_ProcessInput();
void WndMgr_DrawAll();

// The modal rule: no modal window is open, or the window is the modal window or inside it.
bool WndMgr_PassesModalRule(const CGuiWnd* wnd);

// A window is going away (Destroy): every reference the manager keeps to it or to a window
// inside it is dropped, so that no later message reaches a destroyed or deleted window.
void WndMgr_ForgetWindow(CGuiWnd* wnd);

void DrawSkinFrame(const SGuiRect& rect, Texture* texture, float edge, Texture* shadowTexture,
                   float shadowOffset);

// Holds gGuiMutex for a scope.
class CGuiLock {
public:
    CGuiLock() { WndMgr_Lock(); }
    ~CGuiLock() { WndMgr_Unlock(); }
    CGuiLock(const CGuiLock&) = delete;
    CGuiLock& operator=(const CGuiLock&) = delete;
};
