/*
 * Checks recording and playback of runs through the global gReplay. A test loads a level, starts
 * recording before play begins, steps the world or the recorder alone, copies the stream out and
 * loads it back with its ball and tick counts. Playback must then give the same state hashes, tilt
 * codes and tick counts, whether played through, rewound or reached by a seek. The stream holds a
 * 2-byte tilt sample each 5 ticks and a key frame of 12 + 24 x balls bytes each 250 ticks, and the
 * expected sizes and offsets follow from that. Streams that are cut, inflated or too long for the
 * buffer must be refused or end cleanly.
 */
#include "worldtestutil.h"

#include "world/headlessrun.h"
#include "world/replayfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using worldtest::LoadLevel;
using worldtest::StartPlay;
using worldtest::Tick;

// The replay, level and tilt plan are globals that outlive a test, so each test begins with a
// reset and ends by letting go of all three.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override {
        // The plans are locals of the test bodies and are gone by the time this runs, so no
        // pointer to one may stay active.
        TiltPlan_Activate(nullptr);
        gReplay.Close();
        Level_Clear();
    }
};

// Walls, arcs, a pillar, a hole, a spring, a magnet and a wind act on the balls, so a small
// difference in playback has many ways to grow into a different hash. The level has three balls,
// which is the count the tests using it hand to LoadStream.
const char kBusyLevel[] = "line -3 2 -1 3\n"
                          "lineex 1 3 3 2 0.3\n"
                          "arc -2 -2 1.5 0 180\n"
                          "arcex 2 -2 1.5 90 200 0.4\n"
                          "circle 0 0.5 0.6\n"
                          "hole -2.5 2.5 0.8\n"
                          "mushroom 2 0 0.5\n"
                          "magnet 3 2.5 1.5\n"
                          "wind -4 -4 0.7853982 4\n"
                          "ball -3.5 4 0.28\n"
                          "ball 0 4 0.25 2\n"
                          "ball 3.5 4 0.3 1 1\n"
                          "finish 0 -3.5 1.2 3\n";

const char kPlan[] = "0 0 0\n1 0 -1\n4 1 -1\n6 -1 -0.5\n9 -1 1\n12 1 1\n15 0.5 -1\n";

// Records a live run of the plan for the given ticks; returns the per-key-frame hashes.
SHeadlessResult RecordRun(const char* level, int ticks, CTiltPlan* plan) {
    LoadLevel(level);
    // The size leaves out the string's closing zero byte.
    plan->Parse(kPlan, sizeof(kPlan) - 1);
    TiltPlan_Activate(plan);
    gReplay.StartRecording();
    SHeadlessResult result = Headless_Run(ticks);
    // The result does not depend on the plan any more, and the playback that follows must take its
    // tilt from the stream alone.
    TiltPlan_Activate(nullptr);
    return result;
}

// A copy, because the tests go on to close gReplay or load it again, and one of them changes a
// byte, while GetStream points into gReplay itself.
std::vector<uint8_t> TakeStream() {
    return std::vector<uint8_t>(gReplay.GetStream(), gReplay.GetStream() + gReplay.GetStreamSize());
}

// Samples fall on ticks 0 and 5 (4 bytes) and the only key frame on tick 0 (12 + 2 x 24 bytes), 64
// bytes in all.
TEST_F(ReplayTest, SevenTicksHoldTwoSamplesAndOneKeyFrame) {
    LoadLevel("ball 0 0 0.3\nball 1 1 0.3\n");
    gReplay.StartRecording();
    StartPlay();
    for (int i = 0; i < 7; ++i)
        Tick();
    gReplay.StopRecording();
    EXPECT_EQ(gReplay.GetStreamSize(), 4u + 12u + 2u * 24u);
    EXPECT_EQ(gReplay.totalTicks, 7);
    EXPECT_EQ(CReplay::StreamSize(7, 2), 64u);
}

TEST_F(ReplayTest, StreamSizes) {
    // 29981 samples of 2 bytes are 59962, and 600 key frames of 12 + 240 bytes are 151200. Both
    // counts round up, since a sample or key frame is written at the start of its interval.
    EXPECT_EQ(CReplay::StreamSize(149905, 10), 211162u); // a 600 s run with 10 balls
    EXPECT_EQ(CReplay::StreamSize(0, 3), 0u);
    EXPECT_EQ(CReplay::StreamSize(1, 0), 14u);
    EXPECT_EQ(CReplay::StreamSize(250, 1), 100u + 36u);
    // One tick past 250 opens a new interval of both kinds: a 51st sample and a second key frame.
    EXPECT_EQ(CReplay::StreamSize(251, 1), 102u + 72u);
    // The buffer holds a full-length run of up to 68 balls.
    EXPECT_LE(CReplay::StreamSize(149905, 68), static_cast<uint64_t>(REPLAY_BUFFER_SIZE));
    // With 68 balls the size is 59962 + 600 x 1644 = 1046362, just under 1048576; with 69 it is
    // 1060762.
    EXPECT_GT(CReplay::StreamSize(149905, 69), static_cast<uint64_t>(REPLAY_BUFFER_SIZE));
}

