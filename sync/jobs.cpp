// The bodies of the three network jobs: the sync, the level-pack download and the
// download of one replay. Each runs on the job's worker thread.
#include "core/options.h"
#include "core/strsafe.h"
#include "gui/page.h"
#include "gui/wndmgr.h"
#include "records/records.h"
#include "sync/download.h"
#include "sync/http.h"
#include "sync/netjob.h"
#include "sync/syncproto.h"

#include <cstring>

namespace {

// The outcome of one attempt: 0 done, 1 restart, -1 failed, -2 cancelled.
enum { kAttemptOk = 0, kAttemptRestart = 1, kAttemptFailed = -1, kAttemptCancelled = -2 };

// Keeps a learned phase time from giving a progress step of almost no width: 0.2 with a floor of
// 0.5 gives 0.5, while 3.0 passes unchanged.
float AtLeast(float value, float least) {
    return value <= least ? least : value;
}

// Posts the writer's message (an empty one is not posted) and keeps the answer.
int Exchange(CNetJob* job, CHttpRequest* request, CChunkWriter* writer, CChunkReader* reader) {
    // DoHTTP sends a GET when the length is 0, so callers whose message may be empty test
    // GetLength before they come here.
    const int state =
        job->DoHTTP(request, Net_GetSyncUrl(), writer->GetData(), writer->GetLength(), reader);
    if (state == CHttpRequest::kDone)
        return kAttemptOk;
    return state == CHttpRequest::kCancelled ? kAttemptCancelled : kAttemptFailed;
}

// The lock covers the dispatch but not the exchange before it, so waiting on the network does not
// hold up other threads that need the GUI. The result is used directly as an attempt outcome and
// has to follow the same numbering.
int Dispatch(CNetJob* job, CChunkReader* reader, int mode) {
    CGuiLock lock;
    return job->DispatchChunks(reader, mode);
}

// Phase 1_REG: posted when built, its answer applied at once and the settings saved.
int RunRegistration(CNetJob* job, CHttpRequest* request, CChunkWriter* writer) {
    {
        CGuiLock lock;
        Net_BuildPhase1Reg(job, writer);
    }
    // Net_BuildPhase1Reg leaves the writer empty when there is a game id and every profile,
    // deleted ones included, is registered.
    if (writer->GetLength() == 0)
        return kAttemptOk;
    CChunkReader reply;
    const int exchanged = Exchange(job, request, writer, &reply);
    if (exchanged != kAttemptOk)
        return exchanged;
    const int dispatched = Dispatch(job, &reply, NET_APPLY);
    reply.Clear();
    {
        // The settings are saved whatever the dispatch returned, so what the answer changed before
        // a restart or a failure is kept.
        CGuiLock lock;
        Settings_Save();
    }
    return dispatched;
}

// Holds the attempt's restart rule: the first restart begins again, a second fails.
bool TakeRestart(CNetJob* job, int* restarts) {
    if (++*restarts > 1)
        return false;
    job->ResetSyncState();
    // This empties the weight list, so each attempt has to add its own weights again before it
    // pops any.
    job->ResetProgress();
    return true;
}

// Runs attempts until one does not ask for a restart, or a second restart is asked for
// (which fails). The first attempt starts by taking the dialog's opening progress step.
template <typename Attempt>
int RunAttempts(CNetJob* job, Attempt attempt) {
    int restarts = 0;
    // Open added two weights, the opening step and the learned time. With weights 1 and 4 this pop
    // puts the bar's goal at 0.2. It stands outside the loop because a restart begins with an
    // empty bar.
    job->PopProgress();
    for (;;) {
        const int outcome = attempt();
        // The order of the test matters: TakeRestart counts and resets, so it may run only when
        // the attempt really asked for a restart.
        if (outcome == kAttemptRestart && TakeRestart(job, &restarts))
            continue;
        return outcome == kAttemptRestart ? kAttemptFailed : outcome;
    }
}

// The hold of 1 keeps the text up for one second of dialog time; CloseDialog waits for that before
// the dialog slides out.
void ShowFailure(CNetJob* job, int outcome) {
    job->Finish(outcome == kAttemptCancelled ? "Cancelled" : "Failed", 1);
}

} // namespace

