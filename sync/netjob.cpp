// The network job's dialog, progress bar, worker thread and HTTP exchange.
#include "sync/netjob.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/strsafe.h"
#include "core/trace.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "platform/win32/threads.h"
#include "sync/download.h"
#include "sync/http.h"

#include <cmath>
#include <cstring>

// NetJob_CancelAndJoin lists these three by hand; a further job has to be added there or its
// worker would not be waited for at exit.
CSyncJob gSyncJob;
CDownloadPackJob gDownloadPackJob;
CDownloadReplayJob gDownloadReplayJob;
// NULL when no job runs. Start sets it and the worker's OnThreadEnd clears it, which lets the next
// Start through.
std::atomic<CNetJob*> gCurrentJob{nullptr};

namespace {

// One job at a time: the dialog's clock and fade live here. Each is written by one
// thread (the clock and the fade by the main thread's Tick, the hold time by the worker;
// the state-change time by the worker, and by Open before the worker starts).
std::atomic<float> gDialogClock{0.0f};
std::atomic<float> gStateChangeTime{0.0f};
std::atomic<float> gTitleHoldTime{0.0f};
std::atomic<float> gDialogFade{0.0f};

const uint32_t kCancelButtonStyle = 278530;
const uint32_t kShadeColour = 0x004872;
const float kSpinnerRadius = 65.25f;

// OnThreadEnd runs whatever Run returned, so the dialog is removed and the job stops being current
// after a failure too.
DWORD WINAPI ThreadProc(LPVOID parameter) {
    CNetJob* job = static_cast<CNetJob*>(parameter);
    job->result = job->Run();
    job->OnThreadEnd();
    return 0;
}

// Waits for a worker that has ended (or is ending) and closes its handle.
void JoinWorker(CNetJob* job) {
    // NULL means never started or joined already, so calling this twice does no harm.
    if (!job->thread)
        return;
    WaitForSingleObject(job->thread, INFINITE);
    CloseHandle(job->thread);
    job->thread = nullptr;
}

float WeightSum(const CArray<float>& weights) {
    float sum = 0.0f;
    for (float weight : weights)
        sum += weight;
    return sum;
}

} // namespace

CNetJob::CNetJob() = default;

CNetJob::~CNetJob() = default;

int CNetJob::Run() {
    return 1;
}

int CNetJob::Start() {
    if (gCurrentJob.load())
        return 0;
    // The worker of this job's previous run has ended; its handle is closed here.
    JoinWorker(this);
    gOptions.chartLength = NET_CHART_LENGTH_DEFAULT;
    gOptions.replayDownloadLimit = 0;
    ResetSyncState();
    // The flags are reset before the thread exists; a cancel left over from the previous run would
    // otherwise stop the new worker at its first request.
    success = 0;
    finished = 0;
    threadEnded = 0;
    stopping = 0;
    cancel = 0;
    mutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!mutex)
        return 0;
    Open(nullptr, SGuiRect{0, 0, NETJOB_WIDTH, NETJOB_HEIGHT}, "", 1);
    // Set before the worker runs, so that a worker ending at once finds itself current.
    gCurrentJob = this;
    thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
    if (!thread) {
        // Undoes the steps above, so that a later Start is not refused and no empty dialog stays
        // on the screen.
        gCurrentJob = nullptr;
        CloseHandle(mutex);
        mutex = nullptr;
        Close();
        return 0;
    }
    DebugTrace("net job: started\n");
    return 1;
}

void CNetJob::StartDownloadReplay(const SReplayKey* key) {
    if (!key)
        return;
    replayKey = *key;
    Start();
}

void CNetJob::OnThreadEnd() {
    threadEnded = 1;
    if (mutex)
        CloseHandle(mutex);
    mutex = nullptr;
    // The dialog goes first and the job stops being current last, both under the GUI
    // lock: a Start in between would otherwise open its dialog only to see this worker
    // destroy it. The thread handle stays for whoever joins the worker.
    CGuiLock lock;
    finished = 1;
    if (spinner)
        ReleaseTexture(spinner);
    spinner = nullptr;
    // The focus has to leave the dialog and its children before the window is destroyed.
    if (keyFocusWnd == this || (keyFocusWnd && keyFocusWnd->IsDescendantOf(this)))
        KillFocus();
    if (created)
        Destroy();
    gCurrentJob = nullptr;
    DebugTrace("net job: ended\n");
}