TEST_F(ReplayTest, TimedOutRunOfTenBallsFills211162Bytes) {
    std::string text = "finish 4 4 0.5 11\n";
    for (int i = 0; i < 10; ++i)
        text += "ball " + std::to_string(-4 + i * 0.8) + " -4 0.3\n";
    LoadLevel(text.c_str());
    gReplay.StartRecording();
    // The limit of 1 << 30 ticks is far out of reach, so the run ends by its own time limit:
    // 149905 ticks of 1/250 s are 599.62 s.
    SHeadlessResult run = Headless_Run(1 << 30);
    EXPECT_EQ(run.outcome, HEADLESS_TIMED_OUT);
    EXPECT_EQ(run.ticks, 149905);
    EXPECT_EQ(gReplay.GetStreamSize(), 211162u);
    EXPECT_EQ(gReplay.truncated, 0);
}

// A sample stores the change of each code since the last sample as one byte. The first one counts
// from 0, so -5 is stored as 251.
TEST_F(ReplayTest, CodeDeltasWrapModulo256) {
    LoadLevel("ball 0 0 0.3\n");
    gReplay.StartRecording();
    StartPlay();
    gTiltCode = STiltCode{127, -5};
    gReplay.RecordTick(); // tick 0: sample and key frame
    for (int i = 1; i < 5; ++i)
        gReplay.RecordTick();
    gTiltCode = STiltCode{-127, 5};
    gReplay.RecordTick(); // tick 5
    const uint8_t* s = gReplay.GetStream();
    EXPECT_EQ(s[0], 127);
    EXPECT_EQ(s[1], 251);
    // The second sample follows the first one (2 bytes) and the one-ball key frame (36 bytes).
    EXPECT_EQ(s[2 + 36], 2); // -127 - 127 = 2 (mod 256)
    EXPECT_EQ(s[3 + 36], 10);
    gReplay.StopRecording();

    std::vector<uint8_t> stream = TakeStream();
    ASSERT_EQ(
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 1, 6, nullptr), 1);
    gReplay.Rewind();
    // Cleared so that the codes checked below can only come from the stream: 127 + 2 = 129 wraps
    // to -127, and 251 + 10 = 261 wraps to 5.
    gTiltCode = STiltCode{0, 0};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(gReplay.PlayTick(), 1);
    EXPECT_EQ(gTiltCode.x, -127);
    EXPECT_EQ(gTiltCode.y, 5);
    // The six recorded ticks are used up; the refused seventh call marks the replay as finished.
    EXPECT_EQ(gReplay.PlayTick(), 0);
    EXPECT_EQ(gReplay.IsFinished(), 1);
}

