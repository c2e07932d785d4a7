// The network jobs as the menu and game pages use them: the sync (automatic, from the
// header, the network page, the records chart and the finished page), a level-pack
// download and a replay download. The network-job library registers them at start-up
// (Main_RegisterHooks); a slot left empty refuses: a job is not started (0), so that
// nothing pretends to have happened. A job reports its end once through its finished
// flag; its success flag says whether it succeeded.
#pragma once

#include "world/replay.h"

#include <cstdint>

struct SNetJobHooks {
    int (*startSync)(int fullSync);                    // 1 when the job started
    int (*startPackDownload)(uint32_t packId);         // the update entry's pack
    int (*startDownloadReplay)(const SReplayKey& key); // 1 when the download started
    int (*takeSyncFinished)(int* success);             // 1 once after the sync job ended
    int (*takeDownloadFinished)(int* success);         // the same for the download jobs
    int (*dialogOpen)();                               // a job runs with its dialog shown
};
void NetJobs_SetHooks(const SNetJobHooks& hooks);
const SNetJobHooks& NetJobs_GetHooks();

int NetJobs_StartSync(int fullSync);
int NetJobs_StartPackDownload(uint32_t packId);
int NetJobs_StartDownloadReplay(const SReplayKey& key);
// 1 once per ended job; *success (when given) tells how it went.
int NetJobs_TakeSyncFinished(int* success);
int NetJobs_TakeDownloadFinished(int* success);
int NetJobs_DialogOpen();
