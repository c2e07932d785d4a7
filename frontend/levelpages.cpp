// The level-finished page (time, chart positions with their differences, the next level
// and "Update highscores") and the congratulations page.
#include "frontend/gamemenus.h"

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/trace.h"
#include "frontend/gameplay.h"
#include "frontend/intro.h"
#include "frontend/netjobs.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "inputaudio/input.h"
#include "platform/dinput/dikeys.h"
#include "records/catalogue.h"
#include "world/formattime.h"
#include "world/gameflow.h"

#include <climits>
#include <cmath>
#include <cstdio>

// Shows how a finished run ranks and lets the player go on from there. Open diverts to the
// congratulations page while gShowCongrats is set; the Continue button there clears the flag and
// returns here, and only then is the page really created. Draw looks the run up again by its
// replay key each frame, stores the result in gLocalChartPos and gGlobalChartPos, and draws from
// those. OnMessage works out the hover flags that Draw and the tooltips read, so clicks and
// highlights share one hit test. The next level is held from Open to Close, with its icon resident
// in between.
CLevelDonePage gLevelDonePage;
CCongratsPage gCongratsPage;

// Seven lines, counting the two blank ones. CCongratsPage::Draw centres the block with a fixed
// factor of 7, so adding or removing a line means changing that factor too.
const char* const kCongratsText = "You have finished all levels that come\n"
                                  "with Tiltora. Well done!\n"
                                  "\n"
                                  "Be part of the Tiltora player community and\n"
                                  "share your records with other players in the Network menu.\n"
                                  "\n"
                                  "Thanks for playing!";