// Blocks the worker for one exchange and returns the request's final state. The reader holds an
// answer only when the body was received; after a failure or a cancel it stays empty.
int CNetJob::DoHTTP(CHttpRequest* request, const char* url, const void* data, int32_t length,
                    CChunkReader* reader) {
    reader->Clear();
    if (data && length > 0)
        request->Start(url, data, length);
    else
        request->Get(url);
    if (cancel) {
        request->Cancel();
    } else {
        for (;;) {
            // A start that failed has set the failed state already, so the loop ends on its first
            // pass.
            const int32_t state = request->state.load();
            if (state == CHttpRequest::kDone || state == CHttpRequest::kFailed ||
                state == CHttpRequest::kCancelled)
                break;
            if (cancel) {
                request->Cancel();
                break;
            }
            // Polling every 100 ms means that a cancel takes about that long to be noticed.
            Sleep(100);
        }
    }
    if (request->state.load() == CHttpRequest::kDone) {
        const uint8_t* body = nullptr;
        int32_t size = 0;
        if (request->GetResult(&body, &size))
            reader->SetData(body, static_cast<uint32_t>(size));
    }
    // A final state does not yet mean that the request's worker has let go of the object. Without
    // this wait the next Start on the same request could be refused.
    while (!request->IsDone())
        Sleep(100);
    return request->state.load();
}

void CNetJob::SetTitle(const char* text, int hold) {
    // Lets the previous title stay for its hold time. The sleep is done without the GUI lock, and
    // an empty text skips it.
    if (text && text[0])
        while (gDialogClock.load() < gTitleHoldTime.load() && !stopping)
            Sleep(100);
    {
        CGuiLock lock;
        Str_CopyN(title, sizeof(title), text ? text : "");
    }
    gTitleHoldTime = gDialogClock.load() + (hold ? 1.0f : 0.0f);
}

void CNetJob::Finish(const char* text, int hold) {
    // Even a job that fails at once shows its working title for the hold time before the result
    // replaces it.
    while (gDialogClock.load() < gTitleHoldTime.load() && !stopping)
        Sleep(100);
    {
        CGuiLock lock;
        Str_CopyN(title, sizeof(title), text ? text : "");
        cancelButton.shown = 0;
    }
    DebugTrace("net job: %s\n", text ? text : "");
    // With a hold the time lies ahead: at clock 5.0 it becomes 6.0, and CloseDialog waits until
    // the clock has passed it. It is set before the state so that whoever sees the finished state
    // also finds its time.
    gStateChangeTime = gDialogClock.load() + (hold ? 1.0f : 0.0f);
    dialogState = NETDLG_FINISHED;
}

// Waits for the closed state, but for no more than about 700 ms. The unsigned difference stays
// right when timeGetTime wraps around.
void CNetJob::WaitOpen() {
    const DWORD start = timeGetTime();
    while (dialogState != NETDLG_CLOSED && timeGetTime() - start < 700 && !stopping)
        Sleep(100);
}

// The opening and closing states are ended by Tick on the main thread. When that thread is itself
// waiting for the worker they can no longer change, so stopping has to break the wait.
void CNetJob::WaitForState(int state) {
    while (dialogState != state && !stopping)
        Sleep(100);
}

void CNetJob::Open(CGuiWnd* parentWnd, const SGuiRect& rect, const char* text, int withCancel) {
    CGuiLock lock;
    Create(rect.left, rect.top, rect.right, rect.bottom, parentWnd, WS_GUI_DIALOG);
    spinner = LoadTexture("Tmap/finish.tga");
    modalWnd = this;
    SetFocus(0);
    if (withCancel) {
        const int32_t width = ClientWidth(), height = ClientHeight();
        cancelButton.Create(width - 150, height, width, height + 44, this, kCancelButtonStyle);
        cancelButton.SetText("Cancel");
        cancelButton.shown = 1;
    }
    ResetProgress();
    // Both weights are at least 1, so the bar has sensible steps before any time was learned: 1
    // and 1 put the goal at 0.5 once the opening step is popped.
    float opening = gOptions.netProgressWeight;
    if (opening <= 1.0f)
        opening = 1.0f;
    AddProgressWeight(opening);
    float learned = gOptions.syncPhaseTime + gOptions.syncPhaseTime2;
    if (learned <= 1.0f)
        learned = 1.0f;
    AddProgressWeight(learned);
    // The clock restarts at 0, so the times compared with it must restart too; values from an
    // earlier dialog would lie ahead of it.
    gDialogClock = 0.0f;
    gStateChangeTime = 0.0f;
    gTitleHoldTime = 0.0f;
    gDialogFade = 0.0f;
    dialogState = NETDLG_OPENING;
    Center();
    // An empty text does not wait here, but the hold is set to 1.0, so the job's first title
    // appears when the clock reaches one second.
    SetTitle(text, 1);
}

