// The network jobs: a modal progress dialog that runs one piece of network work on a
// worker thread (the sync, a level-pack download, the download of one replay). At most
// one job runs at a time. The dialog slides in from the top, shows a title, an eased
// progress bar and a spinner, offers Cancel, shows the outcome and slides out.
//
// Threads: the main thread ticks and draws the dialog; the worker runs Run and takes
// gGuiMutex around every change to windows and every dispatch of a server answer. The
// dialog clock, state and progress values are atomics, each written by one thread.
#pragma once

#include "core/array.h"
#include "core/chunkstream.h"
#include "gui/button.h"
#include "gui/wnd.h"
#include "platform/base/win32.h"
#include "world/replay.h" // SReplayKey

#include <atomic>
#include <cstdint>

class CHttpRequest;
class CRecordTable;
class Texture;

#define NETJOB_TITLE_SIZE 256
#define NETJOB_PATH_SIZE 260
#define NETJOB_SLIDE_TIME 0.7f
#define NETJOB_WIDTH 400
#define NETJOB_HEIGHT 72
#define NET_CHART_LENGTH_DEFAULT 20

enum ENetDialogState {
    NETDLG_NONE = 0,
    NETDLG_OPENING = 1,
    NETDLG_OPEN = 2,
    NETDLG_FINISHED = 3,
    NETDLG_CLOSING = 4,
    NETDLG_CLOSED = 5,
};

// What a dispatch of one answer gives.
enum ENetDispatch {
    NET_DISPATCH_OK = 0,
    NET_DISPATCH_RESTART = 1,
    NET_DISPATCH_INVALID = -1,
};
enum ENetDispatchMode {
    NET_COLLECT = 0,
    NET_APPLY = 1,
};

struct SNetUpdateWant {
    uint32_t id;
    uint32_t date;
};
struct SNetNameWant {
    uint32_t g;
    uint32_t p;
};

class CNetJob : public CGuiWnd {
public:
    CArray<float> progressWeights{16}; // seconds of each phase to come; the first runs
    std::atomic<float> completed{0.0f};
    std::atomic<float> phaseElapsed{0.0f};
    float phaseStart = 0.0f;
    std::atomic<float> target{0.0f};
    std::atomic<float> shownValue{0.0f};
    std::atomic<uint32_t> barVisible{0};
    std::atomic<uint32_t> success{0};
    std::atomic<uint32_t> finished{0};
    HANDLE thread = nullptr;
    HANDLE mutex = nullptr;
    std::atomic<uint32_t> threadEnded{0};
    std::atomic<int32_t> result{0};
    std::atomic<uint32_t> cancel{0};
    std::atomic<int32_t> dialogState{NETDLG_NONE};
    CGuiButton cancelButton;
    char title[NETJOB_TITLE_SIZE] = {};
    Texture* spinner = nullptr;
    uint32_t packId = 0;
    char packPath[NETJOB_PATH_SIZE] = {};
    SReplayKey replayKey = {};
    uint32_t singleLevel = 0;
    CArray<uint32_t> sentLevels{16};
    CArray<uint32_t> crcRequests{16};
    CArray<SNetUpdateWant> wantedUpdates{16};
    CArray<SNetNameWant> wantedNames{16};
    CArray<SReplayKey> uploads{16};
    CArray<SReplayKey> downloads{16};
    CChunkReader netRead1;
    CChunkReader netRead1B;
    CChunkReader netRead2[5];
    uint32_t localListAcked = 0;       // CHUNK_LOCAL_BT_LIST_ACK seen
    int subphaseCount = 1;             // S of the running sync's phase 3
    std::atomic<uint32_t> stopping{0}; // shutdown: every wait for the dialog ends

    CNetJob();
    ~CNetJob() override;

    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Tick() override;
    virtual int Run();

    int Start();
    void StartDownloadReplay(const SReplayKey* key);
    void OnThreadEnd();
    int DoHTTP(CHttpRequest* request, const char* url, const void* data, int32_t length,
               CChunkReader* reader);
    void SetTitle(const char* text, int hold);
    void Finish(const char* text, int hold);
    void WaitOpen();
    void Open(CGuiWnd* parentWnd, const SGuiRect& rect, const char* text, int withCancel);
    void Close();
    void Center();
    void AddProgressWeight(float seconds);
    void PopProgress();
    void UpdateProgress();
    // UpdateProgress with a given frame time (0 on the worker, which has no frame).
    void UpdateProgressBy(float delta);
    // The bar from empty again, as at a restart.
    void ResetProgress();

    int DispatchChunks(CChunkReader* reader, int mode);
    void SetReplayList(uint32_t levelUID, CRecordTable* table);
    void ResetSyncState();

protected:
    // Waits in 100 ms steps until the dialog state is reached (or the job is stopped).
    void WaitForState(int state);
    // The common end of every Run: all weights popped, the outcome shown long enough,
    // then the dialog slides out.
    void CloseDialog(bool waitClosed);
    // Learned time := (time + measured) / 2 with measured since the phase start.
    void LearnPhaseTime(float* learned);
};

class CSyncJob : public CNetJob {
public:
    int Run() override;
    // The weights of one attempt: the learned phase times (each at least 0.5 s) and 5.5 s.
    void SetAttemptWeights();

private:
    // One attempt's phases: 0 done, 1 restart, -1 failed, -2 cancelled.
    int RunPhases(CHttpRequest* request, CChunkWriter* writer);
};
class CDownloadPackJob : public CNetJob {
public:
    int Run() override;
};
class CDownloadReplayJob : public CNetJob {
public:
    int Run() override;
};

extern CSyncJob gSyncJob;
extern CDownloadPackJob gDownloadPackJob;
extern CDownloadReplayJob gDownloadReplayJob;
extern std::atomic<CNetJob*> gCurrentJob;

// Message builders: each resets the writer first; an empty writer means "not posted".
void Net_BuildPhase1Reg(CNetJob* job, CChunkWriter* writer);
void Net_BuildPhase1(CNetJob* job, CChunkWriter* writer);
void Net_BuildPhase1B(CNetJob* job, CChunkWriter* writer);
int Net_CountSubphases(CNetJob* job);
// Subphase s of the job's subphaseCount (set by Net_CountSubphases).
void Net_BuildSubphase(CNetJob* job, CChunkWriter* writer, int s);
void Net_BuildDownloadRequest(CNetJob* job, CChunkWriter* writer);
void Net_BuildReplayListRequest(CNetJob* job, CChunkWriter* writer);
// The CHUNK_INFO words (also stores the summary fields into the settings record).
void Net_BuildInfoWords(uint32_t words[17]);

// The installation takes a new game id: registrations cleared, records and replays
// relabelled, bookkeeping cleared, registry value and settings written.
void Net_SetGameUID(uint32_t oldId, uint32_t newId);
// The apply step of a successful sync.
void UpdateLastSync(CNetJob* job);
// "%sLevels\%s" for a pack name the catalogue may use; 0 (empty) for any other name.
int Net_PackPath(const char* packFileName, char* out, uint32_t outSize);

// The GUI seam: the running job's tick, and cancel-and-join at shutdown.
void NetJob_TickCurrent();
void NetJob_CancelAndJoin();
