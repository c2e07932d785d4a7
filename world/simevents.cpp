/*
 * Passes impacts and game events from the simulation to the registered hooks, and drops them while
 * no hook is set. gSoundsMuted holds back impacts only; events still go through.
 */
#include "world/simevents.h"

int gSoundsMuted = 0;

namespace {

ImpactSoundHook gImpactHook = nullptr;
GameEventHook gEventHook = nullptr;

void Play(int kind, float strength) {
    if (gImpactHook && !gSoundsMuted)
        gImpactHook(kind, strength);
}

} // namespace

ImpactSoundHook Sound_GetImpactHook() {
    return gImpactHook;
}

GameEventHook Game_GetEventHook() {
    return gEventHook;
}

// Replaces the previous hook; a caller that wants it back must fetch it first.
void Sound_SetImpactHook(ImpactSoundHook hook) {
    gImpactHook = hook;
}

void Game_SetEventHook(GameEventHook hook) {
    gEventHook = hook;
}

void Sound_PlayWallHit(float strength) {
    Play(IMPACT_WALL, strength);
}

void Sound_PlayBallHit(float strength) {
    Play(IMPACT_BALL, strength);
}

void Sound_PlaySpring(float strength) {
    Play(IMPACT_SPRING, strength);
}

void Game_SignalEvent(int event) {
    if (gEventHook)
        gEventHook(event);
}
