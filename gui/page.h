// Pages, the page system, the menu fade and the per-frame GUI step.
//
// One main widget (the menu frame or an in-game menu) and one current page beside it, with
// up to GUI_PAGE_STACK saved pages for Back. The menu fade slides the chrome off the screen
// edges and back (gFrameOffset).
#pragma once
#include <cstdint>

#include "gui/wnd.h"

class CGameState;

class CGuiPage : public CGuiWnd {
public:
    CGuiPage* beside = nullptr; // in a main widget: the page shown next to it

    virtual void Open();
    virtual void Close();
    virtual void Layout(); // against the menu frame rectangle, every frame
    virtual void ResetButtons();
    virtual void SelectItem(int item);
};

#define GUI_PAGE_STACK 16
#define GUI_FADE_TIME 0.44f
// The frame offset of a menu that is gone: the float just above the square root of 2, so
// that offset^2 / 2 reaches 1 and the chrome leaves the screen edges entirely (the float
// just below would leave it one pixel inside).
#define GUI_FRAME_GONE 1.4142137f

extern CGuiPage* gMainWidget;
extern CGuiPage* gCurrentPage;
extern CGuiPage* gPageStack[GUI_PAGE_STACK];
extern int gPageDepth;

enum { GUIFADE_HIDDEN = 0, GUIFADE_IN = 1, GUIFADE_OUT = 2, GUIFADE_SHOWN = 3 };
extern int gGuiFadeState;
extern float gGuiFade;
extern float gGuiFadeStart;
extern float gGuiFadeDuration;
extern float gFrameOffset; // 0 while the menu stands, sqrt 2 when it is gone

void SetMainWidget(CGuiPage* widget);
void SetPage(CGuiPage* page);
// On the main thread the page is rebuilt at once; from any other thread (a network job)
// it becomes a request that the next Gui_Update carries out, since a page's Close and
// Open may make device resources.
void ReopenPage();
// 0 when GUI_PAGE_STACK pages are saved already: the push is refused and nothing changes.
int PushPage(CGuiPage* page);
int PopPage();
CGuiPage* GetMainWidget();
CGuiPage* GetPage();
void Gui_LayoutMain();
void Gui_LayoutPage();
// A reopen asked for by another thread and not yet carried out.
int Gui_ReopenPending();

void Gui_FadeIn();
void Gui_FadeOut();
void Gui_SetShown(int shown);
float Gui_GetFade();
int Gui_GetFadeState();
int Gui_IsShown();
int Gui_IsFading();
void Gui_UpdateFade();

// The per-frame GUI step of the menus and the game; holds gGuiMutex throughout.
void Gui_Update();

void Widget_PollHover(CGuiWnd* wnd);
void FadeToStateWithClick(CGameState* state);

// What the GUI needs from the network jobs, which come later: the running job's dialog
// tick, and stopping a running job (cancel, then wait for its thread) before the tree
// is torn down. Unset hooks do nothing.
struct SGuiJobHooks {
    void (*updateCurrent)();
    void (*cancelAndJoin)();
};
void Gui_SetJobHooks(const SGuiJobHooks& hooks);
const SGuiJobHooks& Gui_GetJobHooks();
void NetJob_UpdateCurrent();
