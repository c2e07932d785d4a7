/*
 * Holds two independent tables of function pointers, one for front-end pages and one for network
 * jobs, and wraps their slots in plain functions. Callers need no null tests of their own: an
 * empty slot makes a job call return 0, a page null, and a frame or menu switch do nothing.
 */
#include "frontend/frontendseams.h"

namespace {
SFrontendHooks gFrontendHooks = {};
SNetJobHooks gNetJobHooks = {};
} // namespace

void Frontend_SetHooks(const SFrontendHooks& hooks) {
    gFrontendHooks = hooks;
}

const SFrontendHooks& Frontend_GetHooks() {
    return gFrontendHooks;
}

void NetJobs_SetHooks(const SNetJobHooks& hooks) {
    gNetJobHooks = hooks;
}

const SNetJobHooks& NetJobs_GetHooks() {
    return gNetJobHooks;
}

int NetJobs_StartSync(int fullSync) {
    return gNetJobHooks.startSync ? gNetJobHooks.startSync(fullSync) : 0;
}

int NetJobs_StartDownloadReplay(const SReplayKey& key) {
    return gNetJobHooks.startDownloadReplay ? gNetJobHooks.startDownloadReplay(key) : 0;
}

int NetJobs_TakeSyncFinished(int* success) {
    int ok = 0;
    const int ended = gNetJobHooks.takeSyncFinished ? gNetJobHooks.takeSyncFinished(&ok) : 0;
    // The success flag counts only together with an ended job, so the caller reads 0 while nothing
    // has ended, whatever the hook wrote. A caller may pass null when it only needs to know that
    // the job ended.
    if (success)
        *success = ended ? ok : 0;
    return ended;
}

int NetJobs_TakeDownloadFinished(int* success) {
    int ok = 0;
    const int ended =
        gNetJobHooks.takeDownloadFinished ? gNetJobHooks.takeDownloadFinished(&ok) : 0;
    if (success)
        *success = ended ? ok : 0;
    return ended;
}

int NetJobs_DialogOpen() {
    return gNetJobHooks.dialogOpen ? gNetJobHooks.dialogOpen() : 0;
}

void Frontend_ShowMainFrame() {
    if (gFrontendHooks.showMainFrame)
        gFrontendHooks.showMainFrame();
}

CGuiPage* Frontend_OptionsPage() {
    return gFrontendHooks.optionsPage ? gFrontendHooks.optionsPage() : nullptr;
}

void Frontend_ReturnToMenu() {
    if (gFrontendHooks.returnToMenu)
        gFrontendHooks.returnToMenu();
}
