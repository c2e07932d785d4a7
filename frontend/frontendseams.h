// What the playing state and its pages take from front-end parts and network jobs that
// live elsewhere: the menu frame as main widget, the options page, and the sync and
// replay-download jobs. Main_RegisterHooks fills them. An unset entry refuses: a job
// start returns 0 (nothing started), a page that is missing is not shown.
#pragma once

#include "world/replay.h"

class CGuiPage;

struct SFrontendHooks {
    void (*returnToMenu)();     // leave the game for the menu state
    void (*showMainFrame)();    // the menu frame becomes the main widget (menu state)
    CGuiPage* (*optionsPage)(); // the options page shown beside the in-game menus
};
void Frontend_SetHooks(const SFrontendHooks& hooks);
const SFrontendHooks& Frontend_GetHooks();

// The network jobs as the pages use them. A job reports its end once through its
// finished flag; its success flag says whether it succeeded.
struct SNetJobHooks {
    int (*startSync)(int fullSync);                    // 1 when the job started
    int (*startDownloadReplay)(const SReplayKey& key); // 1 when the download started
    int (*takeSyncFinished)(int* success);             // 1 once after the sync job ended
    int (*takeDownloadFinished)(int* success);         // the same for the download job
    int (*dialogOpen)();                               // a job runs with its dialog shown
};
void NetJobs_SetHooks(const SNetJobHooks& hooks);
const SNetJobHooks& NetJobs_GetHooks();

int NetJobs_StartSync(int fullSync);
int NetJobs_StartDownloadReplay(const SReplayKey& key);
// 1 once per ended job; *success (when given) tells how it went.
int NetJobs_TakeSyncFinished(int* success);
int NetJobs_TakeDownloadFinished(int* success);
int NetJobs_DialogOpen();

// Leaves the game for the menus; nothing when no menu state is registered.
void Frontend_ReturnToMenu();
// The menu frame becomes the main widget; nothing when no menu frame is registered.
void Frontend_ShowMainFrame();
CGuiPage* Frontend_OptionsPage();
