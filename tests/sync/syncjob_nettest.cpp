// The network jobs end to end against the loopback sync peer: each test starts its peer
// with a scenario, runs a job while pumping the dialog's Tick as the main loop would,
// and checks the outcome shown, the local data and what the peer received.
#include "tests/sync/peerprocess.h"
#include "tests/sync/synctest.h"

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/memtrack.h"
#include "core/strsafe.h"
#include "gui/wndmgr.h"
#include "platform/win32/threads.h"
#include "platform/winsock/winsock.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace synctest;
namespace fs = std::filesystem;

const int kJobDeadlineSeconds = 60;

std::string ReadText(const fs::path& path) {
    // Binary mode keeps the bytes as they are, which matters for packs and replays. A file that
    // does not exist gives an empty string, so the log can be read before the first request.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search moves on by one character, so overlapping matches count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Every file below the folders, by path: what a failed job must leave as it was.
std::map<std::string, std::string> Snapshot(const std::vector<fs::path>& folders) {
    std::map<std::string, std::string> files;
    for (const fs::path& folder : folders) {
        // A folder that is not there yet is skipped. If a job creates it and puts a file inside,
        // that file still shows up as a difference, while an empty new folder does not.
        if (!fs::exists(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = ReadText(entry.path());
    }
    return files;
}

class SyncJobNetTest : public SyncTest {
protected:
    fs::path logDir;
    WSADATA winsock;

    void SetUp() override {
        SyncTest::SetUp();
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &winsock), 0);
        // The mutex is made once and kept, so later tests in the same process find it and go on
        // using it.
        if (!gGuiMutex)
            gGuiMutex = CreateMutexA(nullptr, FALSE, nullptr);
        gScreenWidth = 800;
        gScreenHeight = 600;
        logDir = fs::absolute(scratch.path()) / "peerlog";
        fs::create_directories(logDir);
        gOptions.syncPhaseTime = 0.5f;
        gOptions.syncPhaseTime2 = 0.5f;
    }
    void TearDown() override {
        // The worker has to be gone before anything it uses is taken away: the URL, the socket
        // layer and then the data of the base fixture.
        NetJob_CancelAndJoin();
        Net_SetSyncUrl(nullptr);
        WSACleanup();
        SyncTest::TearDown();
    }

    std::string Log() const { return ReadText(logDir / "requests.jsonl"); }

    // Starts the job and plays the main loop until its worker has ended: the dialog is
    // ticked with a fixed frame time under the GUI lock. onFrame may act on the dialog.
    std::string RunJob(CNetJob* netJob, const std::function<void(CNetJob*)>& onFrame = nullptr) {
        // A job that refuses to start never becomes current, and the text returned here matches
        // none of the outcomes a test expects.
        if (!netJob->Start())
            return "(not started)";
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(kJobDeadlineSeconds);
        // The job stays current until it has ended, so this pointer serves as the end signal. A
        // hanging job is stopped at the deadline and reported as a failure.
        while (gCurrentJob.load() == netJob) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the job did not end";
                NetJob_CancelAndJoin();
                break;
            }
            {
                // The lock covers a single frame and is released before the sleep, which gives the
                // worker its chance to take it.
                CGuiLock lock;
                // Each turn of about 5 ms counts as 0.1 s for the dialog, so its slide and its bar
                // run much faster than they would on screen.
                gFrameDelta = 0.1f;
                NetJob_TickCurrent();
                // The frame draws the dialog while the worker dispatches (no device here:
                // the drawing calls find nothing to draw into, the job's state is read).
                if (gCurrentJob.load() == netJob && netJob->created)
                    netJob->Draw();
                // The tick may just have ended the job, so whether it is still current is asked
                // again before the callback gets to see it.
                if (onFrame && gCurrentJob.load() == netJob)
                    onFrame(netJob);
            }
            Sleep(5);
        }
        NetJob_CancelAndJoin();
        // The call above is the one used at shutdown. The stop marks are cleared on all three jobs
        // so that a test can run another job afterwards.
        for (CNetJob* job :
             {static_cast<CNetJob*>(&gSyncJob), static_cast<CNetJob*>(&gDownloadPackJob),
              static_cast<CNetJob*>(&gDownloadReplayJob)})
            job->stopping = 0;
        // The dialog's title holds the outcome, such as "Ok", "Failed" or "Cancelled", and the
        // tests compare it as text.
        return netJob->title;
    }

    void RegisteredPlayer() {
        // With a known game id and the only player registered there is nothing to register, so a
        // sync starts with phase 1.
        AddPlayer("Ann");
        gPlayers[0]->flags |= PLAYER_REGISTERED;
        gGameUID = 5;
    }

    std::vector<fs::path> DataFolders() const {
        return {recordstest::NativePath(recordstest::UserFolder()),
                recordstest::NativePath(GetCommonDataFolder()), fs::absolute("Levels")};
    }
};

