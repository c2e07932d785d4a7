/*
 * Runs three menu pages that create, remove and choose a player. The roster, CPlayersPage, pushes
 * one of the other two, and they pop themselves when done; the New Player page can also stand
 * alone as the main widget. The typed name lives in CNewPlayerPage::name, and each change goes
 * through UpdateOk, which keeps the first button in step with the name's validity. The roster
 * works on gPlayers and gCurrentPlayer, and it hands the player to remove to gDeletePlayerPage
 * before pushing it, because that page reads the name while it opens.
 */
#include "frontend/playerpages.h"

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/trace.h"
#include "frontend/menupages.h"
#include "frontend/texttable.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"

#include "core/settingsfile.h"
#include "gui/tooltip.h"
#include "gui/wndmgr.h"
#include "platform/win32/keymap.h"
#include "records/players.h"
#include <initializer_list>

#include <cmath>
#include <cstdio>
#include <cstring>

CNewPlayerPage gNewPlayerPage;
CDeletePlayerPage gDeletePlayerPage;
CPlayersPage gPlayersPage;

#define NEW_PLAYER_ROW_WIDTH 360
#define NOTE_GREY 0xFFC0C0C0u
#define OTHER_PLAYER_GREY 0xFFA0A0A0u

namespace {

int32_t PageCentreX(const CGuiWnd& page) {
    return (page.absRect.left + page.absRect.right) / 2;
}

int32_t PageCentreY(const CGuiWnd& page) {
    return (page.absRect.top + page.absRect.bottom) / 2;
}

} // namespace

int NewPlayerPage_IsCharAllowed(int c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return 1;
    // strchr also finds the terminating zero of its string, so without the test for 0 a zero
    // character would count as allowed.
    return c != 0 && (c == ' ' || c == '"' || std::strchr("!?#$%&()*+-_.,/", c) != nullptr);
}

// A linear search over gPlayers with strcmp, so "Bob" and "bob" can exist side by side. Null and
// empty names fail before the search.
int NewPlayerPage_IsNameValid(const char* name) {
    if (!name || !name[0])
        return 0;
    for (uint32_t i = 0; i < gPlayers.count; ++i)
        if (std::strcmp(gPlayers[i]->name, name) == 0)
            return 0;
    return 1;
}

// ---- New Player ----

bool CNewPlayerPage::WelcomeIsMain() const {
    return GetMainWidget() == &gWelcomeScreen;
}

int CNewPlayerPage::OkEnabled() const {
    return buttons.count > 0 && buttons[0].enabled ? 1 : 0;
}

// Has to run after every change of name and after the buttons are added; the count test covers a
// call made before there are buttons.
void CNewPlayerPage::UpdateOk() {
    if (buttons.count > 0)
        buttons[0].SetEnabled(NewPlayerPage_IsNameValid(name) ? 1u : 0u);
    nameRows[0].SetValue(name);
}

// Starts from an empty name each time, so Ok begins disabled. As main widget the page gets only Ok
// at x 185; otherwise Ok and the cancelling button stand at 85 and 285, evenly around the same
// 185. The order of the AddButton calls fixes the indices that OnButton tests.
void CNewPlayerPage::Open() {
    CMenuPanel::Open();
    SetRows(7, NEW_PLAYER_ROW_WIDTH, static_cast<int32_t>(gFontSmall.LineHeight()));
    nameRows[0].Init(this, 0, UiText(79), 2, FONT_ALIGN_LEFT, 0xFFFFFFFFu);
    for (int i = 1; i <= 3; ++i)
        nameRows[i].Init(this, i, "", 0, FONT_ALIGN_LEFT, 0xFFFFFFFFu);
    // Rows 4 to 6 take texts 80 to 82.
    for (int i = 4; i <= 6; ++i)
        nameRows[i].Init(this, i, UiText(76 + i), 0, FONT_ALIGN_LEFT, NOTE_GREY);
    SetFocus(0);
    name[0] = '\0';
    if (WelcomeIsMain()) {
        AddButton(185, 200, UiText(83));
    } else {
        AddButton(85, 200, UiText(83));
        AddButton(285, 200, UiText(84));
    }
    // Comes last because it needs both the cleared name and button 0.
    UpdateOk();
}

