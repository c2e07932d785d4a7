/*
 * Keeps one table of function pointers that other code installs, and forwards job and level-start
 * requests through it. Each forwarding call tests its slot first, so before Frontend_SetHooks has
 * run it answers 0 or null instead of calling through a null pointer.
 */
#include "frontend/frontendhooks.h"

#include "core/trace.h"

namespace {
SFrontendHooks gHooks = {};
} // namespace

void Frontend_SetHooks(const SFrontendHooks& hooks) {
    // Replaces the whole table: a slot left null in the new one becomes empty, even if it was
    // filled before.
    gHooks = hooks;
}

const SFrontendHooks& Frontend_GetHooks() {
    return gHooks;
}

int NetJobs_StartFullSync() {
    if (!gHooks.startFullSync) {
        DebugTrace("sync job: not available in this build, not started\n");
        return 0;
    }
    return gHooks.startFullSync();
}

int NetJobs_StartPackDownload(uint32_t packId) {
    if (!gHooks.startPackDownload) {
        DebugTrace("pack download %u: not available in this build, not started\n",
                   (unsigned)packId);
        return 0;
    }
    return gHooks.startPackDownload(packId);
}

int NetJobs_Running() {
    return gHooks.jobRunning ? gHooks.jobRunning() : 0;
}

int NetJobs_TakeSyncResult() {
    return gHooks.takeSyncResult ? gHooks.takeSyncResult() : 0;
}

CGameState* Frontend_PlayingState(int startMode) {
    if (!gHooks.playingState) {
        DebugTrace("playing state: not available in this build\n");
        return nullptr;
    }
    return gHooks.playingState(startMode);
}