TEST_F(SyncJobNetTest, FirstSyncAssignsTheIdRelabelsAndUploads) {
    CPeerProcess peer("first", logDir.string());
    ASSERT_GT(peer.Port(), 0);
    Net_SetSyncUrl(peer.Url().c_str());
    MakeLevels({0x111});
    AddPlayer("Ann");
    CLevelEntry* level = FindLevelByUID(0x111);
    // The second value is 0 because the game has no id yet. The replay and the record are stored
    // under this key, and the sync must move both over to id 5.
    const SReplayKey oldKey = {0x111, 0, 1000, 26000000, 19000};
    const Bytes stream(38, 3);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(Replay_BuildBlob(oldKey, 1, 5, stream.data(), 38, &blob));
    ASSERT_EQ(level->replays.AddReplay(oldKey, blob.data(), static_cast<uint32_t>(blob.size()), 1),
              1);
    level->records.AddRecord(RECORDS_LOCAL, Rec(0x111, 0, 1000, 26000000, 19000));
    ASSERT_EQ(gGameUID, 0u);

    EXPECT_EQ(RunJob(&gSyncJob), "Ok");
    EXPECT_EQ(gSyncJob.success.load(), 1u);
    EXPECT_EQ(gGameUID, 5u);
    EXPECT_EQ(level->records.local[0].g, 5u) << "relabelled";
    EXPECT_NE(gPlayers[0]->flags & PLAYER_REGISTERED, 0u);
    EXPECT_STREQ(gPlayers[0]->onlineName, "net-Ann");
    // The world chart: the peer's two records, checked and applied.
    ASSERT_EQ(level->records.global.count, 2u);
    EXPECT_EQ(level->records.global[0].t, 20000u);
    char name[PLAYER_NAME_LENGTH];
    EXPECT_EQ(GetPlayerName(77, 2001, name, 1), 1);
    EXPECT_STREQ(name, "name-77-2001");
    EXPECT_NE(SyncBook_GetSentTime(0x111), 0u);
    EXPECT_TRUE(gOptions.lastSyncTime.dwLowDateTime || gOptions.lastSyncTime.dwHighDateTime);

    const std::string log = Log();
    // The peer writes its complaints into the same log, so a malformed request shows up here even
    // if the job ended well.
    EXPECT_EQ(Count(log, "\"error\""), 0u) << log;
    EXPECT_EQ(Count(log, "\"phase\": \"1_REG\""), 1u);
    EXPECT_EQ(Count(log, "\"phase\": \"1\""), 1u);
    EXPECT_EQ(Count(log, "\"phase\": \"subphase\""), 1u);
    // The peer asked for the record it was sent; the upload is the relabelled replay.
    const SReplayKey newKey = {0x111, 5, 1000, 26000000, 19000};
    ASSERT_TRUE(fs::exists(logDir / "upload-3-0.bin")) << log;
    const std::string uploaded = ReadText(logDir / "upload-3-0.bin");
    // The blob is loaded with the new key, so this passes only if the replay was relabelled inside
    // as well, not just listed under id 5.
    CReplay check;
    EXPECT_EQ(Replay_LoadBlob(&check, newKey, reinterpret_cast<const uint8_t*>(uploaded.data()),
                              static_cast<uint32_t>(uploaded.size())),
              1);
    // The loaded stream belongs to the caller and goes back through the tracked allocator.
    MemTrack_Free(check.stream);
}

TEST_F(SyncJobNetTest, IdChangesRestartOnceAndFailTheSecondTime) {
    {
        // The block ends the first peer before the second one starts. The game keeps the id 9 it
        // was given, and the next sync begins from there.
        CPeerProcess peer("id-change-once", logDir.string());
        Net_SetSyncUrl(peer.Url().c_str());
        RegisteredPlayer();
        EXPECT_EQ(RunJob(&gSyncJob), "Ok");
        EXPECT_EQ(gGameUID, 9u);
        EXPECT_EQ(gOptions.usage[USAGE_GAMEUID_REPLACEMENTS], 1u);
        // After the new id every player registers again, then phase 1 runs once more.
        EXPECT_EQ(Count(Log(), "\"phase\": \"1\""), 2u) << Log();
    }
    fs::remove(logDir / "requests.jsonl");
    CPeerProcess peer("id-change-twice", logDir.string());
    Net_SetSyncUrl(peer.Url().c_str());
    // One change of id is followed by a restart, but a second one within the same sync ends it,
    // which keeps a peer from sending the client round for ever.
    EXPECT_EQ(RunJob(&gSyncJob), "Failed");
    EXPECT_EQ(gSyncJob.success.load(), 0u);
}

