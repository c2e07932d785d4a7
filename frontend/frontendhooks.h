// What the menu pages need from libraries that come after the front end's first pages:
// the network jobs (the automatic and the header's sync, a level-pack download), the
// playing state a level starts in, and the pages other parts of the front end own (the
// network page, the records chart). The program's registration fills them; a slot left
// empty refuses: a job is not started (0) and a level does not start, so that nothing
// pretends to have happened.
#pragma once

#include <cstdint>

class CGameState;
class CGuiPage;

struct SFrontendHooks {
    // Marks the sync job as a full sync and starts it; 1 when it started.
    int (*startFullSync)();
    // Starts the pack-download job for the update entry id; 1 when it started.
    int (*startPackDownload)(uint32_t packId);
    // 1 while a network job runs (its dialog is modal over the menu).
    int (*jobRunning)();
    // The sync job's finished flag, consumed: 0 not finished; 1 finished without success;
    // 2 finished with success (the page shows new data).
    int (*takeSyncResult)();
    // The playing state and how it starts (0 play, 1 watch a replay, ...).
    CGameState* (*playingState)(int startMode);
    CGuiPage* networkPage;
    CGuiPage* recordsChart;
};

void Frontend_SetHooks(const SFrontendHooks& hooks);
const SFrontendHooks& Frontend_GetHooks();

int NetJobs_StartFullSync();
int NetJobs_StartPackDownload(uint32_t packId);
int NetJobs_Running();
int NetJobs_TakeSyncResult();
// The playing state set up for the start mode, or null while none is registered.
CGameState* Frontend_PlayingState(int startMode);