void CNetJob::Close() {
    CGuiLock lock;
    if (spinner)
        ReleaseTexture(spinner);
    spinner = nullptr;
    KillFocus();
    if (created)
        Destroy();
}

void CNetJob::Center() {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // At fade 0 the dialog is pushed up by half the screen plus 100 pixels, at fade 1 by nothing.
    // On a screen 600 high its centre moves from -100 to 300.
    const int32_t offset =
        static_cast<int32_t>((gScreenHeight * 0.5f + 100.0f) * (1.0f - gDialogFade.load()));
    const int32_t centreX = gScreenWidth / 2, centreY = gScreenHeight / 2 - offset;
    // Right and bottom are derived from left and top, so an odd size is not shortened by the
    // halving: a width of 301 runs from -150 to +151.
    SetRect(centreX - width / 2, centreY - height / 2, centreX - width / 2 + width,
            centreY - height / 2 + height);
}

void CNetJob::Tick() {
    const float clock = gDialogClock.load() + gFrameDelta;
    gDialogClock = clock;
    // The share of the slide that has passed since the last state change, capped at 1 so that the
    // curves below end exactly on their final value.
    float u = (clock - gStateChangeTime.load()) / NETJOB_SLIDE_TIME;
    if (u > 1.0f)
        u = 1.0f;
    const int state = dialogState.load();
    if (state == NETDLG_OPENING) {
        // Fast at first and slowing towards the end: halfway through, the fade is already 0.875.
        const float fade = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
        gDialogFade = fade;
        if (fade >= 1.0f)
            dialogState = NETDLG_OPEN;
    } else if (state == NETDLG_CLOSING) {
        // The mirror of the opening, slow at first: halfway through, the fade is still 0.875.
        gDialogFade = 1.0f - u * u * u;
        if (u * u * u >= 1.0f)
            dialogState = NETDLG_CLOSED;
    } else if (state != NETDLG_OPEN && state != NETDLG_FINISHED) {
        gDialogFade = 0.0f;
    }
    Center();
}

void CNetJob::Draw() {
    const float fade = gDialogFade.load();
    if (fade * 0.9f != 0.0f) {
        // At full fade the screen is dimmed with an alpha of 229 out of 255; the value goes into
        // the top byte of the colour.
        const uint32_t alpha = static_cast<uint32_t>(fade * 0.9f * 255.0f);
        Sprite_FillRect(0.0f, 0.0f, static_cast<float>(gScreenWidth),
                        static_cast<float>(gScreenHeight), (alpha << 24) | kShadeColour);
    }
    gSkinPanel.DrawFrame(static_cast<float>(absRect.left), static_cast<float>(absRect.top),
                         static_cast<float>(absRect.right), static_cast<float>(absRect.bottom), 0);
    const float cx = (absRect.left + absRect.right) * 0.5f;
    const float cy = (absRect.top + absRect.bottom) * 0.5f;
    gFontBig.SetAlign(FONT_ALIGN_CENTRE);
    gFontBig.DrawText(title, cx + 16.0f, cy - gFontBig.LineHeight(), 0);
    gFontBig.SetAlign(FONT_ALIGN_LEFT);
    // The bar advances by the frame time here and not in Tick, so it moves only while the dialog
    // is drawn.
    UpdateProgress();
    gSkinBarTrack.DrawFrame(cx - 128.0f, cy, cx + 128.0f, cy + 13.0f, 0);
    if (barVisible) {
        float v = shownValue.load();
        if (v > 1.0f)
            v = 1.0f;
        // The fill is cut to whole pixels: a value of 0.5 ends it at cx - 1 and 1.0 at cx + 127.
        gSkinBarFill.DrawFrame(cx - 127.0f, cy + 4.0f,
                               cx - 129.0f + static_cast<float>(static_cast<int32_t>(256.0f * v)),
                               cy + 17.0f, 0);
    }
    if (spinner)
        Sprite_DrawRotated(spinner, absRect.left + 32.0f, absRect.top + 32.0f, kSpinnerRadius,
                           gClockTime * 8.0f);
}

int CNetJob::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    if (msg == GM_COMMAND) {
        // This only raises a flag; the worker finds it in DoHTTP and stops the request. The sender
        // is not checked, so any command cancels.
        cancel = 1;
        cancelButton.shown = 0;
        return 1;
    }
    if (msg == GM_KEYDOWN) {
        // Key code 27, Escape, acts as the Cancel button. Other keys are swallowed, so they do
        // nothing while the dialog is up.
        if (a == 27)
            WndMgr_SendMessage(this, GM_COMMAND, reinterpret_cast<uintptr_t>(&cancelButton), 0);
        return 1;
    }
    return 0;
}