int CSyncJob::Run() {
    CHttpRequest request;
    CChunkWriter writer(100000);
    SetTitle("Synchronizing...", 1);
    // Counted before any message is built, so the usage words sent in phase 1 include this start.
    // The completed counter below is raised after the exchange and first goes out with a later
    // sync.
    ++gOptions.usage[singleLevel ? USAGE_LEVEL_SYNCS_STARTED : USAGE_FULL_SYNCS_STARTED];
    const int outcome = RunAttempts(this, [&] {
        SetAttemptWeights();
        // The dialog must have finished sliding in before the first message. The wait also ends
        // when the job is stopping, and DoHTTP then sees the cancel flag.
        WaitForState(NETDLG_OPEN);
        return RunPhases(&request, &writer);
    });
    if (outcome != kAttemptOk) {
        ShowFailure(this, outcome);
    } else {
        success = 1;
        Finish("Ok", 0);
        ++gOptions.usage[singleLevel ? USAGE_LEVEL_SYNCS_COMPLETED : USAGE_FULL_SYNCS_COMPLETED];
        UpdateLastSync(this);
    }
    Download_ClearAll();
    CloseDialog(true);
    return 0;
}

// With learned times of 2 and 3 the list becomes 2, 3, 5.5. RunPhases pops one weight after phase
// 1 and one after a single subphase; what is left is drained by CloseDialog.
void CSyncJob::SetAttemptWeights() {
    CGuiLock lock;
    progressWeights.Clear();
    AddProgressWeight(AtLeast(gOptions.syncPhaseTime, 0.5f));
    AddProgressWeight(AtLeast(gOptions.syncPhaseTime2, 0.5f));
    AddProgressWeight(5.5f);
}

// Each message is built under the GUI lock, exchanged without it and dispatched under it again.
// The first step that is not kAttemptOk ends the attempt and is handed to RunAttempts, which alone
// decides about a restart.
int CSyncJob::RunPhases(CHttpRequest* request, CChunkWriter* writer) {
    int step = RunRegistration(this, request, writer);
    if (step != kAttemptOk)
        return step;
    // The registration answer has been applied by now. Without a game id the records in phase 1
    // would be sent under id 0, so the attempt ends here.
    if (gGameUID == 0)
        return kAttemptFailed;

    {
        CGuiLock lock;
        Net_BuildPhase1(this, writer);
    }
    if ((step = Exchange(this, request, writer, &netRead1)) != kAttemptOk)
        return step;
    if ((step = Dispatch(this, &netRead1, NET_COLLECT)) != kAttemptOk)
        return step;
    {
        CGuiLock lock;
        Net_BuildPhase1B(this, writer);
    }
    // Net_BuildPhase1B leaves the writer empty when no chart or update has to be asked for; the
    // extra round trip is then skipped.
    if (writer->GetLength()) {
        if ((step = Exchange(this, request, writer, &netRead1B)) != kAttemptOk)
            return step;
        if ((step = Dispatch(this, &netRead1B, NET_COLLECT)) != kAttemptOk)
            return step;
    }
    PopProgress();
    // Reached only when phase 1 went through, so a failed or cancelled attempt does not distort
    // the learned time.
    LearnPhaseTime(&gOptions.syncPhaseTime);

    int subphases;
    {
        CGuiLock lock;
        // Has to run before any subphase is built: it stores the count that Net_BuildSubphase
        // divides the lists by, and it may replace the progress weights.
        subphases = Net_CountSubphases(this);
    }
    for (int s = 0; s < subphases; ++s) {
        {
            CGuiLock lock;
            Net_BuildSubphase(this, writer, s);
        }
        if (writer->GetLength()) {
            if ((step = Exchange(this, request, writer, &netRead2[s])) != kAttemptOk)
                return step;
            if ((step = Dispatch(this, &netRead2[s], NET_COLLECT)) != kAttemptOk)
                return step;
        }
        // Several subphases have a weight each, popped even when their message was empty. A single
        // one uses the phase 2 weight, popped after the loop.
        if (subphases > 1)
            PopProgress();
    }
    if (subphases == 1)
        PopProgress();
    LearnPhaseTime(&gOptions.syncPhaseTime2);
    return kAttemptOk;
}

