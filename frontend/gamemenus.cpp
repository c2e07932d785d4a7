/*
 * Builds the in-game menus from constant item tables and carries out their commands. A click
 * arrives as GM_COMMAND in CGameMenu::OnMessage, which finds the button by address and passes the
 * command at the same index to GameMenu_Run. That function continues play, restarts the level,
 * starts a replay, leaves for the menu or chooses the page to show next. The menu classes differ
 * only in their table, the item checked at first and whether opening resets the checks.
 */
#include "frontend/gamemenus.h"

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "core/trace.h"
#include "frontend/gameplay.h"
#include "frontend/menustate.h"
#include "frontend/netjobs.h"
#include "frontend/optionspage.h"
#include "frontend/recordschart.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/font.h"
#include "gui/skin.h"
#include "inputaudio/guisounds.h"
#include "world/gameflow.h"

#include <cstdio>

namespace {

const SGameMenuItem kPauseItems[] = {{"Continue", GMC_CONTINUE},
                                     {"Restart", GMC_RESTART_WITH_FRAME},
                                     {"Records", GMC_RECORDS},
                                     {"Options", GMC_OPTIONS},
                                     {"Back", GMC_BACK}};
const SGameMenuItem kReplayPauseItems[] = {{"Continue", GMC_CONTINUE},
                                           {"Replay", GMC_REPLAY_WITH_FRAME},
                                           {"Play Level", GMC_PLAY_LEVEL_WITH_FRAME},
                                           {"Records", GMC_RECORDS},
                                           {"Options", GMC_OPTIONS},
                                           {"Back", GMC_BACK}};
const SGameMenuItem kLevelDoneItems[] = {{"Replay", GMC_REPLAY_WATCHING},
                                         {"Restart", GMC_RESTART},
                                         {"Finished", GMC_FINISHED},
                                         {"Records", GMC_RECORDS},
                                         {"Back", GMC_BACK}};
const SGameMenuItem kLevelFailedItems[] = {
    {"Restart", GMC_PLAY_LEVEL}, {"Records", GMC_RECORDS}, {"Back", GMC_BACK}};
const SGameMenuItem kReplayDoneItems[] = {{"Replay", GMC_REPLAY},
                                          {"Play Level", GMC_PLAY_LEVEL},
                                          {"Records", GMC_RECORDS},
                                          {"Back", GMC_BACK}};

// Takes the item count from the array type, so adding a row to a table needs no second edit; a
// plain pointer would not compile here.
template <size_t N>
int Count(const SGameMenuItem (&)[N]) {
    return static_cast<int>(N);
}

// The level starts again in a start mode; the menu fades out over the frozen frame.
void StartLevel(int mode, int withFrame) {
    // The mode must be stored before Game_StartLevel, which takes no argument.
    gsGame.startMode = mode;
    Game_StartLevel();
    if (withFrame) {
        // Draws the restarted level and captures it before the fade begins, so that the menu fades
        // over the new start and not over the picture taken at the pause.
        Game_DrawOverlays();
        CaptureScreen();
    }
    Gui_FadeOut();
}

void ContinuePlay() {
    QueueGuiSound(GUISOUND_CANCEL);
    Gui_PlaySound();
    // The options page can be opened from the pause menu, so the detail may have changed since the
    // scene was built. The costly rebuild runs only on a difference, and gSceneDetail is updated
    // first so the next continue finds the two equal.
    if (gOptions.detail != gSceneDetail) {
        gSceneDetail = gOptions.detail;
        Level_ReleaseScene();
        Level_BuildScene();
        Timer_Update();
    }
    Gui_FadeOut();
}

void ReturnToMenu() {
    FadeToState(&gsMenu);
}

} // namespace

CGamePauseList gGamePauseList;
CReplayPauseList gReplayPauseList;
CLevelDoneList gLevelDoneList;
CLevelFailedList gLevelFailedList;
CReplayDoneList gReplayDoneList;

// The table is kept by pointer and must outlive the menu. itemCount may not exceed
// GAMEMENU_MAX_ITEMS, the size of the buttons array; the replay pause menu uses all six.
CGameMenu::CGameMenu(const SGameMenuItem* menuItems, int itemCount, int checkedItem,
                     int resetOnOpen)
    : buttonCount(itemCount), items(menuItems), checked(checkedItem), resetOpen(resetOnOpen) {}

// With -1 and no reset on opening, Open leaves the buttons' checks as they are.
CGamePauseList::CGamePauseList() : CGameMenu(kPauseItems, Count(kPauseItems), -1, 0) {}
CReplayPauseList::CReplayPauseList()
    : CGameMenu(kReplayPauseItems, Count(kReplayPauseItems), 3, 1) {}
// Index 2 checks "Finished", so the menu opens with the item of the level-done page selected.
// Reordering a table means adjusting this index.
CLevelDoneList::CLevelDoneList() : CGameMenu(kLevelDoneItems, Count(kLevelDoneItems), 2, 1) {}
CLevelFailedList::CLevelFailedList()
    : CGameMenu(kLevelFailedItems, Count(kLevelFailedItems), -1, 1) {}
CReplayDoneList::CReplayDoneList() : CGameMenu(kReplayDoneItems, Count(kReplayDoneItems), 2, 1) {}