// The key frame found lies strictly before t: 250 gives 0 and 251 gives 250. Times past the end
// fall back to the last key frame, which is 750 for 1000 ticks because none is written at tick
// 1000 itself, and negative times give 0.
TEST_F(ReplayTest, FindKeyframe) {
    gReplay.totalTicks = 1000;
    struct Case {
        int t, expected;
    } cases[] = {{0, 0}, {1, 0}, {250, 0}, {251, 250}, {999, 750}, {5000, 750}, {-4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(gReplay.FindKeyframe(c.t), c.expected) << c.t;
}

TEST_F(ReplayTest, StoppedRecordingTime) {
    LoadLevel("ball 0 0 0.3\nfinish 3 3 1 5\n");
    gReplay.StartRecording();
    StartPlay();
    for (int i = 0; i < 1000; ++i)
        Tick();
    gReplay.StopRecording();
    // 1000 ticks of 4 ms.
    EXPECT_EQ(gReplay.timeMs, 4000u);
    EXPECT_EQ(gReplay.GetTime(), 4.0f);
    SReplayKey key;
    gReplay.GetKey(&key);
    EXPECT_EQ(key.t, 4000u);
    EXPECT_GT(key.d, 0u);
}

// A recorded run plays back bit for bit: every key frame's state equals the recording's
// (the player's self-check compares them before restoring), and so does every hash.
TEST_F(ReplayTest, RecordThenPlayReproducesEveryKeyFrame) {
    CTiltPlan plan;
    SHeadlessResult live = RecordRun(kBusyLevel, 4000, &plan);
    // Guards against a run that ended early and would leave little to compare.
    ASSERT_GT(live.keyFrames.size(), 10u);
    std::vector<uint8_t> stream = TakeStream();
    int ticks = gReplay.totalTicks;
    ASSERT_EQ(ticks, live.ticks);
    ASSERT_EQ(
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 3, ticks, nullptr),
        1);
    for (int pass = 0; pass < 2; ++pass) { // rewinding and playing again gives the same
        SHeadlessResult played = Headless_Run(1 << 30);
        EXPECT_EQ(played.outcome, HEADLESS_REPLAY_ENDED);
        EXPECT_EQ(played.ticks, ticks);
        EXPECT_EQ(played.keyFrameMismatches, 0);
        EXPECT_EQ(played.keyFramesChecked, static_cast<int>(live.keyFrames.size()));
        ASSERT_EQ(played.keyFrames.size(), live.keyFrames.size());
        for (size_t i = 0; i < live.keyFrames.size(); ++i)
            EXPECT_EQ(played.keyFrames[i].hash, live.keyFrames[i].hash) << i;
    }
}

TEST_F(ReplayTest, SelfCheckReportsAStateThatDiffers) {
    CTiltPlan plan;
    RecordRun(kBusyLevel, 600, &plan);
    std::vector<uint8_t> stream = TakeStream();
    // Change a ball's stored velocity in the second key frame (tick 250).
    size_t secondKeyFrame = 250 / 5 * 2 + (12 + 3 * 24) + 2;
    // Skips the key frame's 12 leading bytes and the 12 bytes of the first ball's position. A
    // single flipped bit must be enough, as the check is for exact equality.
    stream[secondKeyFrame + 12 + 12] ^= 1;
    ASSERT_EQ(
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 3, 600, nullptr),
        1);
    SHeadlessResult played = Headless_Run(1 << 30);
    // At least one, since the altered velocity is restored into the run and can make the key frame
    // at tick 500 differ too.
    EXPECT_GE(played.keyFrameMismatches, 1);
    EXPECT_EQ(gReplay.firstMismatchTick, 250);
}

TEST_F(ReplayTest, SeekLandsOnTheStateOfPlayingThere) {
    CTiltPlan plan;
    RecordRun(kBusyLevel, 3000, &plan);
    std::vector<uint8_t> stream = TakeStream();
    // The targets sit on both sides of the key frame at 250, at both ends of the replay and in the
    // middle of an interval.
    const int targets[] = {0, 1, 249, 250, 251, 1234, 2999};
    for (int target : targets) {
        ASSERT_EQ(gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 3, 3000,
                                     nullptr),
                  1);
        StartPlay();
        for (int i = 0; i < target; ++i)
            Tick();
        uint64_t played = World_StateHash();
        Vec3 tiltTarget = gTiltTarget;
        STiltCode code = gTiltCode;
        float levelTime = gLevelTime;

        Game_SeekReplayToTick(target, 0.0f);
        EXPECT_EQ(gTickCount, target);
        EXPECT_EQ(World_StateHash(), played) << target;
        // Compared by bits, because this z is carried from tick to tick and the smallest
        // difference would stay in the run.
        EXPECT_EQ(worldtest::FloatBits(gTiltTarget.z), worldtest::FloatBits(tiltTarget.z));
        EXPECT_EQ(gTiltCode.x, code.x);
        EXPECT_EQ(gTiltCode.y, code.y);
        EXPECT_EQ(gLevelTime, levelTime);
        EXPECT_EQ(gReplay.keyFrameMismatches, 0);
        // Playing on from the seek stays on the recorded run.
        for (int i = 0; i < 300 && !gLevelOver; ++i)
            Tick();
        EXPECT_EQ(gReplay.keyFrameMismatches, 0) << target;
    }
    // Seeking in seconds clamps to the replay's length.
    gReplay.timeMs = 12000;
    Game_SeekReplay(100.0f);
    EXPECT_EQ(gTickCount, 3000);
}

