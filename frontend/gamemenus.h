// The in-game menus (a column of big buttons at the left of the screen, one radio group)
// and the result pages beside them: the level-finished page and the congratulations page
// that replaces it once the player has finished every level of the root folder.
#pragma once

#include "gui/button.h"
#include "gui/menulistpage.h"
#include "gui/menurow.h"
#include "gui/page.h"
#include "gui/pagebutton.h"

#include <cstddef>

class CLevelEntry;

#define GAMEMENU_MAX_ITEMS 6
#define GAMEMENU_BUTTON_WIDTH 178
#define GAMEMENU_BUTTON_HEIGHT 44
#define GAMEMENU_BUTTON_STYLE 0x40901u // radio, tool window

// The commands of the menus, by what they do.
enum EGameMenuCommand {
    GMC_CONTINUE,
    GMC_RESTART_WITH_FRAME, // pause menu: the frozen frame shows the restarted level
    GMC_RECORDS,
    GMC_OPTIONS,
    GMC_BACK,
    GMC_REPLAY_WITH_FRAME,
    GMC_PLAY_LEVEL_WITH_FRAME,
    GMC_REPLAY_WATCHING, // level done: gWatchingReplay = 1, then the replay
    GMC_REPLAY,
    GMC_RESTART,
    GMC_FINISHED,
    GMC_PLAY_LEVEL,
};

struct SGameMenuItem {
    const char* caption;
    int command;
};

class CGameMenu : public CGuiPage {
public:
    int buttonCount = 0;
    CMenuButton buttons[GAMEMENU_MAX_ITEMS];

    CGameMenu(const SGameMenuItem* menuItems, int itemCount, int checkedItem, int resetOnOpen);

    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Open() override;
    void Close() override;
    void Layout() override;
    void ResetButtons() override;

    const SGameMenuItem* items;
    int checked;   // the item ResetButtons checks; -1 unchecks every button
    int resetOpen; // Open ends with ResetButtons
    int buttonsTraced = 0;
};

class CGamePauseList : public CGameMenu {
public:
    CGamePauseList();
};
class CReplayPauseList : public CGameMenu {
public:
    CReplayPauseList();
};
class CLevelDoneList : public CGameMenu {
public:
    CLevelDoneList();
};
class CLevelFailedList : public CGameMenu {
public:
    CLevelFailedList();
    void ResetButtons() override {}
};
class CReplayDoneList : public CGameMenu {
public:
    CReplayDoneList();
};

extern CGamePauseList gGamePauseList;
extern CReplayPauseList gReplayPauseList;
extern CLevelDoneList gLevelDoneList;
extern CLevelFailedList gLevelFailedList;
extern CReplayDoneList gReplayDoneList;

// Runs a menu command as a click on its item does; the page shown afterwards changes
// with a confirm sound when it differs.
void GameMenu_Run(int command);

class CLevelDonePage : public CGuiPage {
public:
    CLevelEntry* nextLevel = nullptr;
    CPageButton nextButton = {};
    CPageButton syncButton = {};
    int nextHover = 0, syncHover = 0;
    int showedCongrats = 0;

    void Open() override;
    void Close() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    // The page's origin: (page centre x - 180, page centre y - 200).
    int OriginX() const;
    int OriginY() const;
};
extern CLevelDonePage gLevelDonePage;

class CCongratsPage : public CMenuListPage {
public:
    CMenuRow rowSlots[2];
    void Open() override;
    void Draw() override;
    int OnButton(int index) override;
};
extern CCongratsPage gCongratsPage;
extern const char* const kCongratsText;

// "%i%s" of a chart position: local and global positions count from 0, a global one
// below -1 is the place (~index) the run would take; "n/a" when there is none.
void Chart_FormatPosition(char* out, size_t outSize, int position, int global);
const char* Ordinal_Suffix(int number);