// Takes the lock although callers such as Open and SetAttemptWeights hold it already, so the GUI
// lock has to allow nesting on one thread.
void CNetJob::AddProgressWeight(float seconds) {
    CGuiLock lock;
    progressWeights.Add(seconds);
}

void CNetJob::ResetProgress() {
    CGuiLock lock;
    progressWeights.Clear();
    completed = 0.0f;
    phaseElapsed = 0.0f;
    target = 0.0f;
    shownValue = 0.0f;
    phaseStart = static_cast<float>(timeGetTime()) / 1000.0f;
    barVisible = 1;
}

// Gives the finished step its share of what is left of the bar. From 0 with weights 1 and 3 the
// first pop gives 0.25 and the second 0.25 + 0.75 * 3 / 3 = 1.
void CNetJob::PopProgress() {
    CGuiLock lock;
    if (progressWeights.count == 0) {
        completed = 1.0f;
        phaseElapsed = 0.0f;
    } else {
        const float sum = WeightSum(progressWeights);
        const float first = progressWeights[0];
        if (sum > 0.0f)
            completed = completed + (1.0f - completed) * first / sum;
        phaseElapsed = 0.0f;
        progressWeights.RemoveAt(0);
    }
    // A delta of 0 moves the goal but not the shown value, which follows over the next frames.
    UpdateProgressBy(0.0f);
}

void CNetJob::UpdateProgress() {
    UpdateProgressBy(gFrameDelta);
}

void CNetJob::UpdateProgressBy(float delta) {
    CGuiLock lock;
    phaseElapsed = phaseElapsed + delta;
    float goal = completed;
    if (progressWeights.count) {
        const float first = progressWeights[0];
        const float sum = WeightSum(progressWeights);
        if (first > 0.0f && sum > 0.0f) {
            // Creeps towards the step's full weight without reaching it, so a slow phase keeps the
            // bar moving but cannot pass the next step. For a weight of 4, about 2.98 is reached
            // after 4 seconds.
            const float e = first * std::atan(phaseElapsed / first * 2.3561945f) * 0.63661975f;
            goal = completed + (1.0f - completed) * e / sum;
        }
    }
    target = goal;
    // After a cancel the shown bar stays where it is.
    if (cancel)
        return;
    const float rate = progressWeights.count ? 0.5f : 0.1f;
    const float shown = shownValue.load();
    if (shown == goal)
        return;
    // A frame longer than the rate would overshoot the goal, so it jumps there. Otherwise part of
    // the gap is closed: delta 0.1, rate 0.5, shown 0.2 and goal 0.7 give 0.3.
    if (delta > rate)
        shownValue = goal;
    else
        shownValue = shown + (delta / rate) * (goal - shown);
}

// Averages the old value with the time since the last call or ResetProgress: learned 4 and
// measured 2 give 3. Resetting phaseStart makes the next call measure the following phase alone.
void CNetJob::LearnPhaseTime(float* learned) {
    const float now = static_cast<float>(timeGetTime()) / 1000.0f;
    const float measured = now - phaseStart;
    phaseStart = now;
    *learned = (*learned + measured) * 0.5f;
}

void CNetJob::CloseDialog(bool waitClosed) {
    {
        CGuiLock lock;
        // Each PopProgress removes one weight, so this ends with an empty list and a full goal,
        // after a failure as well.
        while (progressWeights.count)
            PopProgress();
        phaseElapsed = 0.0f;
        UpdateProgressBy(0.0f);
    }
    while (dialogState == NETDLG_FINISHED && gDialogClock.load() <= gStateChangeTime.load() &&
           !stopping)
        Sleep(100);
    // The closing slide is timed from this moment, so the time has to be set before the state that
    // makes Tick use it.
    gStateChangeTime = gDialogClock.load();
    dialogState = NETDLG_CLOSING;
    if (waitClosed)
        WaitForState(NETDLG_CLOSED);
    else
        WaitOpen();
}

void NetJob_TickCurrent() {
    if (CNetJob* job = gCurrentJob.load())
        job->Tick();
}

void NetJob_CancelAndJoin() {
    CNetJob* jobs[] = {&gSyncJob, &gDownloadPackJob, &gDownloadReplayJob};
    // The flags go up on all jobs before any is waited for. Cancel ends a running request, and
    // stopping ends the waits that depend on Tick.
    for (CNetJob* job : jobs) {
        job->stopping = 1;
        job->cancel = 1;
    }
    // A worker takes the GUI lock in OnThreadEnd before it ends, so the caller must not hold that
    // lock here or the wait would never finish.
    for (CNetJob* job : jobs)
        JoinWorker(job);
}
