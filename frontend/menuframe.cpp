// The main frame, the welcome screen and the level start popup, and the shared page
// behaviour of Back and Close.
#include "frontend/menuframe.h"

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/trace.h"
#include "frontend/gameplay.h"
#include "frontend/intro.h"
#include "frontend/menupages.h"
#include "frontend/menustate.h"
#include "frontend/netjobs.h"
#include "frontend/networkpage.h"
#include "frontend/optionspage.h"
#include "frontend/texttable.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "records/players.h"

#include <algorithm>

// Runs the column of large buttons beside the menu pages in three forms: the main menu, the
// welcome screen and the popup that starts a level. Each creates its buttons in Open, places them
// in Layout from the shared frame rectangle, and gets presses in OnMessage as GM_COMMAND with the
// button's address. In the main frame every choice goes through SelectItem, which marks a button
// and opens the page. The main frame also polls the header zone for the pointer, animates the
// greeting and reopens the page after a sync.
CMenuFrame gMenuFrame;
CWelcomeScreen gWelcomeScreen;
CLevelStartPopup gLevelStartPopup;

namespace {

// SelectItem gets the button index as its item number, so the order here has to agree with the
// item values PageOfItem switches on.
const int kMenuCaptions[5] = {103, 105, 106, 107, 108}; // Play, Network, Options, Help, Exit

// The button starts at 0, 0, so the caller has to run its Layout afterwards to put it in place.
void CreateMenuButton(CMenuButton* button, CGuiWnd* parent, const char* caption) {
    button->font = &gFontBig;
    button->Create(0, 0, MENU_BUTTON_WIDTH, MENU_BUTTON_HEIGHT, parent, MENU_BUTTON_STYLE);
    button->SetText(caption);
}

void PlaceButton(CMenuButton* button, int32_t y) {
    button->SetRect(16, y, 16 + MENU_BUTTON_WIDTH, y + MENU_BUTTON_HEIGHT);
}

// The skin's button frame around a button: 6 pixels wider on each side, from 2 above its
// top to 2 above its bottom.
void DrawButtonFrame(const CGuiWnd& button) {
    const SGuiRect& r = button.absRect;
    gSkinButtonFrame.DrawFrame(static_cast<float>(r.left - 6), static_cast<float>(r.top - 2),
                               static_cast<float>(r.right + 6), static_cast<float>(r.bottom - 2),
                               0);
}

uint32_t AlphaOf(float a) {
    // Turns a slide amount into an alpha byte in the top bits: 1 is invisible, 0 is opaque, and
    // 0.5 gives 0.875 * 255 = 223. The cube makes most of the text's opacity appear early in the
    // slide.
    const float visible = 1.0f - a * a * a;
    return static_cast<uint32_t>(std::clamp(visible, 0.0f, 1.0f) * 255.0f) << 24;
}

// The page each item of the frame opens.
CGuiPage* PageOfItem(int item) {
    switch (item) {
    case MENU_ITEM_PLAYERS:
        return &gPlayersPage;
    case MENU_ITEM_PLAY:
        return &gLevelBrowser;
    case MENU_ITEM_NETWORK:
        return &gNetworkPage;
    case MENU_ITEM_OPTIONS:
        return &gOptionsPage;
    case MENU_ITEM_HELP:
        return &gHelpPage;
    case MENU_ITEM_EXIT:
        return &gQuitPage;
    default:
        return nullptr;
    }
}

} // namespace

// A column 214 pixels wide, 42 pixels left of the GUI frame and 170 pixels taller than it. All
// three widgets here lay themselves out in it.
SGuiRect MenuFrame_Rect() {
    const SGuiRect& f = Gui_GetFrameRect();
    return SGuiRect{f.left - 256, f.top - 126, f.left - 42, f.bottom + 44};
}

SGuiRect MenuFrame_HeaderZone() {
    const SGuiRect& f = Gui_GetFrameRect();
    return SGuiRect{f.left + 108, f.top - 118, gScreenWidth, f.top - 45};
}

// Goes from 1 down to 0 over the last second before `until`. With until 1.3, it is 1 up to t =
// 0.3, 0.8 at t = 0.5, and 0 from 1.3 on.
float MenuFrame_SlideAmount(float until, float t) {
    return std::clamp(until - t, 0.0f, 1.0f);
}

int MenuPage_DefaultBack() {
    return PopPage();
}

void MenuPage_CloseKillFocus(CGuiPage* page) {
    // Focus may sit on the page or on a control inside it. It is dropped while the window still
    // exists, so that it does not stay on something destroyed.
    if (keyFocusWnd && (keyFocusWnd == page || keyFocusWnd->IsDescendantOf(page)))
        keyFocusWnd->KillFocus();
    if (page->created)
        page->Destroy();
}

void MenuPage_TraceButtons(const CMenuListPage* page, const char* pageName) {
    for (const CPageButton& b : page->buttons)
        DebugTrace("%s: '%s' at (%d, %d)\n", pageName, b.caption,
                   page->RowsLeft() + (b.left + b.right) / 2,
                   page->RowsTop() + (b.top + b.bottom) / 2);
}