// A seek to no time at all (NaN, an infinity) is ignored: the replay stays where it was
// and plays on.
TEST_F(ReplayTest, SeekToNoTimeIsIgnored) {
    CTiltPlan plan;
    RecordRun(kBusyLevel, 1000, &plan);
    std::vector<uint8_t> stream = TakeStream();
    ASSERT_EQ(
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 3, 1000, nullptr),
        1);
    gWatchingReplay = 1;
    StartPlay();
    for (int i = 0; i < 300; ++i)
        Tick();
    // NaN compares false with any limit, so clamping alone need not catch it, and converting it or
    // an infinity to a tick number is undefined in C++.
    const float notTimes[] = {NAN, -NAN, INFINITY, -INFINITY};
    for (float seconds : notTimes) {
        const uint64_t before = World_StateHash();
        const int tickBefore = gTickCount;
        Game_SeekReplay(seconds);
        EXPECT_EQ(gTickCount, tickBefore) << seconds;
        EXPECT_EQ(World_StateHash(), before) << seconds;
        // A NaN in the accumulator would stay there through all later additions, and the replay
        // would never tick properly again.
        EXPECT_TRUE(std::isfinite(gTickAccumulator)) << seconds;
        Tick();
        EXPECT_EQ(gTickCount, tickBefore + 1) << seconds << ": the replay plays on";
    }
    EXPECT_EQ(gReplay.keyFrameMismatches, 0);
}

TEST_F(ReplayTest, LoadingChecksTheCountsAgainstTheStream) {
    LoadLevel("ball 0 0 0.3\n");
    // 200 bytes of samples and two key frames of 36 make 272. The refused counts need more: 5000
    // ticks take 2720 bytes and two balls take 320.
    std::vector<uint8_t> stream(CReplay::StreamSize(500, 1), 0);
    struct Case {
        uint32_t size;
        int balls, ticks;
        int accepted;
    } cases[] = {{static_cast<uint32_t>(stream.size()), 1, 500, 1},
                 {static_cast<uint32_t>(stream.size()), 1, 5000, 0}, // inflated tick count
                 {static_cast<uint32_t>(stream.size()), 2, 500, 0},  // more balls than recorded
                 {static_cast<uint32_t>(stream.size()) - 1, 1, 500, 0},
                 {static_cast<uint32_t>(stream.size()), -1, 500, 0},
                 {static_cast<uint32_t>(stream.size()), 1, -500, 0},
                 {0, 0, 0, 1}};
    for (const Case& c : cases) {
        // Closed first, so that IsPlaying reflects this load and not an accepted one before it.
        gReplay.Close();
        EXPECT_EQ(gReplay.LoadStream(stream.data(), c.size, c.balls, c.ticks, nullptr), c.accepted)
            << c.size << " " << c.balls << " " << c.ticks;
        EXPECT_EQ(gReplay.IsPlaying(), c.accepted);
    }
}

// Playback by a level with more balls than the recording stops where the data end
// instead of reading past them.
TEST_F(ReplayTest, PlaybackEndsWhereTheDataEnd) {
    CTiltPlan plan;
    RecordRun("ball 0 0 0.3\nfinish 3 3 1 5\n", 1000, &plan);
    std::vector<uint8_t> stream = TakeStream();
    // Three balls take 84 bytes a key frame where the recording wrote 36. 1000 ticks would need
    // 736 bytes and the stream has 544.
    LoadLevel("ball 0 0 0.3\nball 1 1 0.3\nball 2 2 0.3\nfinish 3 3 1 5\n");
    ASSERT_EQ(
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 1, 1000, nullptr),
        1);
    SHeadlessResult played = Headless_Run(1 << 30);
    EXPECT_EQ(played.outcome, HEADLESS_REPLAY_ENDED);
    EXPECT_LT(played.ticks, 1000);
    EXPECT_LE(gReplay.cursor, gReplay.streamEnd);
}

