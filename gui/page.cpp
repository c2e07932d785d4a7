// The page system, the menu fade and the per-frame GUI step.
#include "gui/page.h"

#include <atomic>
#include <cmath>

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/trace.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"
#include "platform/win32/threads.h"

CGuiPage* gMainWidget = nullptr;
CGuiPage* gCurrentPage = nullptr;
CGuiPage* gPageStack[GUI_PAGE_STACK] = {};
// Number of saved pages, and so the index of the next free slot in gPageStack.
int gPageDepth = 0;

int gGuiFadeState = GUIFADE_HIDDEN;
float gGuiFade = 0.0f;
float gGuiFadeStart = 0.0f;
float gGuiFadeDuration = GUI_FADE_TIME;
float gFrameOffset = GUI_FRAME_GONE;

namespace {

SGuiJobHooks gJobHooks = {};
// Set by ReopenPage on another thread and taken by Gui_Update; being a flag, several requests
// between two frames end in one rebuild.
std::atomic<int> gReopenRequested{0};
// The thread that runs the GUI step; 0 until the first Gui_Update.
std::atomic<DWORD> gGuiThread{0};

void OpenPage(CGuiPage* page) {
    if (page)
        page->Open();
}

void ClosePage(CGuiPage* page) {
    if (page)
        page->Close();
}

// The main widget comes to the front of the root's children with the current page beside.
void RaiseMainWidget() {
    if (!gMainWidget)
        return;
    gMainWidget->BringToFront();
    gMainWidget->beside = gCurrentPage;
}

// Until Gui_Update has stored an id, the caller counts as the GUI thread, so ReopenPage then
// rebuilds at once whichever thread calls it.
bool OnGuiThread() {
    const DWORD guiThread = gGuiThread.load();
    return guiThread == 0 || guiThread == GetCurrentThreadId();
}

void ReopenNow() {
    if (!gCurrentPage)
        return;
    gCurrentPage->Close();
    gCurrentPage->Open();
    RaiseMainWidget();
}

} // namespace

void CGuiPage::Open() {
    // The page starts with an empty rectangle and gets its real one from Layout in the next
    // Gui_Update.
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
}

void CGuiPage::Close() {
    if (created)
        Destroy();
}

void CGuiPage::Layout() {
    const SGuiRect& f = Gui_GetFrameRect();
    SetRect(f.left, f.top, f.right, f.bottom);
}

void CGuiPage::ResetButtons() {}
void CGuiPage::SelectItem(int) {}

// beside is not touched here: RaiseMainWidget fills it at the next page change or reopen.
void SetMainWidget(CGuiPage* widget) {
    ClosePage(gMainWidget);
    gMainWidget = widget;
    OpenPage(widget);
}

void SetPage(CGuiPage* page) {
    // Saved pages are forgotten without a Close, because PushPage closed them when it saved them.
    gPageDepth = 0;
    ClosePage(gCurrentPage);
    gCurrentPage = page;
    OpenPage(page);
    RaiseMainWidget();
}

void ReopenPage() {
    if (!OnGuiThread()) {
        gReopenRequested = 1;
        return;
    }
    ReopenNow();
}

int Gui_ReopenPending() {
    return gReopenRequested.load();
}

int PushPage(CGuiPage* page) {
    if (gPageDepth >= GUI_PAGE_STACK) {
        DebugTrace("PushPage: %d pages saved already, push refused\n", gPageDepth);
        return 0;
    }
    // A null current page may be saved too; PopPage then brings back null and OpenPage skips it.
    gPageStack[gPageDepth++] = gCurrentPage;
    ClosePage(gCurrentPage);
    gCurrentPage = page;
    OpenPage(page);
    RaiseMainWidget();
    return 1;
}

int PopPage() {
    if (gPageDepth == 0)
        return 0;
    ClosePage(gCurrentPage);
    --gPageDepth;
    gCurrentPage = gPageStack[gPageDepth];
    OpenPage(gCurrentPage);
    RaiseMainWidget();
    return 1;
}

CGuiPage* GetMainWidget() {
    return gMainWidget;
}

CGuiPage* GetPage() {
    return gCurrentPage;
}

void Gui_LayoutMain() {
    if (gMainWidget && gMainWidget->created)
        gMainWidget->Layout();
}

void Gui_LayoutPage() {
    if (gCurrentPage && gCurrentPage->created)
        gCurrentPage->Layout();
}

// Works gGuiFade out from the clock instead of adding steps, so a second call in the same frame
// changes nothing. With a duration of 0.44 s, t is 0.25 at 0.11 s after the start: a fade-in gives
// 0.25, a fade-out 0.75.
void Gui_UpdateFade() {
    float t = (gClockTime - gGuiFadeStart) / gGuiFadeDuration;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    switch (gGuiFadeState) {
    case GUIFADE_IN:
        gGuiFade = t;
        if (t >= 1.0f)
            gGuiFadeState = GUIFADE_SHOWN;
        break;
    case GUIFADE_OUT:
        gGuiFade = 1.0f - t;
        if (gGuiFade <= 0.0f)
            gGuiFadeState = GUIFADE_HIDDEN;
        break;
    case GUIFADE_SHOWN:
        gGuiFade = 1.0f;
        break;
    default:
        gGuiFade = 0.0f;
        break;
    }
}