// Chooses no level itself, only the start mode, which is set before the fade is requested. It
// returns 1, so a message handler can pass the result on as handled.
int Menu_StartLevel(int startMode) {
    gsGame.startMode = startMode;
    FadeToState(&gsGame);
    QueueGuiSound(GUISOUND_ENTER);
    return 1;
}

// ---- main frame ----

void CMenuFrame::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    buttonCount = 5;
    for (int i = 0; i < buttonCount; ++i) {
        CreateMenuButton(&buttons[i], this, UiText(kMenuCaptions[i]));
        // The buttons are members and outlive Close, so a mark from the last opening is cleared by
        // hand. SelectItem clears no other button when it marks one, so the neighbour links must
        // be in place before it is called.
        buttons[i].checked = 0;
        buttons[i].prevRadio = i > 0 ? &buttons[i - 1] : nullptr;
        buttons[i].nextRadio = i + 1 < buttonCount ? &buttons[i + 1] : nullptr;
    }
    // The earlier Layout gave the frame its rectangle; this one places the buttons now that they
    // exist.
    Layout();
    buttonsTraced = 0;
    // A negative request falls back to item 0. The request is then reset, so it holds for one
    // opening only.
    SelectItem(std::max(itemToSelect, 0));
    itemToSelect = 0;
    if (gAutoSyncDue) {
        // Cleared before the job starts, so reopening the frame does not start a second automatic
        // sync.
        gAutoSyncDue = 0;
        NetJobs_StartSync(1);
    }
}

void CMenuFrame::Close() {
    for (int i = 0; i < buttonCount; ++i)
        if (buttons[i].created)
            buttons[i].Destroy();
    if (created)
        Destroy();
}

void CMenuFrame::Layout() {
    const SGuiRect r = MenuFrame_Rect();
    SetRect(r.left, r.top, r.right, r.bottom);
    // Places the five buttons as one block around the middle of the column. For a column 570
    // pixels high, the first starts at (570 + 20) / 2 - 110 = 185.
    const int32_t top = (r.bottom - r.top + 20) / 2 - 110;
    for (int i = 0; i < buttonCount; ++i)
        PlaceButton(&buttons[i], top + i * MENU_BUTTON_HEIGHT);
}

// A negative item has no button, so all marks are removed. An item past the last button leaves the
// marks alone. In each case the page from PageOfItem is set, which is null for an unknown item.
void CMenuFrame::SelectItem(int item) {
    if (item < 0) {
        for (int i = 0; i < buttonCount; ++i)
            buttons[i].checked = 0;
    } else if (item < buttonCount) {
        buttons[item].SetChecked(1);
    }
    SetPage(PageOfItem(item));
}

int CMenuFrame::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    if (msg == GM_COMMAND) {
        for (int i = 0; i < buttonCount; ++i) {
            if (a == reinterpret_cast<uintptr_t>(&buttons[i])) {
                SelectItem(i);
                QueueGuiSound(GUISOUND_ENTER);
                return 1;
            }
        }
        return 0;
    }
    // A right click on the frame is reported as handled but does nothing.
    return msg == GM_RBUTTONDOWN ? 1 : 0;
}