// Very many balls for a long run pass the 1 MiB buffer (a full 600 s run fits 68):
// recording stops writing cleanly, the stream stays consistent and plays back to where
// it stops. The recorder alone is driven here; the physics plays no part in it.
TEST_F(ReplayTest, RecordingPastTheBufferStopsCleanly) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "ball 0 0 0.01\n";
    LoadLevel(text.c_str());
    gReplay.StartRecording();
    World_Reset();
    const int ticks = 20000;
    // RecordTick goes on returning 1 after the buffer is full, so the run itself is not disturbed.
    for (int i = 0; i < ticks; ++i)
        ASSERT_EQ(gReplay.RecordTick(), 1);
    gReplay.StopRecording();
    ASSERT_EQ(gReplay.truncated, 1);
    // 250 ticks with 1000 balls take 100 + 24012 bytes. 43 such blocks fit in 1 MiB and a 44th key
    // frame does not, so the room runs out at tick 10750. The count must end on a whole sample
    // interval to agree with StreamSize.
    EXPECT_EQ(gReplay.recordedTicks % 5, 0);
    EXPECT_LT(gReplay.recordedTicks, ticks);
    EXPECT_LE(gReplay.GetStreamSize(), static_cast<uint32_t>(REPLAY_BUFFER_SIZE));
    EXPECT_EQ(gReplay.GetStreamSize(), CReplay::StreamSize(gReplay.recordedTicks, 1000));
    EXPECT_EQ(gReplay.totalTicks, gReplay.recordedTicks);
    // The tick count handed on with the stream is the stream's own.
    EXPECT_EQ(gReplay.GetTick(), gReplay.recordedTicks);
    EXPECT_EQ(gReplay.timeMs, static_cast<uint32_t>(ticks) * 4u); // the run's real time

    std::vector<uint8_t> file = ReplayFile_Encode(gReplay);
    int recorded = gReplay.recordedTicks;
    gReplay.Close();
    ASSERT_EQ(ReplayFile_Decode(file.data(), file.size(), &gReplay), 1);
    gReplay.Rewind();
    int played = 0;
    while (gReplay.PlayTick())
        ++played;
    EXPECT_EQ(played, recorded);
    // No bytes may be left over, which would mean that the recorder wrote something its tick count
    // does not cover.
    EXPECT_EQ(gReplay.cursor, gReplay.streamEnd);
    EXPECT_EQ(gReplay.keyFrameMismatches, 0);
}

// R after a run that filled the buffer records the new run from the start of the buffer:
// its stream, its tick count and what a store would save agree, and it loads again.
TEST_F(ReplayTest, RestartAfterAFullBufferRecordsAFreshRun) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "ball 0 0 0.01\n";
    LoadLevel(text.c_str());
    gReplay.StartRecording();
    StartPlay();
    for (int i = 0; i < 20000; ++i)
        gReplay.RecordTick();
    ASSERT_EQ(gReplay.truncated, 1);

    // The restart key alone must begin the new recording; the test does not call StartRecording
    // again.
    gWorldInput.restartPressed = 1;
    Game_HandleKeys();
    EXPECT_EQ(gReplay.truncated, 0);
    EXPECT_EQ(gReplay.recordedTicks, 0);
    const int ticks = 600;
    for (int i = 0; i < ticks; ++i)
        gReplay.RecordTick();
    gReplay.StopRecording();
    EXPECT_EQ(gReplay.totalTicks, ticks);
    EXPECT_EQ(gReplay.GetTick(), ticks);
    EXPECT_EQ(gReplay.timeMs, 2400u);
    ASSERT_EQ(gReplay.GetStreamSize(), CReplay::StreamSize(ticks, 1000));

    std::vector<uint8_t> stream = TakeStream();
    const int balls = gReplay.ballCount;
    // Taken from GetTick and not from totalTicks, as this is the count handed on with the stream,
    // and LoadStream refuses one that is too large for the data.
    const int handedTicks = gReplay.GetTick();
    gReplay.Close();
    EXPECT_EQ(gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), balls,
                                 handedTicks, nullptr),
              1);
}

TEST_F(ReplayTest, ReplayFileRoundTripAndDamage) {
    CTiltPlan plan;
    RecordRun("ball 0 0 0.3\nfinish 3 3 1 5\n", 700, &plan);
    std::vector<uint8_t> file = ReplayFile_Encode(gReplay);
    ASSERT_EQ(file.size(), sizeof(SReplayFileHeader) + CReplay::StreamSize(700, 1));
    gReplay.Close();
    EXPECT_EQ(ReplayFile_Decode(file.data(), file.size(), &gReplay), 1);
    EXPECT_EQ(gReplay.totalTicks, 700);
    EXPECT_EQ(gReplay.ballCount, 1);
    // Steps of 7 bytes put cuts inside the header and inside the stream; the full length is never
    // tried here. A refused file must also leave no replay playing.
    for (size_t cut = 0; cut < file.size(); cut += 7) {
        gReplay.Close();
        EXPECT_EQ(ReplayFile_Decode(file.data(), cut, &gReplay), 0) << cut;
        EXPECT_EQ(gReplay.IsPlaying(), 0);
    }
    std::vector<uint8_t> inflated = file;
    // Whichever byte of 700 this replaces, the count grows, to 767 at the least. That needs 452
    // bytes of stream and the file has 388.
    inflated[12] = 0xFF; // tick count
    EXPECT_EQ(ReplayFile_Decode(inflated.data(), inflated.size(), &gReplay), 0);
}

} // namespace
