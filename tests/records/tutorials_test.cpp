// The tutorials' store the data build wrote: its entries and layout, the same store read
// from disk and from the game's pack, each demonstration played to its finish with a
// clean self-check, and the same bytes from a second run of the tool.
#include "recordstest.h"

#include "tests/world/worldtestutil.h"
#include "world/headlessrun.h"
#include "world/replayfile.h"

#include <cstdlib>

#if defined(TILTORA_DATA_STAGE) && defined(TILTORA_TUTORIALSTORE)

using namespace recordstest;

namespace {

// The level name serves for two files, the solution (.trpl) and the level itself (.lev).
struct STutorial {
    const char* level; // below data/levels
    uint32_t uid;
};
// The order matters: the tests compare entry i of the store with row i, and the tool is given the
// solutions in this order too.
const STutorial kTutorials[] = {
    {"01 Tutorial - Basic Controls", 0x5968165Fu},
    {"02 Tutorial - Helping Walls", 0x594816DFu},
    {"03 Tutorial - Holes", 0x595016FFu},
};

std::string SolutionPath(const STutorial& tutorial) {
    return std::string(TILTORA_SOURCE_DIR) + "/data/solutions/" + tutorial.level + ".trpl";
}

// Reads entry i by way of its own key, as the game would ask for it. A missing entry and a failed
// read both give an empty vector.
std::vector<uint8_t> BlobOf(const CReplayDB& store, int i) {
    const ReplayIndexEntry* entry = store.GetEntry(i);
    if (!entry)
        return {};
    const SReplayKey key = {entry->l, entry->g, entry->p, entry->d, entry->t};
    std::vector<uint8_t> blob(entry->size);
    if (!store.ReadReplay(key, blob.data(), entry->size))
        return {};
    return blob;
}

// The store as found through the file system from the working folder.
struct SOpenedStore {
    // Copies, not pointers into the store: a second OpenTutorials opens the same global again, and
    // the first result must still be there to compare with.
    std::vector<ReplayIndexEntry> entries;
    std::vector<std::vector<uint8_t>> blobs;
    uint32_t dataStart = 0;
};

// The path is relative, so the caller chooses what is opened by setting the working folder first.
// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
SOpenedStore OpenTutorials() {
    SOpenedStore opened;
    EXPECT_EQ(gTutorialReplayDB.Open(TUTORIAL_REPLAYDB_PATH, 1), 1);
    opened.dataStart = gTutorialReplayDB.dataStart;
    for (uint32_t i = 0; i < gTutorialReplayDB.index.count; ++i) {
        opened.entries.push_back(gTutorialReplayDB.index[i]);
        opened.blobs.push_back(BlobOf(gTutorialReplayDB, static_cast<int>(i)));
    }
    return opened;
}

// The sizes are compared first, so the loop stays within both lists. An entry is seven 32-bit
// values without padding, which is why memcmp can compare it whole, offset and size included.
bool SameEntries(const SOpenedStore& a, const SOpenedStore& b) {
    if (a.entries.size() != b.entries.size() || a.blobs != b.blobs)
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i)
        if (std::memcmp(&a.entries[i], &b.entries[i], sizeof(ReplayIndexEntry)) != 0)
            return false;
    return true;
}

// Live play ends a level when every finish circle stayed full for the hold time; a
// played replay ends with its stream, so the rule is applied here after every tick.
struct SFinishWatch {
    int lastTick = 0;
    float lastNotFullTime = 0.0f;
    // -1 means that the finish has not been reached yet.
    int finishedTick = -1;
};

void WatchFinish(void* context) {
    SFinishWatch* watch = static_cast<SFinishWatch*>(context);
    // The watch may be called again before the tick count moves on; each tick is looked at once.
    if (gTickCount == watch->lastTick)
        return;
    watch->lastTick = gTickCount;
    bool allFull = true;
    // A circle with too many balls is as little full as one with too few, since the counts must be
    // equal.
    for (const CFinish* finish : gFinishes)
        if (finish->ballsIn != finish->ballsRequired)
            allFull = false;
    // A tick that is not full restarts the hold. If the circles were last not full at 4.0 s and
    // the hold time were 1.0 s, the first tick at 5.0 s or later would be the finish. Later ticks
    // do not replace it.
    if (!allFull)
        watch->lastNotFullTime = gLevelTime;
    else if (watch->finishedTick < 0 && gLevelTime - watch->lastNotFullTime >= gFinishHoldTime)
        watch->finishedTick = gTickCount;
}

} // namespace

class TutorialStoreTest : public RecordsTest {
protected:
    // The tests leave a store, the watching flag and a level behind in globals. They are cleared
    // before the base fixture takes down its own part.
    void TearDown() override {
        gTutorialReplayDB.Open("", 1);
        gWatchingReplay = 0;
        Level_Clear();
        RecordsTest::TearDown();
    }
};