void CMenuFrame::Draw() {
    Gui_BeginFrame();
    // Where the buttons stand once the menu has come to rest, for the tests that click.
    if (!buttonsTraced && gFrameOffset == 0.0f) {
        buttonsTraced = 1;
        for (int i = 0; i < buttonCount; ++i) {
            const SGuiRect& r = buttons[i].absRect;
            DebugTrace("menu frame: '%s' at (%d, %d)\n", buttons[i].text, (r.left + r.right) / 2,
                       (r.top + r.bottom) / 2);
        }
    }

    int synced = 0;
    // The call fills in synced, so it has to come first in the test. The page is reopened only
    // when the job reports a sync, which lets it rebuild what it shows.
    if (NetJobs_TakeSyncFinished(&synced) && synced)
        ReopenPage();

    // While a job's dialog is up, the header neither follows the pointer nor takes a
    // press: Cancel on the dialog must not open the players page as well.
    const SGuiRect zone = MenuFrame_HeaderZone();
    if (NetJobs_DialogOpen())
        gHeaderHover = 0;
    else
        gHeaderHover = Rect_Contains(zone, gInput.pointerX, gInput.pointerY) ? 1 : 0;
    if (gHeaderHover) {
        gSkinButton.DrawFrame(static_cast<float>(zone.left), static_cast<float>(zone.top),
                              static_cast<float>(zone.right), static_cast<float>(zone.bottom), 1);
        // The header is no window of its own, so its press is read from the input state and not
        // from a GM_COMMAND.
        if (gInput.buttonPressed[0]) {
            SelectItem(MENU_ITEM_PLAYERS);
            QueueGuiSound(GUISOUND_ENTER);
        }
    }

    // The greeting slides in only at the first state or straight after the intro. Otherwise t is
    // 100, which is past every end time below, so everything is drawn at rest.
    const float t = (!gPrevState || gPrevState == &gsIntro) ? gClockTime : 100.0f;
    const float cx = static_cast<float>(zone.left + zone.right) * 0.5f;
    const float width = static_cast<float>(gScreenWidth);
    const float aWelcome = MenuFrame_SlideAmount(1.3f, t);
    const float aName = MenuFrame_SlideAmount(1.8f, t);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.SetColor(AlphaOf(aWelcome) | 0x00FFFFFFu);
    // The offset falls with the cube of the amount, so the text comes in from the right and slows
    // down as it arrives. On a screen 1200 pixels wide it starts 400 pixels off, and at amount 0.5
    // it is 50 pixels off.
    gFontBig.PrintAt(cx + width * aWelcome * aWelcome * aWelcome / 3.0f,
                     static_cast<float>(zone.top + 6), "%s", UiText(111));
    gFontBig.SetColor(AlphaOf(aName) | 0x00FFFFFFu);
    gFontBig.PrintAt(cx + width * aName * aName * aName / 3.0f, static_cast<float>(zone.top + 31),
                     "%s !", gCurrentPlayer ? gCurrentPlayer->name : "");
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gFontBig.SetColor(0xFFFFFFFFu);

    // The hint picture is drawn only while one of the menu buttons is marked, so it goes away when
    // SelectItem gets a negative item.
    bool anyChecked = false;
    for (int i = 0; i < buttonCount; ++i)
        anyChecked = anyChecked || buttons[i].checked;
    if (anyChecked && gMenuTexClickHere) {
        const float a = MenuFrame_SlideAmount(2.5f, t);
        Sprite_SetColors(AlphaOf(a) | 0x00FFFFFFu, 0xFF000000u);
        Sprite_Draw(gMenuTexClickHere, cx - 128.0f, static_cast<float>(zone.top + 58));
        Sprite_SetColors(0xFFFFFFFFu, 0xFF000000u);
    }
    for (int i = 0; i < buttonCount; ++i)
        DrawButtonFrame(buttons[i]);
}

// ---- welcome screen ----

void CWelcomeScreen::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    CreateMenuButton(&button, this, UiText(113));
    button.SetChecked(1);
    Layout();
    // Sends itself the command a press of the button would send, so OnMessage opens the new player
    // page at once. The button has to exist by then, as its address identifies the command.
    WndMgr_SendMessage(this, GM_COMMAND, reinterpret_cast<uintptr_t>(&button), 0);
}

void CWelcomeScreen::Close() {
    if (button.created)
        button.Destroy();
    if (created)
        Destroy();
}

void CWelcomeScreen::Layout() {
    const SGuiRect r = MenuFrame_Rect();
    SetRect(r.left, r.top, r.right, r.bottom);
    PlaceButton(&button, (r.bottom - r.top - MENU_BUTTON_HEIGHT) / 2);
}

void CWelcomeScreen::Draw() {
    Gui_BeginFrame();
    DrawButtonFrame(button);
}

int CWelcomeScreen::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    if (msg == GM_COMMAND && a == reinterpret_cast<uintptr_t>(&button)) {
        QueueGuiSound(GUISOUND_ENTER);
        // Both follow-up widgets are set before the page opens, so no target from an earlier use
        // remains: the main menu comes next, with no second one.
        gNewPlayerPage.mainAfterOk = &gMenuFrame;
        gNewPlayerPage.secondMainAfterOk = nullptr;
        SetPage(&gNewPlayerPage);
        return 1;
    }
    return 0;
}

// ---- level start popup ----

void CLevelStartPopup::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    CreateMenuButton(&playButton, this, UiText(63));
    CreateMenuButton(&backButton, this, UiText(3));
    Layout();
}

void CLevelStartPopup::Close() {
    if (playButton.created)
        playButton.Destroy();
    if (backButton.created)
        backButton.Destroy();
    if (created)
        Destroy();
}

void CLevelStartPopup::Layout() {
    const SGuiRect r = MenuFrame_Rect();
    SetRect(r.left, r.top, r.right, r.bottom);
    // Same centring as the main menu, with a smaller offset for two buttons: a column 570 pixels
    // high puts the first at 251.
    const int32_t top = (r.bottom - r.top + 20) / 2 - 44;
    PlaceButton(&playButton, top);
    PlaceButton(&backButton, top + MENU_BUTTON_HEIGHT);
}

void CLevelStartPopup::Draw() {
    Gui_BeginFrame();
    DrawButtonFrame(playButton);
    DrawButtonFrame(backButton);
}

int CLevelStartPopup::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    if (msg != GM_COMMAND)
        return 0;
    if (a == reinterpret_cast<uintptr_t>(&playButton)) {
        Menu_StartLevel(0);
    } else if (a == reinterpret_cast<uintptr_t>(&backButton)) {
        // Back restores the main menu as the main widget and then leaves the current page.
        SetMainWidget(&gMenuFrame);
        PopPage();
    }
    // Any command counts as handled here, even one that comes from neither button.
    return 1;
}