void CNewPlayerPage::Close() {
    MenuPage_CloseKillFocus(this);
}

void CNewPlayerPage::TypeChar(int c) {
    const size_t length = std::strlen(name);
    if (c == VK_BACK) {
        if (length > 0)
            name[length - 1] = '\0';
    } else if (NewPlayerPage_IsCharAllowed(c) && length < PLAYER_NAME_MAX_TYPED) {
        name[length] = static_cast<char>(c);
        name[length + 1] = '\0';
    }
    UpdateOk();
}

// The base class sees the message first. Enter and Escape act as the buttons do, and Enter cannot
// get round a disabled Ok because OnButton checks the name again. Escape does nothing when the
// welcome screen is the main widget, since the page then has no button 1.
int CNewPlayerPage::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    if (CMenuListPage::OnMessage(msg, a, b))
        return 1;
    if (msg == GM_KEYDOWN) {
        if (a == VK_ESCAPE && !WelcomeIsMain())
            return OnButton(1);
        if (a == VK_RETURN)
            return OnButton(0);
        return 0;
    }
    if (msg == GM_CHAR) {
        TypeChar(static_cast<int>(a & 0xFF));
        return 1;
    }
    return 0;
}

// With the welcome screen as main widget, going back is refused, so the page stays until a name is
// accepted.
void CNewPlayerPage::OnBack() {
    if (WelcomeIsMain())
        return;
    // Focus is released before the pop, so that key input does not stay with a page that has left
    // the stack.
    if (keyFocusWnd == this)
        KillFocus();
    PopPage();
}

int CNewPlayerPage::OnButton(int index) {
    if (index == 0) {
        if (!NewPlayerPage_IsNameValid(name)) {
            QueueGuiSound(GUISOUND_CANCEL);
            return 1;
        }
        QueueGuiSound(GUISOUND_ENTER);
        if (keyFocusWnd == this)
            KillFocus();
        AddPlayer(name);
        DebugTrace("player added: %s\n", name);
        // Three outcomes: with neither target set the page pops back to its opener; with one set,
        // that becomes the main widget and nothing is popped; with both set, they are applied in
        // turn and the second one stays.
        CGuiPage* first = mainAfterOk;
        CGuiPage* second = secondMainAfterOk;
        if (first)
            SetMainWidget(first);
        if (second)
            SetMainWidget(second);
        else if (!first)
            PopPage();
        return 1;
    }
    // The count test ignores index 1 when the page was opened with Ok alone.
    if (index == 1 && buttons.count > 1) {
        QueueGuiSound(GUISOUND_CANCEL);
        if (keyFocusWnd == this)
            KillFocus();
        PopPage();
        return 1;
    }
    return 0;
}

void CNewPlayerPage::DrawRow(int32_t x, int32_t y, int row, int highlighted) {
    CMenuListPage::DrawRow(x, y, row, highlighted);
    // The cursor blinks by the parity of gClockTime * 5: at 1.5 the product is 7 and it is drawn,
    // at 1.3 it is 6 and it is hidden.
    if (row == 0 && (static_cast<int>(gClockTime * 5.0f) & 1))
        font->PrintAt(static_cast<float>(x + rowWidth), static_cast<float>(y), "_");
}

void CNewPlayerPage::Draw() {
    CMenuListPage::Draw();
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(static_cast<float>(PageCentreX(*this)),
                     static_cast<float>(PageCentreY(*this) - 120), "%s", UiText(85));
    // gFontBig is shared, so the alignment goes back to left for the next user.
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
}

// ---- delete ----