// Turning round moves the start back in time: at a fade of 0.25 it is set 0.11 s before now, so t
// comes out as 0.25 again and the menu does not jump.
void Gui_FadeIn() {
    if (gGuiFadeState != GUIFADE_IN) {
        // A fade-out that was running turns round from where it stands.
        gGuiFadeStart =
            gGuiFadeState == GUIFADE_OUT ? gClockTime - gGuiFade * gGuiFadeDuration : gClockTime;
        gGuiFadeState = GUIFADE_IN;
    }
    Gui_UpdateFade();
    if (gMainWidget)
        gMainWidget->ResetButtons();
}

void Gui_FadeOut() {
    if (gGuiFadeState != GUIFADE_OUT) {
        // Mirror of Gui_FadeIn: at 0.75 on the way in, the start goes 0.25 * 0.44 = 0.11 s back,
        // and 1 - t is 0.75 again.
        gGuiFadeStart = gGuiFadeState == GUIFADE_IN
                            ? gClockTime - (1.0f - gGuiFade) * gGuiFadeDuration
                            : gClockTime;
        gGuiFadeState = GUIFADE_OUT;
    }
    Gui_UpdateFade();
}

void Gui_SetShown(int shown) {
    gGuiFadeState = shown ? GUIFADE_SHOWN : GUIFADE_HIDDEN;
    Gui_UpdateFade();
}

float Gui_GetFade() {
    return gGuiFade;
}

int Gui_GetFadeState() {
    return gGuiFadeState;
}

int Gui_IsShown() {
    return gGuiFadeState != GUIFADE_HIDDEN;
}

int Gui_IsFading() {
    return gGuiFadeState == GUIFADE_IN || gGuiFadeState == GUIFADE_OUT;
}

// Runs from each Gui_Update, so a page opened under a resting pointer gets a move message without
// any mouse movement.
void Widget_PollHover(CGuiWnd* wnd) {
    if (!wnd || Fade_IsRunning() || Gui_IsFading())
        return;
    const int32_t x = gInput.pointerX, y = gInput.pointerY;
    if (Rect_Contains(wnd->absRect, x, y))
        WndMgr_SendMessage(wnd, GM_MOUSEMOVE, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

void Gui_Update() {
    CGuiLock hold;
    gGuiThread = GetCurrentThreadId();
    // The exchange takes and clears the flag in one step before the rebuild, so a request that
    // arrives during it is kept for the next frame.
    if (gReopenRequested.exchange(0))
        ReopenNow();
    Gui_UpdateFade();
    gFrameOffset = GUI_FRAME_GONE * (1.0f - gGuiFade);
    // A running screen fade scales what is left of the menu: level 1 keeps the offset, level 0
    // gives 1, and level 0.5 with a standing menu gives 0.5. This has to come before the layout
    // calls, which read gFrameOffset through Gui_GetFrameRect.
    if (Fade_IsRunning())
        gFrameOffset = 1.0f - Fade_GetLevel() * (1.0f - gFrameOffset);
    if (rootWnd)
        rootWnd->SetRect(0, 0, gScreenWidth, gScreenHeight);
    Gui_LayoutMain();
    Gui_LayoutPage();
    Widget_PollHover(gMainWidget && gMainWidget->created ? gMainWidget : nullptr);
    Widget_PollHover(gCurrentPage && gCurrentPage->created ? gCurrentPage : nullptr);
    // While something fades, window input is not processed; the job's dialog tick runs in its
    // place.
    if (Fade_IsRunning() || Gui_IsFading())
        NetJob_UpdateCurrent();
    else
        WndMgr_ProcessInput();
}

void FadeToStateWithClick(CGameState* state) {
    FadeToState(state);
    gClickEnter.Play();
}

void Gui_SetJobHooks(const SGuiJobHooks& hooks) {
    gJobHooks = hooks;
}

const SGuiJobHooks& Gui_GetJobHooks() {
    return gJobHooks;
}

void NetJob_UpdateCurrent() {
    if (gJobHooks.updateCurrent)
        gJobHooks.updateCurrent();
}

void Gui_StopJobs() {
    if (gJobHooks.cancelAndJoin)
        gJobHooks.cancelAndJoin();
}

void Gui_Shutdown() {
    // A running job dispatches into the tree: it is stopped before anything is freed, and
    // without holding the mutex, which the job's thread takes to finish.
    Gui_StopJobs();
    WndMgr_Lock();
    ClosePage(gMainWidget);
    gMainWidget = nullptr;
    gPageDepth = 0;
    ClosePage(gCurrentPage);
    gCurrentPage = nullptr;
    gReopenRequested = 0;
    Gui_ReleaseSkinTextures();
    WndMgr_Unlock();
    WndMgr_Shutdown();
}
