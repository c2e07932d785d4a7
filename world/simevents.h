// The seam between the simulation and the game's sounds.
//
// The physics reports each impact with one float strength and the game flow reports the
// finish and the time-out; they have no effect on the simulation. The sound module of the
// game screen registers the hooks (it picks a sample of the wall, ball or spring group by
// strength and plays it); with no hook registered, as in tests and tools, nothing plays.
#pragma once

enum EImpactKind {
    IMPACT_WALL = 0,
    IMPACT_BALL = 1,
    IMPACT_SPRING = 2,
};

enum EGameEvent {
    GAMEEVENT_FINISHED = 0,  // the finished sound
    GAMEEVENT_TIMED_OUT = 1, // GUI sound 2 (refused)
};

typedef void (*ImpactSoundHook)(int kind, float strength);
typedef void (*GameEventHook)(int event);

// 1 while no impact sound may play (a replay seek runs ticks silently).
extern int gSoundsMuted;

void Sound_SetImpactHook(ImpactSoundHook hook);
void Game_SetEventHook(GameEventHook hook);
ImpactSoundHook Sound_GetImpactHook();
GameEventHook Game_GetEventHook();

void Sound_PlayWallHit(float strength);
void Sound_PlayBallHit(float strength);
void Sound_PlaySpring(float strength);
void Game_SignalEvent(int event);
