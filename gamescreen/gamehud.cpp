// The heads-up display of the game screen: the level title, the time with its warning in
// the last 30 seconds, the replay's length, the countdown, "GO!" and "TIMEOUT!".
#include "gamescreen/gamerender.h"

#include "core/d3dapp.h"
#include "core/helpers.h"
#include "graphics/font.h"
#include "graphics/imagestrip.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/sound.h"
#include "world/formattime.h"
#include "world/gameflow.h"
#include "world/replay.h"

#include <cmath>
#include <cstring>

namespace {

const D3DCOLOR kWhite = 0xFFFFFFFF;
// The time blinks and clicks from here on, every half second from kHurryTime on.
const float kWarningTime = 570.0f;
const float kHurryTime = 590.0f;

SGameHudHooks gHudHooks = {};

// Digits of equal width, so that the running time does not jitter. Equalising twice
// would undo the centring, so a font whose digits already share one width is left alone.
void EqualizeDigits(CFont* font) {
    for (int digit = '1'; digit <= '9'; ++digit)
        if (font->advance[digit] != font->advance[static_cast<unsigned char>('0')]) {
            font->EqualizeDigits();
            return;
        }
}

D3DCOLOR WhiteWithAlpha(float alpha) {
    return (static_cast<D3DCOLOR>(ClampF(alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0x00FFFFFFu;
}

// The time warning's tick and whether the time is hidden this frame. Past 570 s the time
// is hidden in the last 0.4 of every second; past 590 s of every half second.
int WarningTick(int* hidden) {
    *hidden = 0;
    if (gLevelOver || !(gLevelTime > kWarningTime))
        return 0;
    const float beats = gLevelTime > kHurryTime ? 2.0f * gLevelTime : gLevelTime;
    const float whole = std::floor(beats);
    *hidden = beats - whole > 0.6f ? 1 : 0;
    return static_cast<int>(whole);
}

void DrawTime(float screenWidth) {
    char time[32];
    Hud_TimeText(time, sizeof(time));

    if (gHudHooks.hudPanelRight)
        gHudHooks.hudPanelRight->DrawFrame(screenWidth - 240.0f, 0.0f, screenWidth, 0.0f, 0);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gFontBig.DrawText("Time:", screenWidth - 200.0f, 16.0f, 0);

    int hidden = 0;
    const int tick = WarningTick(&hidden);
    if (tick != gTimeTick) {
        gTimeTick = tick;
        gClickLeftRight.Play();
    }
    if (!hidden) {
        gFontBig.SetAlign(FONT_ALIGN_RIGHT);
        gFontBig.DrawText(time, screenWidth - 10.0f, 16.0f, 0);
        gFontBig.SetAlign(FONT_ALIGN_LEFT);
    }
}

void DrawTitleAndTime(float screenWidth) {
    const char* title = gHudHooks.levelTitle ? gHudHooks.levelTitle() : nullptr;
    if (!title)
        title = "";
    gFontBig.SetScale(1.0f);
    if (gHudHooks.hudPanelLeft)
        gHudHooks.hudPanelLeft->DrawFrame(0.0f, 0.0f, gFontBig.TextWidth(title) + 50.0f, 0.0f, 0);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gFontBig.DrawText(title, 10.0f, 16.0f, 0);

    if (gWatchingReplay) {
        char length[32];
        FormatTime(length, sizeof(length), gReplay.GetTime());
        gFontSmall.SetAlign(FONT_ALIGN_RIGHT);
        gFontSmall.PrintAt(screenWidth - 16.0f, 60.0f, "%s %s", "Total Time:", length);
        gFontSmall.SetAlign(FONT_ALIGN_LEFT);
    }
    DrawTime(screenWidth);
}

void DrawCountdown(float screenWidth, float screenHeight) {
    const SHudBanner banner = Hud_Banner();
    if (banner.text) {
        gFontBig.SetAlign(FONT_ALIGN_CENTRE);
        gFontBig.SetScale(banner.scale);
        gFontBig.SetPixelSnap(banner.pixelSnap);
        gFontBig.SetColor(banner.colour);
        gFontBig.DrawText(banner.text, screenWidth * 0.5f, screenHeight * 0.25f, 0);
        gFontBig.SetPixelSnap(1);
        gFontBig.SetScale(1.0f);
    }
    gFontBig.SetColor(kWhite);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
}

} // namespace

const SGameHudHooks& Game_GetHudHooks() {
    return gHudHooks;
}

void Hud_TimeText(char* out, size_t outSize) {
    if (gLevelOver) {
        FormatTime(out, outSize, gFinalTime);
        return;
    }
    // Tenths only while playing.
    FormatTime(out, outSize, gLevelTime);
    const size_t length = std::strlen(out);
    out[length >= 2 ? length - 2 : 0] = '\0';
}

SHudBanner Hud_Banner() {
    SHudBanner banner = {nullptr, 1.0f, kWhite, 1};
    if (gCountdown > 0.0f) {
        // Grows and fades over the 1.5 s, not snapped to whole pixels so that it grows smoothly.
        const float c = 1.0f - gCountdown / 1.5f;
        banner.text = "Get Ready...";
        banner.scale = 1.0f + 0.5f * c;
        banner.pixelSnap = 0;
        banner.colour = WhiteWithAlpha((1.0f - c) * 1.5f);
    } else if (gLevelTime < 1.0f) {
        banner.text = "GO!";
        banner.colour = WhiteWithAlpha((1.0f - gLevelTime) * 1.5f);
    }
    return banner;
}

void Game_SetHudHooks(const SGameHudHooks* hooks) {
    gHudHooks = hooks ? *hooks : SGameHudHooks{};
}

void Game_DrawHud() {
    const float width = static_cast<float>(gScreenWidth);
    const float height = static_cast<float>(gScreenHeight);
    EqualizeDigits(&gFontBig);

    const int tutorialReplay = gHudHooks.isTutorialReplay ? gHudHooks.isTutorialReplay() : 0;
    if (!(gWatchingReplay && tutorialReplay))
        DrawTitleAndTime(width);
    if (!gWatchingReplay)
        DrawCountdown(width, height);
    if (gTimedOut) {
        gFontBig.SetAlign(FONT_ALIGN_CENTRE);
        gFontBig.DrawText("TIMEOUT!", width * 0.5f, height * 0.25f, 0);
        gFontBig.SetAlign(FONT_ALIGN_LEFT);
    }
}