TEST_F(SyncJobNetTest, ChecksumMismatchAsksForTheWholeChart) {
    CPeerProcess peer("crc-mismatch", logDir.string());
    Net_SetSyncUrl(peer.Url().c_str());
    MakeLevels({0x111});
    RegisteredPlayer();
    // The stamp claims that a chart is already held, although none is. Phase 1 therefore asks for
    // news since then, and the checksum cannot match.
    SyncBook_SetWorldStamp(0x111, 20240105, 17);
    EXPECT_EQ(RunJob(&gSyncJob), "Ok");
    const std::string log = Log();
    // The log writes level ids in decimal, so 273 is 0x111.
    EXPECT_EQ(Count(log, "\"world\": [[273, 20240105, 17]]"), 1u) << "phase 1 gives the stamp";
    EXPECT_EQ(Count(log, "\"phase\": \"1_B\""), 1u) << log;
    EXPECT_EQ(Count(log, "\"world\": [[273, 0, 0]]"), 1u) << "1_B asks with date and topnum 0";
    EXPECT_EQ(FindLevelByUID(0x111)->records.global.count, 2u) << "the re-sent chart is applied";
}

// Every class of broken answer ends in "Failed" and leaves the local data as it was.
TEST_F(SyncJobNetTest, BrokenAnswersFailAndChangeNothing) {
    MakeLevels({0x111});
    RegisteredPlayer();
    // One known world record gives a half-applied answer something to change, both in memory and
    // in the files.
    FindLevelByUID(0x111)->records.AddRecord(RECORDS_GLOBAL, Rec(0x111, 3, 1000, 400, 50000));
    // Saving first puts the settings on disk, so they are already part of the first snapshot.
    Settings_Save();
    for (const char* scenario :
         {"404", "early-close", "truncated", "type-10001", "count-past-end", "length-mismatch"}) {
        SCOPED_TRACE(scenario);
        // The snapshot is taken anew for each scenario, so a change is blamed on the answer that
        // caused it.
        const auto before = Snapshot(DataFolders());
        CPeerProcess peer(scenario, logDir.string());
        Net_SetSyncUrl(peer.Url().c_str());
        EXPECT_EQ(RunJob(&gSyncJob), "Failed");
        EXPECT_EQ(gGameUID, 5u);
        // The comparison is made outside the macro, so a failure prints the short note and not the
        // content of every file.
        EXPECT_TRUE(Snapshot(DataFolders()) == before) << "local data changed";
        EXPECT_EQ(FindLevelByUID(0x111)->records.global.count, 1u);
    }
}

// A server that names its pack with a path: the entry never reaches the update list, the
// pack job has nothing to fetch, and nothing is written outside the data folders.
TEST_F(SyncJobNetTest, PathTraversingPackNamesAreDropped) {
    CPeerProcess peer("bad-pack-name", logDir.string());
    Net_SetSyncUrl(peer.Url().c_str());
    RegisteredPlayer();
    // Two places are checked at the end, the scratch folder and its parent, since a path in the
    // name could climb one step or more.
    const fs::path outside = fs::absolute(scratch.path()) / "evil.dat";
    EXPECT_EQ(RunJob(&gSyncJob), "Ok");
    EXPECT_EQ(Count(Log(), "\"updates\": [50, 51]"), 1u) << "the client asked for both";
    EXPECT_EQ(UpdateList_FolderById(50), nullptr);
    ASSERT_NE(UpdateList_FolderById(51), nullptr) << "the plain name beside it is kept";
    EXPECT_STREQ(UpdateList_FolderById(51), "Good.dat");
    // Id 50 never got into the list, so the pack job finds no entry to work from and ends in
    // "Error" without writing a file.
    gDownloadPackJob.packId = 50;
    EXPECT_EQ(RunJob(&gDownloadPackJob), "Error");
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(fs::absolute(scratch.path()).parent_path() / "evil.dat"));
}

TEST_F(SyncJobNetTest, EscapeCancelsASilentPeer) {
    CPeerProcess peer("silent", logDir.string());
    Net_SetSyncUrl(peer.Url().c_str());
    RegisteredPlayer();
    bool pressed = false;
    const std::string outcome = RunJob(&gSyncJob, [&](CNetJob* job) {
        // The key is pressed only once the peer has logged a request. The cancel then hits a
        // worker that is waiting for an answer, not one that has yet to connect.
        if (!pressed && fs::exists(logDir / "requests.jsonl")) {
            pressed = true;
            // The result 1 means that the dialog took the key, 27 being Escape. The callback runs
            // inside the frame, so the GUI lock is already held.
            EXPECT_EQ(WndMgr_SendMessage(job, GM_KEYDOWN, 27, 0), 1);
        }
    });
    // This rules out that the job ended by some other way before the key was sent.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(outcome, "Cancelled");
}

