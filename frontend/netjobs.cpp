/*
 * Passes every network job request and query on to a function in one shared hook table. With an
 * empty slot the answer is 0; the start calls also trace the refusal, while the polls stay silent
 * because they are made repeatedly.
 */
#include "frontend/netjobs.h"

#include "core/trace.h"

namespace {

SNetJobHooks gHooks = {};

// A job that cannot start says so in the trace; the caller plays the refusal.
int NotStarted(const char* job) {
    DebugTrace("%s: not available in this build, not started\n", job);
    return 0;
}

} // namespace

void NetJobs_SetHooks(const SNetJobHooks& hooks) {
    // Replaces the whole table: a slot that is null in the new one loses its earlier hook.
    gHooks = hooks;
}

const SNetJobHooks& NetJobs_GetHooks() {
    return gHooks;
}

int NetJobs_StartSync(int fullSync) {
    return gHooks.startSync ? gHooks.startSync(fullSync) : NotStarted("sync job");
}

int NetJobs_StartPackDownload(uint32_t packId) {
    return gHooks.startPackDownload ? gHooks.startPackDownload(packId)
                                    : NotStarted("pack download");
}

int NetJobs_StartDownloadReplay(const SReplayKey& key) {
    return gHooks.startDownloadReplay ? gHooks.startDownloadReplay(key)
                                      : NotStarted("replay download");
}

int NetJobs_TakeSyncFinished(int* success) {
    // An empty slot leaves *success untouched.
    return gHooks.takeSyncFinished ? gHooks.takeSyncFinished(success) : 0;
}

int NetJobs_TakeDownloadFinished(int* success) {
    return gHooks.takeDownloadFinished ? gHooks.takeDownloadFinished(success) : 0;
}

int NetJobs_DialogOpen() {
    return gHooks.dialogOpen ? gHooks.dialogOpen() : 0;
}
