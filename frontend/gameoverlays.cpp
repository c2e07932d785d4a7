// What the playing state draws over the game screen (the replay timeline, the tutorial
// overlay, the message box, the " Menu " button), the timeline's seek and speed drag, and
// the rule that hides the cursor during full-screen play.
#include "frontend/gameplay.h"

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/trace.h"
#include "frontend/intro.h"
#include "frontend/tutorials.h"
#include "gamescreen/gamerender.h"
#include "gamescreen/gameresources.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "inputaudio/input.h"
#include "world/gameflow.h"

#include <cstdio>

#define TIMELINE_MARGIN 15
#define TIMELINE_MIN_TICK_GAP 50
#define SPEED_ZONE_HEIGHT 26
#define CURSOR_CORNER_DISTANCE 200.0f

namespace {

// Must stay in ascending order: Replay_TickStepFor takes the first step that fits.
const int kTickSteps[] = {1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1200, 1800};

int TimelineLeft() {
    return gScreenWidth / 2 - gTimelineWidth / 2;
}

bool InZone(const SScreenZone& zone, int x, int y) {
    return x >= zone.left && x <= zone.right && y >= zone.top && y <= zone.bottom;
}

// The x of a replay time on the bar; a replay of no length keeps everything at its start.
float TimelineX(float seconds, float length) {
    // The margin is left free at both ends. On a 640-pixel screen the bar is 540 wide from x 50,
    // so the span is 510 from x 65, and 30 s of a 60 s replay lands at 65 + 255 = 320.
    const float span = static_cast<float>(gTimelineWidth - 2 * TIMELINE_MARGIN);
    const float fraction = length > 0.0f ? seconds / length : 0.0f;
    return static_cast<float>(TimelineLeft() + TIMELINE_MARGIN) + span * fraction;
}

} // namespace

// Finds the finest step that leaves at least 50 pixels per tick. For 60 s on 540 pixels, steps 1,
// 2 and 5 give 9, 18 and 45 pixels; step 10 gives 90 and is taken. The test for ticks below 1
// comes first because it guards the division, and it gives a replay under one second the step 1.
float Replay_TickStepFor(float lengthSeconds, int timelineWidth) {
    for (int step : kTickSteps) {
        const int ticks = static_cast<int>(lengthSeconds / static_cast<float>(step));
        if (ticks < 1 || timelineWidth / ticks >= TIMELINE_MIN_TICK_GAP)
            return static_cast<float>(step);
    }
    // Reached only when even half-hour ticks would be too close, as with eleven of them on 540
    // pixels; the ticks then stand closer than the minimum.
    return 1800.0f;
}

void Replay_ChooseTickStep() {
    // The drawing, the zones and the seek all read this stored width, so this must run again after
    // a change of screen width or replay. Multiplying before dividing keeps the integer result
    // exact: 1280 gives 1080.
    gTimelineWidth = gScreenWidth * 540 / 640;
    gTimelineStep = Replay_TickStepFor(gReplay.GetTime(), gTimelineWidth);
}