TEST_F(SyncJobNetTest, ReplayDownloadOkAndMissing) {
    MakeLevels({0x111});
    RegisteredPlayer();
    const SReplayKey key = {0x111, 77, 2001, 26000000, 20000};
    // The world record is known but its replay is not, which is the state in which a player would
    // ask for the download.
    FindLevelByUID(0x111)->records.AddRecord(RECORDS_GLOBAL, Rec(0x111, 77, 2001, 26000000, 20000));
    const Bytes stream(38, 3);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(Replay_BuildBlob(key, 1, 5, stream.data(), 38, &blob));
    // The blob is built for the very key that is requested later, and the second peer hands out
    // this file as its answer.
    testsupport::WriteFileBytes((logDir / "replay.bin").string(), blob);
    {
        CPeerProcess peer("no-replay", logDir.string());
        Net_SetSyncUrl(peer.Url().c_str());
        // Without a key there is nothing to fetch, so no job may become current.
        gDownloadReplayJob.StartDownloadReplay(nullptr); // nothing happens
        EXPECT_EQ(gCurrentJob.load(), nullptr);
        // The key stays in the job, so the second run further down asks for the same replay again.
        gDownloadReplayJob.replayKey = key;
        EXPECT_EQ(RunJob(&gDownloadReplayJob), "Missing replay!");
    }
    CPeerProcess peer("replay", logDir.string(), {"--replay", (logDir / "replay.bin").string()});
    Net_SetSyncUrl(peer.Url().c_str());
    EXPECT_EQ(RunJob(&gDownloadReplayJob), "Ok");
    EXPECT_EQ(FindLevelByUID(0x111)->replays.HasReplay(&key), 1);
}

#ifdef TILTORA_PACKBUILDER
TEST_F(SyncJobNetTest, PackArrivesInPiecesOverTwoJobsAndIsListed) {
    WriteText("packsrc/Spiral.lev", recordstest::LevelText(42));
    const std::string packFile = (logDir / "Extra.dat").string();
    // The real pack builder makes the file, so the download is tested with a pack that can be
    // mounted afterwards. Its output is dropped and only the exit status counts.
    ASSERT_EQ(std::system((std::string("\"") + TILTORA_PACKBUILDER + "\" packsrc \"" + packFile +
                           "\" >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string pack = ReadText(packFile);
    RegisteredPlayer();
    // The pack job looks its file up in the update list by id, so the entry has to be there first.
    // The size is taken from the pack just built.
    UpdateEntry entry = {};
    entry.id = 42;
    entry.kind = UPDATE_KIND_LEVEL_PACK;
    entry.date = 20240301;
    entry.packSize = static_cast<uint32_t>(pack.size());
    Str_CopyN(entry.packFileName, sizeof(entry.packFileName), "Extra.dat");
    UpdateList_Put(entry);
    LoadLevelList();

    // One peer serves both jobs, so it has to outlive the first of them.
    CPeerProcess peer("pack-resume", logDir.string(), {"--pack", packFile});
    Net_SetSyncUrl(peer.Url().c_str());
    gDownloadPackJob.packId = 42;
    EXPECT_EQ(RunJob(&gDownloadPackJob), "Error") << "half the pieces";
    const fs::path target =
        fs::path(recordstest::NativePath(GetCommonDataFolder())) / "Levels" / "Extra.dat";
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(target.string() + "~d")) << "the pieces wait for the next job";
    // The second job picks up the pieces left in the "~d" file. Once all have arrived the pack
    // stands under its real name and the "~d" file is gone.
    EXPECT_EQ(RunJob(&gDownloadPackJob), "Ok");
    EXPECT_EQ(gOptions.usage[USAGE_PACK_DOWNLOADS_COMPLETED], 1u);
    // The joined pieces must equal the source byte for byte, which would show a piece that was
    // lost, doubled or misplaced.
    EXPECT_EQ(ReadText(target), pack);
    EXPECT_FALSE(fs::exists(target.string() + "~d"));
    EXPECT_EQ(Count(Log(), "\"error\""), 0u) << Log();
    // The finished download is not looked up in the old list: the levels are scanned again before
    // level 42 is expected.
    RescanLevels();
    EXPECT_NE(FindLevelByUID(42), nullptr) << "the new pack is mounted and listed";
    // The folder is removed so that the pack is not found by a later test.
    fs::remove_all(target.parent_path());
}
#endif

} // namespace