TEST_F(TutorialStoreTest, OneDemonstrationPerTutorialEndToEnd) {
    // The store's path is relative to the working folder, so this must come before the store is
    // opened.
    std::filesystem::current_path(TILTORA_DATA_STAGE);
    const SOpenedStore disk = OpenTutorials();
    ASSERT_EQ(disk.entries.size(), 3u);
    EXPECT_EQ(disk.dataStart, 1024u);
    // Each blob must begin where the one before it ended, starting at the data start.
    uint32_t expectedOffset = 1024; // no gaps
    for (int i = 0; i < 3; ++i) {
        const ReplayIndexEntry& entry = disk.entries[i];
        EXPECT_EQ(entry.l, kTutorials[i].uid) << i;
        EXPECT_EQ(entry.g, 1u);
        EXPECT_EQ(entry.p, 2u);
        EXPECT_EQ(entry.d, 3u);
        EXPECT_EQ(entry.offset, expectedOffset) << i;
        expectedOffset += entry.size;
        // l and t are the solution's own.
        CTestReplay solution;
        const std::vector<uint8_t> file = testsupport::ReadFileBytes(SolutionPath(kTutorials[i]));
        ASSERT_EQ(ReplayFile_Decode(file.data(), file.size(), &solution), 1);
        EXPECT_EQ(entry.l, solution.l);
        EXPECT_EQ(entry.t, solution.t);
        solution.Close();
    }
    // After the loop this is the end of the last blob, so nothing may follow it in the file.
    EXPECT_EQ(std::filesystem::file_size("Levels/tutorials.replayDB"), expectedOffset);
}

TEST_F(TutorialStoreTest, ReadFromTheGamePackAsFromDisk) {
    std::filesystem::current_path(TILTORA_DATA_STAGE);
    const SOpenedStore disk = OpenTutorials();
    ASSERT_EQ(disk.entries.size(), 3u);
    // A working folder without the file: only the pack has it.
    std::filesystem::current_path(std::filesystem::absolute(scratch.path()));
    // Makes sure that the second opening cannot find the file on disk, or the comparison would
    // prove nothing about the pack.
    ASSERT_FALSE(std::filesystem::exists("Levels/tutorials.replayDB"));
    ASSERT_NE(gFileSystem.MountPack(TILTORA_GAME_DIR "/Tiltora.dat", nullptr, &gPackFilter),
              nullptr);
    // The same call with the same path as before; only the working folder and the mounted pack
    // differ.
    const SOpenedStore pack = OpenTutorials();
    EXPECT_TRUE(SameEntries(disk, pack));
    // The store in the pack is only read: adding to it changes nothing.
    const std::vector<uint8_t> blob = pack.blobs[0];
    // The blob is a real one and the key is not in the store, so neither a duplicate nor bad data
    // explains the 0.
    EXPECT_EQ(gTutorialReplayDB.AddReplay(SReplayKey{1, 1, 2, 3, 1}, blob.data(),
                                          static_cast<uint32_t>(blob.size()), 1),
              0);
    EXPECT_FALSE(std::filesystem::exists("Levels/tutorials.replayDB"));
}

TEST_F(TutorialStoreTest, EachDemonstrationPlaysToItsFinish) {
    std::filesystem::current_path(TILTORA_DATA_STAGE);
    ASSERT_EQ(gTutorialReplayDB.Open(TUTORIAL_REPLAYDB_PATH, 1), 1);
    ASSERT_EQ(gTutorialReplayDB.index.count, 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kTutorials[i].level);
        // A run leaves its state in the world's globals, so each tutorial starts from a reset
        // world.
        worldtest::ResetGlobals();
        const std::string level =
            std::string(TILTORA_SOURCE_DIR) + "/data/levels/" + kTutorials[i].level + ".lev";
        Level_Load(level.c_str());
        ASSERT_GT(gBalls.count, 0u);
        const ReplayIndexEntry* entry = gTutorialReplayDB.GetEntry(i);
        const SReplayKey key = {entry->l, entry->g, entry->p, entry->d, entry->t};
        gReplay.level = nullptr; // a tutorial key needs no level store
        ASSERT_EQ(gReplay.Load(key), 1);
        const int ticks = gReplay.totalTicks;
        gWatchingReplay = 1;
        SFinishWatch watch;
        // Ten ticks more than the replay has, so that the run ends because the stream ran out and
        // not because of the limit. The outcome and the tick count below confirm that.
        const SHeadlessResult result = Headless_Run(ticks + 10, WatchFinish, &watch);
        EXPECT_EQ(result.outcome, HEADLESS_REPLAY_ENDED);
        EXPECT_EQ(result.ticks, ticks);
        EXPECT_EQ(result.keyFrameMismatches, 0);
        // Rounds up, since a last stretch shorter than the interval has a key frame too. With an
        // interval of 100, a replay of 250 ticks would have (250 + 99) / 100 = 3.
        EXPECT_EQ(result.keyFramesChecked, (ticks + gTicksPerKeyFrame - 1) / gTicksPerKeyFrame);
        EXPECT_GT(watch.finishedTick, 0) << "the demonstration never filled every finish";
        // Closed before the next round, which loads another replay into the same global.
        gReplay.Close();
        gWatchingReplay = 0;
        Level_Clear();
    }
}

TEST_F(TutorialStoreTest, SecondRunWritesTheSameBytes) {
    const std::string again =
        std::filesystem::absolute(scratch.path()).string() + "/tutorials.replayDB";
    // The paths are quoted because the tutorials' names contain spaces.
    std::string command = std::string("\"") + TILTORA_TUTORIALSTORE + "\" \"" + again + "\"";
    // Same order as in the staged store, because the order of the entries, and with it the
    // offsets, is part of the bytes compared.
    for (const STutorial& tutorial : kTutorials)
        command += " \"" + SolutionPath(tutorial) + "\"";
    ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0);
    EXPECT_EQ(
        testsupport::ReadFileBytes(again),
        testsupport::ReadFileBytes(std::string(TILTORA_DATA_STAGE) + "/Levels/tutorials.replayDB"));
}

#endif
