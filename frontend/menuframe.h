// The main widgets of the menu (the main frame with its five buttons and the header that
// greets the player, the welcome screen of a first run, the level start popup) and the
// Back and Close behaviour every menu page shares.
#pragma once

#include "gui/button.h"
#include "gui/menulistpage.h"
#include "gui/page.h"

#define MENU_FRAME_BUTTONS 7
#define MENU_BUTTON_STYLE 0x40901u
#define MENU_BUTTON_WIDTH 178
#define MENU_BUTTON_HEIGHT 44

// The items of the main frame, as SelectItem takes them.
enum {
    MENU_ITEM_PLAYERS = -1,
    MENU_ITEM_PLAY = 0,
    MENU_ITEM_NETWORK = 1,
    MENU_ITEM_OPTIONS = 2,
    MENU_ITEM_HELP = 3,
    MENU_ITEM_EXIT = 4,
};

class CMenuFrame : public CGuiPage {
public:
    CMenuButton buttons[MENU_FRAME_BUTTONS];
    int buttonCount = 0;
    int itemToSelect = -1; // -1 after construction, 0 after the first Open
    int buttonsTraced = 0;

    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Open() override;
    void Close() override;
    void Layout() override;
    void SelectItem(int item) override;
    void ResetButtons() override {}
};

class CWelcomeScreen : public CGuiPage {
public:
    CMenuButton button;

    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Open() override;
    void Close() override;
    void Layout() override;
};

class CLevelStartPopup : public CGuiPage {
public:
    CMenuButton playButton;
    CMenuButton backButton;

    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Open() override;
    void Close() override;
    void Layout() override;
};

// The rectangle every main widget takes beside the menu frame rectangle.
SGuiRect MenuFrame_Rect();
// The header zone of the main frame, where a click opens the players page.
SGuiRect MenuFrame_HeaderZone();
// The slide-in of the greeting: a in [0, 1] for a line whose motion ends at `until`
// seconds; t is the clock while the menu follows the loading screen, 100 otherwise.
float MenuFrame_SlideAmount(float until, float t);

// Closes the current page, reopens the one saved below it and tells the main widget;
// 0 when no page is saved (nothing changes).
int MenuPage_DefaultBack();
// Drops the keyboard focus, then destroys the page.
void MenuPage_CloseKillFocus(CGuiPage* page);
// Traces where each page button of a list page stands on the screen ("<page>: '<caption>'
// at (x, y)"), for the tests that click them.
void MenuPage_TraceButtons(const CMenuListPage* page, const char* pageName);
// Starts the selected level in the playing state: 1 when the fade to it began; 0 (with
// sound 2) while this build has no playing state.
int Menu_StartLevel(int startMode);