void CGameMenu::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    for (int i = 0; i < buttonCount; ++i) {
        CMenuButton& button = buttons[i];
        button.font = &gFontBig;
        button.Create(0, 0, GAMEMENU_BUTTON_WIDTH, GAMEMENU_BUTTON_HEIGHT, this,
                      GAMEMENU_BUTTON_STYLE);
        // Links the buttons into a chain with null at both ends, so it does not wrap from the last
        // item to the first.
        button.prevRadio = i > 0 ? &buttons[i - 1] : nullptr;
        button.nextRadio = i + 1 < buttonCount ? &buttons[i + 1] : nullptr;
        button.SetText(items[i].caption);
    }
    Layout();
    // The call is virtual: CLevelFailedList asks for the reset too, but its empty override leaves
    // the checks alone.
    if (resetOpen)
        ResetButtons();
    // Lets Draw trace the button positions once more for this opening.
    buttonsTraced = 0;
}

void CGameMenu::Close() {
    // The created tests allow closing a menu that was never opened. The buttons are destroyed
    // before the menu that is their parent.
    for (int i = 0; i < buttonCount; ++i)
        if (buttons[i].created)
            buttons[i].Destroy();
    if (created)
        Destroy();
}

void CGameMenu::Layout() {
    const SGuiRect& f = Gui_GetFrameRect();
    SetRect(f.left - 256, f.top - 126, f.left - 42, f.bottom + 44);
    const int height = rect.bottom - rect.top;
    // Centres the column 10 pixels below the middle of the menu. For a frame 400 high, height is
    // 570; five buttons then start at 590 / 2 - 220 / 2 = 185 and end at 405.
    const int first = (height + 20) / 2 - buttonCount * GAMEMENU_BUTTON_HEIGHT / 2;
    for (int i = 0; i < buttonCount; ++i) {
        const int top = first + i * GAMEMENU_BUTTON_HEIGHT;
        if (buttons[i].created)
            buttons[i].SetRect(16, top, 16 + GAMEMENU_BUTTON_WIDTH, top + GAMEMENU_BUTTON_HEIGHT);
    }
}

void CGameMenu::ResetButtons() {
    // Exactly one button ends up checked, or none when checked is -1, which matches no index.
    for (int i = 0; i < buttonCount; ++i)
        buttons[i].checked = i == checked ? 1 : 0;
}

void CGameMenu::Draw() {
    // Repeated each frame, so the menu follows a change of the frame rectangle while it is open.
    Layout();
    Gui_BeginFrame();
    // Where the buttons stand once the menu takes clicks, for the tests that click.
    if (!buttonsTraced && !Fade_IsRunning() && !Gui_IsFading()) {
        buttonsTraced = 1;
        for (int i = 0; i < buttonCount; ++i) {
            const SGuiRect& r = buttons[i].absRect;
            DebugTrace("game menu: '%s' at (%d, %d)\n", items[i].caption, (r.left + r.right) / 2,
                       (r.top + r.bottom) / 2);
        }
    }
    for (int i = 0; i < buttonCount; ++i) {
        const SGuiRect& r = buttons[i].absRect;
        // The frame is moved up 2 pixels at unchanged height, so the frames of neighbouring
        // buttons meet without overlapping.
        gSkinButtonFrame.DrawFrame(static_cast<float>(r.left - 6), static_cast<float>(r.top - 2),
                                   static_cast<float>(r.right + 6),
                                   static_cast<float>(r.bottom - 2), 0);
    }
}

int CGameMenu::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    if (msg != GM_COMMAND)
        return 0;
    for (int i = 0; i < buttonCount; ++i)
        if (a == reinterpret_cast<uintptr_t>(&buttons[i])) {
            GameMenu_Run(items[i].command);
            return 1;
        }
    return 0;
}

void GameMenu_Run(int command) {
    // Starts as the current page, so a command that leaves it untouched, such as GMC_BACK, changes
    // no page and plays no confirm sound. Null means that no page is shown.
    CGuiPage* wanted = gCurrentPage;
    switch (command) {
    case GMC_CONTINUE:
        ContinuePlay();
        wanted = nullptr;
        break;
    case GMC_RESTART_WITH_FRAME:
        StartLevel(GAMESTART_PLAY, 1);
        wanted = nullptr;
        break;
    case GMC_RESTART:
        StartLevel(GAMESTART_PLAY, 0);
        wanted = nullptr;
        break;
    case GMC_RECORDS:
        wanted = &gRecordsChart;
        break;
    case GMC_OPTIONS:
        wanted = &gOptionsPage;
        break;
    case GMC_BACK:
        ReturnToMenu();
        break;
    case GMC_REPLAY_WITH_FRAME:
    case GMC_REPLAY_WATCHING:
    case GMC_REPLAY:
        // Without a stored replay the command is refused with the cancel sound, and the return
        // leaves the menu and its page as they were.
        if (!Game_HasWatchedReplay()) {
            QueueGuiSound(GUISOUND_CANCEL);
            return;
        }
        if (command == GMC_REPLAY_WATCHING)
            gWatchingReplay = 1;
        StartLevel(GAMESTART_WATCH, command == GMC_REPLAY_WITH_FRAME);
        wanted = nullptr;
        break;
    case GMC_PLAY_LEVEL_WITH_FRAME:
    case GMC_PLAY_LEVEL:
        // Drops the offered replay before the live start, so the new run does not begin with an
        // old replay still on offer.
        gWatchingReplay = 0;
        Game_SetWatchedReplay(nullptr);
        StartLevel(GAMESTART_PLAY, command == GMC_PLAY_LEVEL_WITH_FRAME);
        wanted = nullptr;
        break;
    case GMC_FINISHED:
        wanted = &gLevelDonePage;
        break;
    default:
        return;
    }
    // Choosing the page that is already shown does nothing, not even a sound.
    if (wanted != gCurrentPage) {
        SetPage(wanted);
        QueueGuiSound(GUISOUND_ENTER);
    }
}