// Units are not padded with zeros: 59 gives "59s", 60 gives "1m0s" and 3725 gives "1h2m5s".
void Replay_FormatTickLabel(char* out, size_t outSize, int seconds) {
    if (seconds < 60)
        std::snprintf(out, outSize, "%is", seconds);
    else if (seconds < 3600)
        std::snprintf(out, outSize, "%im%is", seconds / 60, seconds % 60);
    else
        std::snprintf(out, outSize, "%ih%im%is", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// The same rectangle as the bar drawn in Replay_DrawTimeline, without its 3-pixel border at the
// sides; move both together.
SScreenZone Replay_SeekZone() {
    const int x0 = TimelineLeft();
    return SScreenZone{x0, gScreenHeight - 40, x0 + gTimelineWidth, gScreenHeight - 24};
}

SScreenZone Replay_SpeedZone() {
    // Above the timeline's panel (which covers the bottom 50 pixels), right of centre.
    const int bottom = gScreenHeight - 51;
    return SScreenZone{gScreenWidth / 2 + 30, bottom - SPEED_ZONE_HEIGHT, gScreenWidth / 2 + 148,
                       bottom};
}

// The inverse of TimelineX: on a 540-pixel bar from x 50, x 320 in a 60 s replay gives 60 * 255 /
// 510 = 30 s. Presses in the side margins fall outside the span and are clamped to the start or
// the end.
float Replay_SeekTimeAt(int pointerX) {
    const float length = gReplay.GetTime();
    const int span = gTimelineWidth - 2 * TIMELINE_MARGIN;
    if (length <= 0.0f || span <= 0)
        return 0.0f;
    float t = length * static_cast<float>(pointerX - (TimelineLeft() + TIMELINE_MARGIN)) /
              static_cast<float>(span);
    if (t < 0.0f)
        t = 0.0f;
    if (t > length)
        t = length;
    return t;
}

void Replay_HandleSeekAndSpeed() {
    // The release is tested without regard to the pointer's position, since a drag may end far
    // outside the speed zone.
    if (gInput.buttonReleased[0] && gReplaySpeedDrag) {
        gReplaySpeedDrag = 0;
        DebugTrace("gsGame: replay speed %.2f\n", gReplaySpeed);
    }
    if (gInput.buttonPressed[0]) {
        if (InZone(Replay_SeekZone(), gInput.pointerX, gInput.pointerY)) {
            const float t = Replay_SeekTimeAt(gInput.pointerX);
            Game_SeekReplay(t);
            DebugTrace("gsGame: seek to %.2f s\n", t);
        } else if (InZone(Replay_SpeedZone(), gInput.pointerX, gInput.pointerY))
            gReplaySpeedDrag = 1;
    }
    if (gReplaySpeedDrag) {
        // Movement adds up in the unsnapped target, 4.0 per unit of mouseDX, and only the snapped
        // value goes to gReplaySpeed. Adding to the snapped speed instead could lose small
        // movements. The target stays within 0.25 and 4.
        gReplaySpeedTarget += gInput.mouseDX * 4.0f;
        if (gReplaySpeedTarget < 0.25f)
            gReplaySpeedTarget = 0.25f;
        if (gReplaySpeedTarget > 4.0f)
            gReplaySpeedTarget = 4.0f;
        gReplaySpeed = Game_SnapReplaySpeed(gReplaySpeedTarget);
    }
}

void Replay_DrawTimeline() {
    // The game goes first because the timeline is painted over it; callers must not render it
    // again.
    Game_Render();
    const int W = gScreenWidth;
    const int H = gScreenHeight;
    const int x0 = TimelineLeft();
    const float length = gReplay.GetTime();
    gSkinBox.DrawFrame(static_cast<float>(W / 2 - W * 300 / 640), static_cast<float>(H - 50),
                       static_cast<float>(W / 2 + W * 300 / 640 + 8), static_cast<float>(H + 78),
                       0);
    gSkinTimelineBar.DrawFrame(static_cast<float>(x0 - 3), static_cast<float>(H - 40),
                               static_cast<float>(x0 + gTimelineWidth + 3),
                               static_cast<float>(H - 24), 0);

    // The step test also keeps the loop finite: with a step of 0, t would never pass the length.
    if (length > 0.0f && gTimelineStep > 0.0f) {
        char label[32];
        gFontTip2.SetColor(0xFF000000u);
        gFontTip2.SetAlign(FONT_ALIGN_CENTRE);
        for (int i = 0;; ++i) {
            // Computed from the index and not summed up, so rounding errors do not build up over
            // many ticks.
            const float t = static_cast<float>(i) * gTimelineStep;
            if (t > length)
                break;
            const float x = TimelineX(t, length);
            gSkinTimelineTick.DrawFrameAt(x - 2.0f, static_cast<float>(H - 27), 0);
            Replay_FormatTickLabel(label, sizeof(label), static_cast<int>(t));
            gFontTip2.PrintAt(x, static_cast<float>(H - 18), "%s", label);
        }
        gFontTip2.SetAlign(FONT_ALIGN_LEFT);
        gFontTip2.SetColor(0xFFFFFFFFu);
    }

    // The level time may run past the replay's end; the limit keeps the knob on the bar.
    const float played = gLevelTime < length ? gLevelTime : length;
    const float p = TimelineX(played, length);
    gSkinTimelineKnob.DrawFrame(static_cast<float>(x0), static_cast<float>(H - 37), p,
                                static_cast<float>(H - 27), 0);
    gSkinTimelineMarker.DrawFrameAt(p - 15.0f, static_cast<float>(H - 39), 0);

    // The speed zone shows the speed the replay plays at (not under the tutorial's tilt
    // square, which stands there during the demonstration).
    if (!Game_IsTutorialReplay()) {
        const SScreenZone zone = Replay_SpeedZone();
        gFontTip2.SetAlign(FONT_ALIGN_CENTRE);
        gFontTip2.PrintAt(static_cast<float>(zone.left + zone.right) * 0.5f,
                          static_cast<float>(zone.top + 6), "<< Speed %.2fx >>", gReplaySpeed);
        gFontTip2.SetAlign(FONT_ALIGN_LEFT);
    }

    // The replay sign blinks in the top-left corner.
    if (Texture* sign = gReplaySignTexture) {
        // The parity changes every half second. Both branches draw, so the sign switches between a
        // stretched and a plain picture and never disappears.
        if (static_cast<int>(gClockTime * 2.0f) % 2 == 0)
            Sprite_DrawStretched(sign, 28.0f, 60.0f, 32.0f, 32.0f);
        else
            Sprite_Draw(sign, 25.0f, 60.0f);
    }
}

void Game_DrawOverlays() {
    // Either branch renders the game exactly once, since Replay_DrawTimeline does it itself. The
    // overlays follow from back to front, with the menu button on top.
    if (gWatchingReplay)
        Replay_DrawTimeline();
    else
        Game_Render();
    if (Game_IsTutorialReplay())
        Tutorial_DrawOverlay();
    if (gMessageBoxStage != 0)
        Game_DrawMessageBox();
    // Drawing also advances the button by a frame's time, so an extra call, as for the captured
    // frame of a restart, moves it on once more.
    gMenuButton.Update(gFrameDelta);
    gMenuButton.Draw();
}

void Game_UpdateCursor() {
    // During a pause the cursor keeps its present state.
    if (Game_IsPaused())
        return;
    int show = 1;
    // Hiding applies only to full-screen play that is being recorded; in a window or while
    // watching a replay the cursor is shown.
    if (!gWindowed && gReplay.IsRecording()) {
        if (gOptions.cursorMode == 1) {
            show = 1;
        } else if (gOptions.cursorMode == 2) {
            show = 0;
        } else if (gMenuButton.hovered) {
            // Over the menu button the timer fills at 10 per second, so from 0 the cursor appears
            // after a tenth of a second and a quick pass does not reveal it.
            gCursorTimer += 10.0f * gFrameDelta;
            if (gCursorTimer > 1.0f)
                gCursorTimer = 1.0f;
            show = gCursorTimer >= 1.0f ? 1 : 0;
        } else {
            const float dx = static_cast<float>(gInput.pointerX);
            // Measured from the bottom-left corner of the screen, with pointer y counted from the
            // top. At (100, 400) on a height of 480 the distances are 100 and 80, and 16400 is
            // below 40000, so the pointer counts as near.
            const float dy = static_cast<float>(gScreenHeight - gInput.pointerY);
            if (dx * dx + dy * dy > CURSOR_CORNER_DISTANCE * CURSOR_CORNER_DISTANCE)
                gCursorTimer = 0.0f;
            // Near the corner a full timer runs out in half a second, which keeps the cursor
            // visible for a moment after it leaves the button; farther away it was just cleared
            // and the cursor hides at once.
            gCursorTimer -= 2.0f * gFrameDelta;
            if (gCursorTimer < 0.0f)
                gCursorTimer = 0.0f;
            show = gCursorTimer > 0.0f ? 1 : 0;
        }
    }
    if (show != gShowCursor)
        App_ShowCursor(show);
}

void Game_DrawMessageBox() {
    int left, titleTop, bodyTop, right, bottom;
    Tutorial_BoxPanels(&left, &titleTop, &bodyTop, &right, &bottom);
    gSkinBox.DrawFrame(static_cast<float>(left), static_cast<float>(titleTop),
                       static_cast<float>(right), static_cast<float>(bodyTop), 0);
    // Makes the body panel slightly transparent, alpha 224 of 255. The full white set afterwards
    // is needed, or the tint would stay for what is drawn next.
    Sprite_SetColors(0xE0FFFFFFu, 0);
    gSkinBox.DrawFrame(static_cast<float>(left), static_cast<float>(bodyTop),
                       static_cast<float>(right), static_cast<float>(bottom), 0);
    Sprite_SetColors(0xFFFFFFFFu, 0);
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    // Title and text pass through "%s", so a percent sign in them is printed and not read as a
    // format; a null one prints as empty.
    gFontBig.PrintAt(static_cast<float>(left + right) * 0.5f, static_cast<float>(titleTop + 20),
                     "%s", gBoxTitle ? gBoxTitle : "");
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    gFontSmall.PrintAt(static_cast<float>(left + 40), static_cast<float>(bodyTop + 20), "%s",
                       gBoxText ? gBoxText : "");
    if (gTutorialPicture)
        Sprite_Draw(gTutorialPicture, static_cast<float>(left + 315),
                    static_cast<float>(bodyTop - 10));
    gBoxButtonLeft.Draw();
    gBoxButtonRight.Draw();
}