int CDownloadPackJob::Run() {
    CHttpRequest request;
    CChunkReader reply;
    CChunkWriter writer(100000);
    success = 0;
    Download_ClearAll();
    SetTitle("Downloading...", 1);
    ++gOptions.usage[USAGE_PACK_DOWNLOADS_STARTED];
    const int outcome = RunAttempts(this, [&] {
        {
            CGuiLock lock;
            progressWeights.Clear();
            AddProgressWeight(AtLeast(gOptions.syncPhaseTime, 0.5f));
            // Learned times of 1 and 2 give a weight of 9; times near zero still give 3.
            AddProgressWeight(
                AtLeast((gOptions.syncPhaseTime + gOptions.syncPhaseTime2) * 3.0f, 3.0f));
        }
        WaitForState(NETDLG_OPEN);
        int step = RunRegistration(this, &request, &writer);
        if (step != kAttemptOk)
            return step;
        PopProgress();
        {
            CGuiLock lock;
            // Emptied in each attempt, because the code after the attempts takes a non-empty path
            // as the sign that there is a file to finish.
            packPath[0] = 0;
            Net_PackPath(UpdateList_FolderById(packId), packPath, sizeof(packPath));
            Net_BuildDownloadRequest(this, &writer);
        }
        step = Exchange(this, &request, &writer, &reply);
        if (step == kAttemptOk)
            step = Dispatch(this, &reply, NET_APPLY);
        if (step == kAttemptOk)
            PopProgress();
        return step;
    });
    if (outcome != kAttemptOk) {
        ShowFailure(this, outcome);
    } else if (packPath[0] && Download_Finish(packPath)) {
        success = 1;
        Finish("Ok", 0);
        ++gOptions.usage[USAGE_PACK_DOWNLOADS_COMPLETED];
    } else {
        Finish("Error", 0);
    }
    Download_ClearAll();
    CloseDialog(true);
    // Taken only after CloseDialog, which sleeps until the main thread's Tick has closed the
    // dialog.
    CGuiLock lock;
    if (success) {
        const char* name = UpdateList_FolderById(packId);
        const char* dot = name ? std::strchr(name, '.') : nullptr;
        if (dot) {
            char folder[UPDATE_PACK_NAME_LENGTH];
            // The size counts the terminating NUL: for "Forest.pak" the dot is at 6, so 7 bytes
            // hold "Forest". The cut is at the first dot, so "a.b.pak" gives "a".
            Str_CopyN(folder, static_cast<size_t>(dot - name) + 1, name);
            SetCurrentFolder(folder);
        }
    }
    ReopenPage();
    return 0;
}

int CDownloadReplayJob::Run() {
    CHttpRequest request;
    CChunkReader reply;
    CChunkWriter writer(10000);
    SetTitle("Downloading replay...", 1);
    const int outcome = RunAttempts(this, [&] {
        {
            CGuiLock lock;
            progressWeights.Clear();
            AddProgressWeight(AtLeast(gOptions.syncPhaseTime, 0.5f));
        }
        WaitForState(NETDLG_OPEN);
        {
            CGuiLock lock;
            Net_BuildReplayListRequest(this, &writer);
        }
        const int step = Exchange(this, &request, &writer, &reply);
        return step == kAttemptOk ? Dispatch(this, &reply, NET_APPLY) : step;
    });
    if (outcome != kAttemptOk) {
        ShowFailure(this, outcome);
    } else {
        // A completed exchange does not prove that the replay arrived. Success is read from the
        // global chart instead: the record must exist there and be marked as having a replay.
        bool present = false;
        {
            CGuiLock lock;
            if (CLevelEntry* level = FindLevelByUID(replayKey.l)) {
                const CRecord* record = level->records.FindRecord(RECORDS_GLOBAL, replayKey);
                present = record && record->hasReplay;
            }
        }
        if (present) {
            success = 1;
            Finish("Ok", 0);
        } else {
            Finish("Missing replay!", 0);
        }
    }
    // With false the wait for the closing slide is limited to about 700 ms, so the page reopens
    // soon after.
    CloseDialog(false);
    CGuiLock lock;
    ReopenPage();
    return 0;
}