namespace {

// The positions the page last showed, traced when they change (a sync may move them).
int gShownLocal = INT_MIN, gShownGlobal = INT_MIN, gShownGlobalCount = INT_MIN;

// The line names the positions by number and as drawn, with the time line above them.
void TraceShownPositions(const char* timeLine) {
    // Without a current level the count is 0, so the trace still works. The count is part of the
    // comparison because the global chart can grow while this run keeps its position.
    const int count = gCurrentLevel ? static_cast<int>(gCurrentLevel->records.global.count) : 0;
    if (gLocalChartPos == gShownLocal && gGlobalChartPos == gShownGlobal &&
        count == gShownGlobalCount)
        return;
    gShownLocal = gLocalChartPos;
    gShownGlobal = gGlobalChartPos;
    gShownGlobalCount = count;
    char local[32], global[32];
    Chart_FormatPosition(local, sizeof(local), gLocalChartPos, 0);
    Chart_FormatPosition(global, sizeof(global), gGlobalChartPos, 1);
    DebugTrace("finished page: local position %d, global position %d of %d; '%s', local %s, "
               "global %s\n",
               gLocalChartPos, gGlobalChartPos, count, timeLine, local, global);
}

// The pulsing banner, added onto what is below it.
void DrawBanner(float cx, float cy) {
    Texture* banner = gLevelCompleteTexture;
    if (!banner)
        return;
    // The cosine moves the brightness between 0.6 and 1.0, giving grey values from 153 to 255. As
    // the blend is additive, a darker grey adds less light rather than drawing a darker picture.
    const int grey = static_cast<int>((std::cos(gClockTime * -4.0f) * 0.2f + 0.8f) * 255.0f);
    const D3DCOLOR colour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    // Scale runs from 0.94 to 1.0 in step with the brightness, as cosine ignores the sign of its
    // argument. Offsets of half the scaled size keep the banner centred on cx, cy: at 0.94 it is
    // about 481 pixels wide.
    const float s = std::cos(gClockTime * 4.0f) * 0.03f + 0.97f;
    if (gD3DDevice) {
        gD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        gD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    Sprite_SetColors(colour, 0);
    Sprite_DrawStretched(banner, cx - 256.0f * s, cy - 64.0f * s, 512.0f * s, 128.0f * s);
    // Colour and blend modes are shared drawing state. Left as they are, later sprites would come
    // out tinted and be added to the picture instead of covering it.
    Sprite_SetColors(0xFFFFFFFFu, 0);
    if (gD3DDevice) {
        gD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        gD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
}

// The difference of this run's time to the best other record of a chart; 0 when the
// chart holds none. `exists` tells whether there was one.
float ChartDifference(int which, int position, int* exists) {
    *exists = 0;
    if (!gCurrentLevel)
        return 0.0f;
    // When this run leads the chart (position 0) it must not be compared with itself, so the
    // record at index 1 is taken. In any other case index 0, the leader, is the one to measure
    // against.
    CRecord* other = gCurrentLevel->records.GetRecord(which, position == 0 ? 1 : 0);
    if (!other)
        return 0.0f;
    *exists = 1;
    // Positive means slower than the other record: a final time of 61.5 s against 60000 ms gives
    // +1.5.
    return gFinalTime - MsToSeconds(other->t);
}

void DrawPositionLine(const char* title, int which, int position, float L, float R, float T,
                      float titleY) {
    gFontSmall.PrintAt(L, T + titleY, "%s", title);
    int exists = 0;
    const float d = ChartDifference(which, position, &exists);
    char time[32];
    char difference[48] = "";
    // The local line shows a difference even without another record, as d is then 0 and prints
    // with a plus. The global line leaves the string empty in that case.
    if (exists || which == RECORDS_LOCAL) {
        FormatTime(time, sizeof(time), d);
        std::snprintf(difference, sizeof(difference), d >= 0.0f ? "(+%s)" : "(%s)", time);
    }
    gFontSmall.SetAlign(FONT_ALIGN_RIGHT);
    gFontSmall.SetColor(0xFFA9A9A9u);
    if (difference[0])
        gFontSmall.PrintAt(R, T + titleY + 28.0f, "%s", difference);
    gFontSmall.SetColor(0xFFFFFFFFu);
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    SIZE size = {0, 0};
    // The position stands to the left of the difference with a 10 pixel gap, so the width of the
    // difference has to be known first.
    gFontSmall.MeasureText(difference, &size);
    char text[32];
    Chart_FormatPosition(text, sizeof(text), position, which == RECORDS_GLOBAL);
    gFontBig.SetAlign(FONT_ALIGN_RIGHT);
    gFontBig.PrintAt(R - static_cast<float>(size.cx) - 10.0f, T + titleY + 22.0f, "%s", text);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
}

bool ButtonHit(const CPageButton& button, int ox, int oy, int x, int y) {
    // The button's rectangle is relative to the page origin, while x and y are in the same space
    // as absRect. Edges count as inside, and the hit area reaches 4 pixels below the button's
    // bottom.
    return x >= button.left + ox && x <= button.right + ox && y >= button.top + oy &&
           y <= button.bottom + oy + 4;
}

} // namespace

const char* Ordinal_Suffix(int number) {
    int digit = number % 10;
    // The remainder takes the sign of the number in C++, so -3 gives -3 and has to be turned
    // positive before the switch.
    if (digit < 0)
        digit = -digit;
    switch (digit) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

// Turns a chart index into text. Indexes from 0 up are shown one higher, so 0 gives "1st". For the
// global chart, values below -1 carry the rank itself negated, so -5 gives "5th". What remains, -1
// or a negative local position, gives "n/a".
void Chart_FormatPosition(char* out, size_t outSize, int position, int global) {
    int shown;
    if (position >= 0)
        shown = position + 1;
    else if (global && position < -1)
        shown = -position;
    else {
        std::snprintf(out, outSize, "n/a");
        return;
    }
    std::snprintf(out, outSize, "%i%s", shown, Ordinal_Suffix(shown));
}

// Left edge of the 360 pixel wide content column, centred on the page. Draw and OnMessage both use
// this origin, which keeps the buttons and their hit areas together.
int CLevelDonePage::OriginX() const {
    return (absRect.left + absRect.right) / 2 - 180;
}

int CLevelDonePage::OriginY() const {
    return (absRect.top + absRect.bottom) / 2 - 200;
}

void CLevelDonePage::Open() {
    showedCongrats = 0;
    if (gShowCongrats) {
        // Set before the page switch, so that a Close which follows knows this Open created no
        // window and took no icon.
        showedCongrats = 1;
        SetPage(&gCongratsPage);
        return;
    }
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    // INT_MIN in all three makes the first Draw trace the positions even if they equal those of
    // the previous run.
    gShownLocal = gShownGlobal = gShownGlobalCount = INT_MIN;
    nextHover = syncHover = 0;
    nextLevel = GetNextLevel();
    if (nextLevel) {
        // Close makes the matching SetResident(0) call, so nextLevel must not be changed in
        // between.
        if (nextLevel->icon)
            nextLevel->icon->SetResident(1);
        nextButton.Init(&gFontBig, 180, 355, "Next Level");
    }
    syncButton.Init(&gFontSmall, 180, 275, "    Update highscores    ");
    syncButton.decoration = 2;
}

void CLevelDonePage::Close() {
    // After a diversion to the congratulations page there is nothing to tear down. The flag is
    // cleared so that the next Close does the full work.
    if (showedCongrats) {
        showedCongrats = 0;
        return;
    }
    if (nextLevel && nextLevel->icon)
        nextLevel->icon->SetResident(0);
    nextLevel = nullptr;
    if (created)
        Destroy();
}

void CLevelDonePage::Draw() {
    // Only a sound is needed when a sync ends, as the positions are looked up afresh further down.
    if (NetJobs_TakeSyncFinished(nullptr))
        QueueGuiSound(GUISOUND_ENTER);
    const float cx = static_cast<float>(absRect.left + absRect.right) * 0.5f;
    const float cy = static_cast<float>(absRect.top + absRect.bottom) * 0.5f;
    const float T = cy - 200.0f, L = cx - 180.0f, R = cx + 180.0f;
    DrawBanner(cx, T - 5.0f);

    char time[32];
    FormatTime(time, sizeof(time), gFinalTime);
    char line[64];
    std::snprintf(line, sizeof(line), "Time:  %s", time);
    SIZE size = {0, 0};
    gFontBig.MeasureText(line, &size);
    // The header frame follows the measured text, with 50 pixels to spare on each side, so longer
    // times still fit.
    gSkinMenuHeader.DrawFrame(cx - static_cast<float>(size.cx) * 0.5f - 50.0f, cy - 166.0f,
                              cx + static_cast<float>(size.cx) * 0.5f + 50.0f, cy - 130.0f, 0);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(cx, cy - 160.0f, "%s", line);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gSkinRowLine.DrawFrame(L, cy - 90.0f, R, cy - 86.0f, 0);

    // Found again each frame: a sync may have merged other records meanwhile.
    SReplayKey key;
    gReplay.GetKey(&key);
    // Without a current level both positions keep their last values.
    if (gCurrentLevel) {
        gLocalChartPos = gCurrentLevel->records.FindIndex(RECORDS_LOCAL, key);
        gGlobalChartPos = gCurrentLevel->records.FindIndex(RECORDS_GLOBAL, key);
    }
    TraceShownPositions(line);
    DrawPositionLine("Local chart position:", RECORDS_LOCAL, gLocalChartPos, L, R, T, 128.0f);
    DrawPositionLine("Global chart position:", RECORDS_GLOBAL, gGlobalChartPos, L, R, T, 194.0f);

    gSkinRowLine.DrawFrame(L, T + 313.0f, R, T + 317.0f, 0);
    const int ox = OriginX(), oy = OriginY();
    if (nextLevel)
        nextButton.Draw(ox, oy, nextHover);
    syncButton.Draw(ox, oy, syncHover);

    if (nextLevel) {
        gSkinBox.DrawFrame(L, T + 379.0f, R, T + 451.0f, 0);
        if (nextLevel->icon)
            Sprite_Draw(nextLevel->icon, L + 1.0f, T + 380.0f);
        gFontSmall.PrintAt(L + 130.0f, T + 387.0f, "%s", nextLevel->name);
        // With no local record for the next level, the time text is left out.
        if (CRecord* best = nextLevel->records.GetRecord(RECORDS_LOCAL, 0)) {
            char bestTime[32];
            FormatTime(bestTime, sizeof(bestTime), MsToSeconds(best->t));
            gFontSmall.SetAlign(FONT_ALIGN_RIGHT);
            gFontSmall.SetColor(0xFF6090ACu);
            gFontSmall.PrintAt(R - 10.0f, T + 405.0f, "%s\n%s", bestTime, "n/a");
            gFontSmall.SetColor(0xFFFFFFFFu);
            gFontSmall.SetAlign(FONT_ALIGN_LEFT);
        }
    }
    if (nextHover)
        Gui_SetTooltip(0x4C44, "Click here to play the next level.", -1, -1, 0);
    else if (syncHover)
        Gui_SetTooltip(0x4C45,
                       "Click here to synchronize the records database\nand download a list of "
                       "available updates.",
                       -1, -1, 0);
}

int CLevelDonePage::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    // Tested before a and b are read as coordinates, since for a key message a holds the key code.
    if (msg == GM_RBUTTONDOWN || (msg == GM_KEYDOWN && a == DIK_ESCAPE)) {
        PopPage();
        return 1;
    }
    const int x = static_cast<int>(a), y = static_cast<int>(b);
    const int ox = OriginX(), oy = OriginY();
    if (msg == GM_MOUSELEAVE) {
        nextHover = syncHover = 0;
        return 1;
    }
    if (msg != GM_MOUSEMOVE && msg != GM_LBUTTONDOWN)
        return 0;
    // Worked out anew for a press as well as a move, so a click counts even if no move came before
    // it. The nextLevel test keeps an uninitialised button from being hit and a null level from
    // being made pending.
    nextHover = nextLevel && ButtonHit(nextButton, ox, oy, x, y) ? 1 : 0;
    syncHover = ButtonHit(syncButton, ox, oy, x, y) ? 1 : 0;
    if (msg != GM_LBUTTONDOWN)
        return 1;
    if (nextHover) {
        QueueGuiSound(GUISOUND_ENTER);
        // Start mode and pending level are both set before the fade to the game state is
        // requested.
        gsGame.startMode = GAMESTART_PLAY;
        SetPendingLevel(nextLevel);
        FadeToStateWithClick(&gsGame);
    } else if (syncHover) {
        // Refused (no network job there to start): the cancel sound says so.
        QueueGuiSound(NetJobs_StartSync(1) ? GUISOUND_ENTER : GUISOUND_CANCEL);
    }
    return 1;
}

void CCongratsPage::Open() {
    CMenuPanel::Open();
    const int pitch = static_cast<int>(gFontSmall.LineHeight());
    // The row pitch is kept at 1 or more, even if the font reports a line height below one pixel.
    SetRows(2, 360, pitch > 0 ? pitch : 1);
    for (int i = 0; i < 2; ++i)
        rowSlots[i].Init(this, i, "", 0, 0, 0xFFFFFFFFu);
    AddButton(180, 195, "Continue");
}

void CCongratsPage::Draw() {
    const float cx = static_cast<float>(absRect.left + absRect.right) * 0.5f;
    const float cy = static_cast<float>(absRect.top + absRect.bottom) * 0.5f;
    DrawBanner(cx, cy - 205.0f);
    gSkinBox.DrawFrame(cx - 260.0f, cy - 100.0f, cx + 260.0f, cy + 180.0f, 0);
    gSkinMenuHeader.DrawFrame(cx - 150.0f, cy - 120.0f, cx + 150.0f, cy - 120.0f, 0);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.PrintAt(cx, cy - 120.0f, "Congratulations!");
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    const float lineHeight = gFontSmall.LineHeight();
    gFontSmall.SetAlign(FONT_ALIGN_CENTRE);
    // The box spans cy - 100 to cy + 180, so its middle is cy + 40. Half the height of seven lines
    // is taken off to find the first one: with a line height of 20 the text starts at cy - 30.
    gFontSmall.PrintAt(cx, cy - 100.0f + 140.0f - lineHeight * 7.0f * 0.5f, "%s", kCongratsText);
    gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    CMenuListPage::Draw();
}

int CCongratsPage::OnButton(int) {
    // Must be cleared before the switch, or CLevelDonePage::Open would send the player straight
    // back here.
    gShowCongrats = 0;
    SetPage(&gLevelDonePage);
    return 1;
}
