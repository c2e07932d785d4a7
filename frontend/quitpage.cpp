/*
 * Asks for confirmation before quitting: button 0 fades to a null game state, and button 1 clears
 * the page and makes gMenuFrame the main widget. Clicks on rows 2 and 3 are sent to the same
 * OnButton.
 */
#include "frontend/quitpage.h"

#include "core/clickqueue.h"
#include "core/gamestate.h"
#include "core/trace.h"
#include "frontend/menuframe.h"
#include "frontend/menupages.h"
#include "frontend/texttable.h"
#include "graphics/font.h"

#define QUIT_ROW_WIDTH 320

CQuitPage gQuitPage;

void CQuitPage::Open() {
    CMenuPanel::Open();
    SetRows(4, QUIT_ROW_WIDTH, static_cast<int32_t>(gFontSmall.LineHeight()));
    quitRows[0].Init(this, 0, UiText(100), 0, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
    for (int i = 1; i < 4; ++i)
        quitRows[i].Init(this, i, "", i == 1 ? 0u : 2u, FONT_ALIGN_LEFT, 0xFFFFFFFFu);
    AddButton(90, 80, UiText(101));
    AddButton(230, 80, UiText(102));
    MenuPage_TraceButtons(this, "quit page");
}

void CQuitPage::Draw() {
    CMenuListPage::Draw();
}

int CQuitPage::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    CMenuListPage::OnRowMessage(row, msg, a, b);
    // Rows 2 and 3 map to button indices 0 and 1, so both ways of answering share one path. The
    // base class's result is not used.
    if (msg == GM_LBUTTONDOWN && (row == 2 || row == 3))
        return OnButton(row - 2);
    return 0;
}

int CQuitPage::OnButton(int index) {
    if (index == 0) {
        QueueGuiSound(GUISOUND_ENTER);
        FadeToState(nullptr);
        return 1;
    }
    if (index == 1) {
        QueueGuiSound(GUISOUND_ENTER);
        // The page is cleared before the main widget changes.
        SetPage(nullptr);
        SetMainWidget(&gMenuFrame);
        return 1;
    }
    return 0;
}