void CDeletePlayerPage::Open() {
    CMenuPanel::Open();
    SetRows(4, NEW_PLAYER_ROW_WIDTH, static_cast<int32_t>(gFontSmall.LineHeight()));
    deleteRows[0].Init(this, 0, UiText(86), 0, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
    // The name is read here, so player must be set before the page is pushed.
    deleteRows[1].Init(this, 1, player ? player->name : "", 0, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
    deleteRows[2].Init(this, 2, "", 0, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
    deleteRows[3].Init(this, 3, UiText(87), 0, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
    AddButton(95, 120, UiText(88));
    AddButton(275, 120, UiText(89));
    MenuPage_TraceButtons(this, "delete page");
}

int CDeletePlayerPage::OnButton(int index) {
    if (index == 1) {
        QueueGuiSound(GUISOUND_CANCEL);
        PopPage();
        return 1;
    }
    if (index != 0)
        return 0;
    QueueGuiSound(GUISOUND_ENTER);
    if (player)
        DeletePlayer(player);
    // The pointer is dropped at once, so a later opening cannot read a player that was removed.
    player = nullptr;
    // The first pop leaves this page and the second the roster below it, whose buttons and list
    // position were worked out for the old number of players.
    PopPage();
    PopPage();
    // If the removal left no current player, the first remaining one takes over, and this happens
    // before the settings are saved.
    if (!gCurrentPlayer && gPlayers.count > 0)
        SetCurrentPlayer(gPlayers[0]);
    Settings_Save(); // the removal is kept even if the run ends abnormally
    // Without a current player the menus have nobody to work for, so the welcome screen takes
    // over.
    if (gPlayers.count == 0 || !gCurrentPlayer) {
        QueueGuiSound(GUISOUND_ENTER);
        SetPage(nullptr);
        SetMainWidget(&gWelcomeScreen);
    }
    return 1;
}

// ---- roster ----

void CPlayersPage::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    ResetScroll();
    SetRows(0, 320, 20);
    listHeight = 470;
    newButton = removeButton = -1;
    if (gPlayers.count < PLAYERS_MAX) {
        // The count before AddButton is the index the new button gets. Starting from no buttons,
        // three players give newButton 0 and removeButton 1, while a full roster of 8 has no new
        // button and removeButton becomes 0.
        newButton = static_cast<int>(buttons.count);
        AddButton(75, 10, UiText(93));
    }
    if (gPlayers.count > 0) {
        removeButton = static_cast<int>(buttons.count);
        AddButton(245, 10, UiText(95));
    }
    MenuPage_TraceButtons(this, "players page");
    hoveredPlayer = -1;
    // Each row is 20 pixels high, so taking off 10 per player keeps the block centred 125 below
    // the title's top: 3 players span 95 to 155, and 8 span 45 to 205, still between the two lines
    // at 35 and 210.
    listTop = static_cast<float>(PageCentreY(*this) - 235 + 125 -
                                 10 * static_cast<int32_t>(gPlayers.count));
}

int CPlayersPage::PlayerAt(int32_t y) const {
    // floor rather than a plain cast, because a cast would turn -0.25, five pixels above the list,
    // into row 0. With listTop 100, y 139 gives 1.95 and so row 1.
    const float row = std::floor((static_cast<float>(y) - listTop) * 0.05f);
    if (row < 0.0f || row >= static_cast<float>(PLAYERS_MAX) ||
        row >= static_cast<float>(gPlayers.count))
        return -1;
    return static_cast<int>(row);
}

int CPlayersPage::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    if (CMenuListPage::OnMessage(msg, a, b))
        return 1;
    if (msg == GM_MOUSEMOVE)
        hoveredPlayer = PlayerAt(static_cast<int32_t>(b));
    // A click uses the row found by the last mouse move, and the index is checked against the
    // count again in case players were removed since.
    if (msg == GM_LBUTTONDOWN && hoveredPlayer >= 0 &&
        static_cast<uint32_t>(hoveredPlayer) < gPlayers.count) {
        QueueGuiSound(GUISOUND_ENTER);
        SetCurrentPlayer(gPlayers[static_cast<uint32_t>(hoveredPlayer)]);
        return 1;
    }
    return 0;
}

int CPlayersPage::OnButton(int index) {
    // A button that is not shown has index -1, so a negative index must be refused before the
    // comparison.
    if (index < 0 || (index != newButton && index != removeButton))
        return 0;
    QueueGuiSound(GUISOUND_ENTER);
    if (index == newButton) {
        // Targets left from an earlier use are cleared, so that Ok returns to this roster.
        gNewPlayerPage.mainAfterOk = nullptr;
        gNewPlayerPage.secondMainAfterOk = nullptr;
        PushPage(&gNewPlayerPage);
    } else if (gCurrentPlayer) {
        gDeletePlayerPage.player = gCurrentPlayer;
        PushPage(&gDeletePlayerPage);
    }
    return 1;
}

void CPlayersPage::Draw() {
    CMenuListPage::Draw();
    const float cx = static_cast<float>(PageCentreX(*this));
    const float y0 = static_cast<float>(PageCentreY(*this) - 235);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(cx, y0, "%s", UiText(94));
    for (float line : {35.0f, 210.0f})
        gSkinRowLine.DrawFrame(cx - 200.0f, y0 + line, cx + 200.0f, y0 + line + 4.0f, 0);

    gFontSmall.SetAlign(FONT_ALIGN_CENTRE);
    for (uint32_t i = 0; i < gPlayers.count; ++i) {
        const float y = listTop + 20.0f * static_cast<float>(i);
        const bool current = gPlayers[i] == gCurrentPlayer;
        // Hovering wins over the current player's fainter bar, so a row never gets both.
        if (static_cast<int>(i) == hoveredPlayer)
            Sprite_FillRect(cx - 200.0f, y, 400.0f, 20.0f, 0x5F000000u);
        else if (current)
            Sprite_FillRect(cx - 200.0f, y, 400.0f, 20.0f, 0x2F000000u);
        gFontSmall.SetColor(current ? 0xFFFFFFFFu : OTHER_PLAYER_GREY);
        gFontSmall.PrintAt(cx, y, "%s", gPlayers[i]->name);
    }
    gFontSmall.SetColor(0xFFFFFFFFu);

    if (gCurrentPlayer) {
        gSkinBox.DrawFrame(cx - 260.0f, y0 + 300.0f, cx + 260.0f, y0 + 475.0f, 0);
        gSkinTab.DrawFrame(cx - 100.0f, y0 + 280.0f, cx + 100.0f, y0 + 320.0f, 0);
        gFontBig.PrintAt(cx, y0 + 284.0f, "%s", UiText(96));
        gFontSmall.SetAlign(FONT_ALIGN_LEFT);
        gFontSmall.PrintAt(cx - 220.0f, y0 + 330.0f, "%s", UiText(97));
        gFontSmall.SetAlign(FONT_ALIGN_RIGHT);
        gFontSmall.SetColor(OTHER_PLAYER_GREY);
        const CPlayerProfile& p = *gCurrentPlayer;
        char online[PLAYER_NAME_LENGTH + 16];
        // The text ends in a line break so that one PrintAt can stack five right-aligned lines:
        // the online name or its substitute, then the four counts.
        if (!(p.flags & PLAYER_REGISTERED))
            std::snprintf(online, sizeof online, "%s\n", UiText(98));
        else
            std::snprintf(online, sizeof online, "%s\n", p.onlineName[0] ? p.onlineName : "N/A");
        gFontSmall.PrintAt(cx + 220.0f, y0 + 330.0f, "%s%i\n%i\n%i\n%i", online,
                           (int)p.worldRecords, (int)p.top10, (int)p.top50, (int)p.top100);
        gFontSmall.SetColor(0xFFFFFFFFu);
    }
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);

    // Tooltips are drawn literally: the player's name goes in as it is.
    if (hoverButton >= 0 && hoverButton == newButton) {
        // The test for hoverButton >= 0 matters because newButton is -1 when hidden and would
        // otherwise match no button at all.
        Gui_SetTooltip(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu, UiText(99), -1, -1, 0);
    } else if (hoverButton >= 0 && hoverButton == removeButton && gCurrentPlayer) {
        char tip[160];
        std::snprintf(tip, sizeof tip, "%s:\n   %s", UiText(95), gCurrentPlayer->name);
        // Adding 1 gives this tooltip a different first argument from the other button's.
        Gui_SetTooltip((reinterpret_cast<uintptr_t>(this) + 1) & 0xFFFFFFFFu, tip, -1, -1, 0);
    }
}
