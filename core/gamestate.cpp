/*
 * Runs the switch between game states and the screen fade that can hide it. FadeToState stores a
 * target and starts a fade-out; Fade_Update derives the level from gClockTime and, once the fade
 * rests, hands the target to ChangeState. GameState_Step then needs two calls to complete the
 * switch. The screen stays covered afterwards until Fade_In is called. Drawing, volume and quit
 * requests go out through the registered hooks, while loading progress is a separate pair of
 * atomic counters.
 */
#include "core/gamestate.h"

#include "core/clock.h"
#include "core/helpers.h"

CGameState* gGameState = nullptr;
CGameState* gPrevState = nullptr;
CGameState* gNextState = nullptr;
int gStateSwitchPhase = 0;

float gFadeLevel = 1.0f;
// No real level is -1, so the first Fade_Update counts as a change and applies the volumes.
float gFadeLastLevel = -1.0f;
float gFadeDuration = 0.44f;
uint32_t gFadeColor = 0xFF000000u;
uint32_t gFadePendingColor = 0xFF000000u;
int gFadeVolumes = 1;
float gFadeStart = 0.0f;
int gFadePhase = FADE_VISIBLE;
int gFadeSwitchPending = 0;
CGameState* gFadePendingState = nullptr;

std::atomic<int> gLoadDone{0};
std::atomic<int> gLoadTotal{0};

static SGameStateHooks gHooks = {};

CGameState::CGameState() {
    gGameState = this;
}

const SGameStateHooks& GameState_GetHooks() {
    return gHooks;
}

void GameState_SetHooks(const SGameStateHooks& hooks) {
    gHooks = hooks;
}

void ChangeState(CGameState* state) {
    gPrevState = gGameState;
    gNextState = state;
    gStateSwitchPhase = 2;
}

void GameState_Step() {
    if (gStateSwitchPhase == 2) {
        // Frame one of the switch: no state is current, so the frame shows only this clear.
        gGameState = nullptr;
        gStateSwitchPhase = 1;
        if (gPrevState && gHooks.clearScreen)
            gHooks.clearScreen(gFadeColor);
    } else if (gStateSwitchPhase == 1) {
        // Back to idle before Init runs, so a ChangeState made inside Init stands and is carried
        // out by the following steps.
        gStateSwitchPhase = 0;
        if (gPrevState)
            gPrevState->Close();
        gGameState = gNextState;
        if (gGameState)
            gGameState->Init();
        else if (gHooks.requestQuit)
            gHooks.requestQuit();
    }
}

void Fade_Update() {
    const float t = ClampF((gClockTime - gFadeStart) / gFadeDuration, 0.0f, 1.0f);
    float level = 1.0f;
    switch (gFadePhase) {
    case FADE_OUT:
        level = 1.0f - t;
        // The exact comparison works because ClampF returns the limit itself once the time is up.
        if (level == 0.0f) {
            gFadePhase = FADE_COVERED;
            gFadeColor = gFadePendingColor;
        }
        break;
    case FADE_IN:
        level = t;
        if (level == 1.0f) {
            gFadePhase = FADE_VISIBLE;
            gFadeColor = gFadePendingColor;
        }
        break;
    case FADE_COVERED:
        level = 0.0f;
        break;
    default:
        level = 1.0f;
        break;
    }

    gFadeLevel = level;
    if (level != gFadeLastLevel) {
        gFadeLastLevel = level;
        if (gFadeVolumes && gHooks.applyFadeVolumes)
            gHooks.applyFadeVolumes(level);
    }

    if (gFadeSwitchPending && gFadePhase != FADE_IN && gFadePhase != FADE_OUT) {
        ChangeState(gFadePendingState);
        gFadePendingState = nullptr;
        gFadeSwitchPending = 0;
    }
}

void Fade_Out() {
    if (gFadePhase != FADE_OUT) {
        // A running fade-in turns round from the level it has reached.
        if (gFadePhase == FADE_IN)
            gFadeStart = gClockTime - (1.0f - gFadeLevel) * gFadeDuration;
        else
            gFadeStart = gClockTime;
        gFadePhase = FADE_OUT;
    }
    Fade_Update();
}

void Fade_In() {
    gFadePendingState = nullptr;
    if (gFadePhase != FADE_IN) {
        // Moves the start back so that t begins at the level reached: turning at 0.25 with a
        // duration of 0.44 puts it 0.11 s back, and 0.11 / 0.44 is 0.25 again.
        if (gFadePhase == FADE_OUT)
            gFadeStart = gClockTime - gFadeLevel * gFadeDuration;
        else
            gFadeStart = gClockTime;
        gFadePhase = FADE_IN;
    }
    Fade_Update();
}

void FadeToState(CGameState* state) {
    gFadePendingState = state;
    gFadeSwitchPending = 1;
    if (!state)
        Fade_SetColor(0xFF000000u);
    Fade_Out();
}

void Fade_Draw() {
    if (gFadeLevel >= 1.0f || !gHooks.drawOverlay)
        return;
    // Level 0.25 gives 0.75 * 255 = 191.25, cut to alpha 191; the colour's own alpha is not used.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int>((1.0f - gFadeLevel) * 255.0f));
    gHooks.drawOverlay((alpha << 24) | (gFadeColor & 0x00FFFFFFu));
}

void Fade_SetColor(uint32_t argb) {
    gFadePendingColor = argb;
    if (!Fade_IsRunning())
        gFadeColor = argb;
}

float Fade_GetLevel() {
    return gFadeLevel;
}

int Fade_IsRunning() {
    return (gFadePhase == FADE_IN || gFadePhase == FADE_OUT) ? 1 : 0;
}

void Loading_SetTotal(int total) {
    gLoadTotal = total;
}

void Loading_Step() {
    // The short pause lets the loading screen's bar move visibly between assets.
    Sleep(2);
    ++gLoadDone;
}

int Loading_GetDone() {
    return gLoadDone;
}

float Loading_GetProgress() {
    // Read once, so the zero test and the division use the same total even if another thread
    // changes it.
    const int total = gLoadTotal;
    if (total == 0)
        return 1.0f;
    const float progress = static_cast<float>(gLoadDone.load()) / static_cast<float>(total);
    return progress > 1.0f ? 1.0f : progress;
}
