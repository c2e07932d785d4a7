// The sync of a 1,000-level catalogue: building phase 1, dispatching a world list of
// every level (collecting, then applying, which writes the records files), and a whole
// sync job against the loopback peer. The job's time includes its HTTP polling steps
// (100 ms each) but not the dialog's fixed waits: the dialog is ticked with long frames.
#define TILTORA_PEER TILTORA_SOURCE_DIR "/tests/peer/syncpeer.py"

#include "core/clock.h"
#include "core/options.h"
#include "core/vfs.h"
#include "gui/wndmgr.h"
#include "platform/win32/threads.h"
#include "platform/winsock/winsock.h"
#include "records/records.h"
#include "sync/netjob.h"
#include "sync/syncproto.h"
#include "tests/sync/peerprocess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times three stages of a sync over one shared catalogue of generated levels. Catalogue() builds
// the folder, level list, player and local records on its first call, so each benchmark calls it
// before touching those globals. WorldAnswer then encodes a reply from the loaded list for the
// dispatch benchmark, which needs no network. The whole-sync benchmark instead starts a peer
// process and drives the global job from a loop that stands in for the game's frames.
const int kLevels = 1000;
const int kRecordsPerLevel = 20;

// Appends the value low byte first, whatever the machine's byte order: 0x1000 becomes 00 10 00 00.
void Put32(std::vector<uint8_t>* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A scratch working folder and home with the catalogue, made once per process.
struct SCatalogue {
    fs::path root;
    SCatalogue() {
        root = fs::temp_directory_path() /
               ("tiltora_sync_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "Levels");
        // Both variables are set before the records folder is created and the levels are loaded,
        // so a per-user folder looked up from here on falls below root.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        fs::current_path(root);
        gOptions = gDefaultOptions;
        // The same number as kRecordsPerLevel, the records WorldAnswer sends for each level.
        gOptions.chartLength = 20;
        Records_CreateFolder();
        for (int i = 0; i < kLevels; ++i) {
            char text[128];
            std::snprintf(text, sizeof(text), "levelUID {%08X}\nball 0 0 0.28\nfinish 3 3 0.9 1\n",
                          0x1000 + i);
            std::ofstream(root / "Levels" / ("L" + std::to_string(i) + ".lev")) << text;
        }
        LoadLevelList();
        AddPlayer("Ann");
        gPlayers[0]->flags |= PLAYER_REGISTERED;
        gGameUID = 5;
        for (CLevelEntry* level : gLevelList) {
            CRecord record;
            record.l = level->uid;
            record.p = 1000;
            record.d = 26000000;
            record.t = 30000;
            level->records.AddRecord(RECORDS_LOCAL, record);
        }
        // Created unowned and only if none exists yet; the whole-sync loop takes CGuiLock around
        // each tick.
        if (!gGuiMutex)
            gGuiMutex = CreateMutexA(nullptr, FALSE, nullptr);
    }
    ~SCatalogue() {
        FreeLevelList();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

SCatalogue& Catalogue() {
    // Built on the first call and kept until the process exits, so whichever benchmark runs first
    // pays for the setup, outside its timed loop.
    static SCatalogue catalogue;
    return catalogue;
}

class CBenchJob : public CNetJob {};

// The world list of every level: kRecordsPerLevel records of other players each.
std::vector<uint8_t> WorldAnswer() {
    std::vector<uint8_t> body;
    // The count is written from the constant but the entries come from gLevelList, so the two must
    // agree. With 1,000 levels the body is 8 + 1,000 * 416 bytes: three words, 20 records of five
    // words and a checksum for each level.
    Put32(&body, kLevels);
    Put32(&body, 20240301);
    for (CLevelEntry* level : gLevelList) {
        Put32(&body, level->uid);
        Put32(&body, kRecordsPerLevel);
        Put32(&body, 1);
        uint32_t crc = 0;
        for (uint32_t r = 0; r < kRecordsPerLevel; ++r) {
            const uint32_t g = 70 + r, p = 2000 + r, d = 26000000 + r, t = 20000 + 100 * r;
            for (uint32_t v : {g, p, d, t, 1u})
                Put32(&body, v);
            // The fifth word of a record stays out of the sum. The arithmetic is unsigned, so g -
            // t may wrap and the total still comes out right: the first record gives 70 - 20000 +
            // 2000 + 26000000 = 25982070. XOR makes the result independent of record order.
            crc ^= g - t + p + d;
        }
        Put32(&body, crc);
    }
    // The body is built first because its size goes in front of it. A zero word opens the answer,
    // and an end chunk of size 0 closes it.
    std::vector<uint8_t> answer;
    Put32(&answer, 0);
    Put32(&answer, CHUNK_WORLD_BT_LIST);
    Put32(&answer, static_cast<uint32_t>(body.size()));
    answer.insert(answer.end(), body.begin(), body.end());
    Put32(&answer, CHUNK_END);
    Put32(&answer, 0);
    return answer;
}

void BM_BuildPhase1(benchmark::State& state) {
    Catalogue();
    CBenchJob job;
    CChunkWriter writer(100000);
    for (auto _ : state) {
        Net_BuildPhase1(&job, &writer);
        benchmark::DoNotOptimize(writer.GetLength());
    }
}
BENCHMARK(BM_BuildPhase1)->Unit(benchmark::kMillisecond);

void BM_DispatchWorldList(benchmark::State& state) {
    Catalogue();
    CBenchJob job;
    const std::vector<uint8_t> answer = WorldAnswer();
    CChunkReader reader;
    reader.SetData(answer.data(), static_cast<uint32_t>(answer.size()));
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each pass starts from a reset job, and the reset is part of the measured time.
        job.ResetSyncState();
        if (job.DispatchChunks(&reader, mode) != NET_DISPATCH_OK)
            state.SkipWithError("the answer was refused");
    }
    state.SetLabel(mode == NET_APPLY ? "apply (records files written)" : "collect");
}
BENCHMARK(BM_DispatchWorldList)->Arg(NET_COLLECT)->Arg(NET_APPLY)->Unit(benchmark::kMillisecond);

void BM_WholeSyncAgainstPeer(benchmark::State& state) {
    Catalogue();
    WSADATA winsock;
    WSAStartup(MAKEWORD(1, 1), &winsock);
    const fs::path log = Catalogue().root / "peerlog";
    fs::create_directories(log);
    synctest::CPeerProcess peer("first", log.string());
    if (!peer.Port()) {
        state.SkipWithError("no peer");
        return;
    }
    // The address depends on the port the peer obtained, so it can be set only once the peer is
    // running.
    Net_SetSyncUrl(peer.Url().c_str());
    for (auto _ : state) {
        if (!gSyncJob.Start()) {
            state.SkipWithError("the job did not start");
            break;
        }
        while (gCurrentJob.load()) {
            {
                // The lock lasts for this block only and is released before the sleep, so another
                // thread waiting for it can get in between ticks.
                CGuiLock lock;
                gFrameDelta = 1.0f; // the slides and holds pass at once
                NetJob_TickCurrent();
            }
            Sleep(1);
        }
        // Joins before the title is read and before the next pass starts the same global job
        // again.
        NetJob_CancelAndJoin();
        gSyncJob.stopping = 0;
        if (std::string(gSyncJob.title) != "Ok")
            state.SkipWithError(gSyncJob.title);
    }
    Net_SetSyncUrl(nullptr);
    WSACleanup();
}
// The library normally picks the number of passes from CPU time, which a job that mostly sleeps
// hardly uses; a fixed count keeps the run short.
BENCHMARK(BM_WholeSyncAgainstPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
