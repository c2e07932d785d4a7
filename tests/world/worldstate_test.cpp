// The simulation's state taken back: a run saved at one frame, run on, restored and run
// on again reaches the same state bit for bit. The state is compared through the raw
// bytes of every global of the physics and the game flow, of gReplay and its stream, of
// the random generator and of every level object (walls included), not through the saved
// value itself: a field that World_SaveState missed shows as a difference here.
#include "worldtestutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using worldtest::LoadLevel;

// Every object kind; the plan rolls the first ball into the spring at (3, 3) and the
// others across the magnets, the wind, the hole and the walls into the second spring.
const char kEveryKind[] = "line -3 2 -1 3\n"
                          "lineex -4.4 -2 -4.4 2 0.3\n"
                          "arc -4.2 -4.2 1 0 90\n"
                          "arcex 4.1 -4.1 1 90 90 0.3\n"
                          "circle 4.3 4.3 0.5\n"
                          "hole -2.5 2.5 0.8\n"
                          "mushroom 3 3 0.5 1\n"
                          "mushroom -3 -1 0.4 2\n"
                          "magnet 3 -2.5 1.5\n"
                          "magnet -1 -3.5 -1\n"
                          "wind -4 -4 0.7853982 4\n"
                          "ball 2.2 2.2 0.28\n"
                          "ball -4 4 0.28\n"
                          "ball 0 3 0.3 1.5 -1\n"
                          "ball 0 -2 0.3\n"
                          "finish 0 -3.5 1.2 2\n"
                          "finish 3.5 -3.5 1 1\n";

const char kPlan[] = "0 1 -1\n"
                     "2.5 -1 0.5\n"
                     "4 1 -1\n";

// A frame that is no whole number of ticks, so the accumulator carries a remainder.
const float kFrame = 0.017f;

// What the player does, by frame: camera (C), drop shortcut (O, draws random numbers),
// the board eased back (space); and two balls put into the states no level object sets.
const int kNextCameraFrame = 140;
const int kDropFrame = 170;
const int kHoldFirst = 180, kHoldLast = 200;
const int kCaptureFrame = 125;
const int kLoseFrame = 130;

void RunFrames(int from, int to) {
    for (int frame = from; frame < to; ++frame) {
        gWorldInput = SWorldInput{};
        gWorldInput.nextCameraPressed = frame == kNextCameraFrame;
        gWorldInput.dropBallPressed = frame == kDropFrame;
        gWorldInput.levelBoardHeld = frame >= kHoldFirst && frame <= kHoldLast;
        gWorldInput.mouseDX = 3.0f;
        if (frame == kCaptureFrame) {
            gBalls[1]->state = BALL_CAPTURED;
            gBalls[1]->stateTime = gLevelTime;
        }
        if (frame == kLoseFrame) {
            gBalls[2]->state = BALL_LOST;
            gBalls[2]->stateTime = gLevelTime;
        }
        gFrameDelta = kFrame;
        Game_Update();
    }
}

struct SField {
    std::string name;
    std::vector<uint8_t> bytes;
};
typedef std::vector<SField> FieldList;

void AddBytes(FieldList* fields, const std::string& name, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    fields->push_back(SField{name, std::vector<uint8_t>(bytes, bytes + size)});
}

template <typename T>
void Add(FieldList* fields, const std::string& name, const T& value) {
    AddBytes(fields, name, &value, sizeof(value));
}

size_t ObjectSize(CLevelObject* object) {
    switch (object->GetType()) {
    case OBJ_LINE:
        return sizeof(CLine);
    case OBJ_LINEEX:
        return sizeof(CLineEx);
    case OBJ_ARC:
        return sizeof(CArc);
    case OBJ_ARCEX:
        return sizeof(CArcEx);
    case OBJ_CIRCLE:
        return sizeof(CCircle);
    case OBJ_FINISH:
        return sizeof(CFinish);
    case OBJ_BALL:
        return sizeof(CBall);
    case OBJ_MUSHROOM:
        return sizeof(CMushroom);
    case OBJ_MAGNET:
        return sizeof(CMagnet);
    case OBJ_HOLE:
        return sizeof(CHole);
    default:
        return sizeof(CWind);
    }
}

template <typename T>
void AddObjects(FieldList* fields, const char* list, const CPtrArray<T>& objects) {
    for (uint32_t i = 0; i < objects.count; ++i)
        AddBytes(fields, std::string(list) + " " + std::to_string(i), objects[i],
                 ObjectSize(objects[i]));
}

FieldList EveryField() {
    FieldList fields;
    Add(&fields, "gRawTilt", gRawTilt);
    Add(&fields, "gMouseTilt", gMouseTilt);
    Add(&fields, "gTiltCode", gTiltCode);
    Add(&fields, "gTiltTarget", gTiltTarget);
    Add(&fields, "gBoardTilt", gBoardTilt);
    Add(&fields, "gGravity", gGravity);
    Add(&fields, "gLastControllerRead", gLastControllerRead);
    Add(&fields, "gBoardMatrix", gBoardMatrix);
    Add(&fields, "gTickCount", gTickCount);
    Add(&fields, "gLevelTime", gLevelTime);
    Add(&fields, "gTickAccumulator", gTickAccumulator);
    Add(&fields, "gCountdown", gCountdown);
    Add(&fields, "gLevelOver", gLevelOver);
    Add(&fields, "gTimedOut", gTimedOut);
    Add(&fields, "gFinalTime", gFinalTime);
    Add(&fields, "gLastNotFullTime", gLastNotFullTime);
    Add(&fields, "gCameraMode", gCameraMode);
    Add(&fields, "gTimeTick", gTimeTick);
    Add(&fields, "gCameraEye", gCameraEye);
    Add(&fields, "gCameraTarget", gCameraTarget);
    Add(&fields, "gCameraUp", gCameraUp);
    Add(&fields, "gBoardLightDir", gBoardLightDir);
    Add(&fields, "gShadowOffset", gShadowOffset);
    AddBytes(&fields, "gReplay", &gReplay, sizeof(gReplay));
    AddBytes(&fields, "replay stream", gReplay.GetStream(), gReplay.GetStreamSize());
    SRandomState random;
    Rand_SaveState(&random);
    Add(&fields, "random", random);
    AddObjects(&fields, "wall", gWalls);
    AddObjects(&fields, "ball", gBalls);
    AddObjects(&fields, "finish", gFinishes);
    AddObjects(&fields, "hole", gHoles);
    AddObjects(&fields, "spring", gMushrooms);
    AddObjects(&fields, "magnet", gMagnets);
    AddObjects(&fields, "wind", gWinds);
    return fields;
}

// The names of the fields that differ (the lists are built alike, so they pair up).
std::vector<std::string> Differences(const FieldList& a, const FieldList& b) {
    std::vector<std::string> names;
    if (a.size() != b.size())
        return {"the number of fields"};
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bytes != b[i].bytes)
            names.push_back(a[i].name);
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& item : names)
        if (item == name)
            return true;
    return false;
}

class WorldStateTest : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }

    // The level loaded, the plan active, the generator seeded, nothing run yet.
    void Begin() {
        worldtest::ResetGlobals();
        ASSERT_GT(plan_.Parse(kPlan, sizeof(kPlan) - 1), 0);
        TiltPlan_Activate(&plan_);
        Rand_Seed(2024u);
        LoadLevel(kEveryKind);
    }
    void End() {
        TiltPlan_Activate(nullptr);
        gReplay.Close();
        Level_Clear();
    }

    // A live run of the plan, recorded, stopped after `frames` frames: a replay to play.
    void RecordReplay(int frames) {
        gReplay.StartRecording();
        World_Reset();
        RunFrames(0, frames);
        gReplay.StopRecording();
        std::vector<uint8_t> stream(gReplay.GetStream(),
                                    gReplay.GetStream() + gReplay.GetStreamSize());
        SReplayKey key = {1, 2, 3, 4, gReplay.timeMs};
        ASSERT_EQ(gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()),
                                     gReplay.ballCount, gReplay.totalTicks, &key),
                  1);
    }

    CTiltPlan plan_;
};

TEST_F(WorldStateTest, RestoredRunReachesTheSameStateAgain) {
    struct Case {
        const char* name;
        bool playback; // a replay of the live run, else the live run recording
        int saveFrame, endFrame;
    };
    const Case cases[] = {
        // Saved before the first tick: the countdown, the camera's fly-in.
        {"live, saved during the countdown", false, 40, 260},
        // Across the camera key, the drop, the held space, the two ball states, spring
        // hits and finish counts; the recording's cursor moves on.
        {"live, saved in play", false, 120, 320},
        // The replay's cursor and its key-frame check (the drop moves a ball the next key
        // frame then disagrees with).
        {"replay, saved in play", true, 120, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin();
        if (c.playback)
            RecordReplay(400);
        else
            gReplay.StartRecording();
        World_Reset();

        RunFrames(0, c.saveFrame);
        SWorldState saved;
        World_SaveState(&saved);
        const FieldList atSave = EveryField();
        RunFrames(c.saveFrame, c.endFrame);
        const FieldList atEnd = EveryField();

        const std::vector<std::string> changed = Differences(atSave, atEnd);
        for (const char* name : {"gTickCount", "gBoardTilt", "gReplay", "random", "ball 0",
                                 "ball 1", "ball 2", "finish 0", "spring 0"})
            EXPECT_TRUE(Contains(changed, name)) << name << " never changed: the run tests nothing";

        ASSERT_EQ(World_RestoreState(saved), 1);
        const std::vector<std::string> notBack = Differences(atSave, EveryField());
        EXPECT_TRUE(notBack.empty()) << "not restored: " << ::testing::PrintToString(notBack);

        RunFrames(c.saveFrame, c.endFrame);
        const std::vector<std::string> differ = Differences(atEnd, EveryField());
        EXPECT_TRUE(differ.empty())
            << "differ after the second run: " << ::testing::PrintToString(differ);
        End();
    }
}

TEST_F(WorldStateTest, StateOfAnotherLevelIsRefused) {
    gReplay.StartRecording();
    World_Reset();
    RunFrames(0, 120);
    SWorldState saved;
    World_SaveState(&saved);

    struct Case {
        const char* name;
        const char* extra; // a line that changes one object count
    };
    const Case cases[] = {
        {"one ball more", "ball 1 1 0.3\n"},
        {"one finish more", "finish 1 1 1 1\n"},
        {"one spring more", "mushroom 1 1 0.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel((std::string(kEveryKind) + c.extra).c_str());
        World_Reset();
        RunFrames(0, 30);
        const FieldList before = EveryField();
        EXPECT_EQ(World_RestoreState(saved), 0);
        EXPECT_TRUE(Differences(before, EveryField()).empty());
    }

    // A ball's finish that the level does not have, and a cursor beyond the buffer.
    LoadLevel(kEveryKind);
    SWorldState badFinish = saved;
    badFinish.balls[0].finishIndex = 2;
    EXPECT_EQ(World_RestoreState(badFinish), 0);
    SWorldState badCursor = saved;
    badCursor.replay.cursorOffset = REPLAY_BUFFER_SIZE + 1;
    EXPECT_EQ(World_RestoreState(badCursor), 0);
    EXPECT_EQ(World_RestoreState(saved), 1);
}

} // namespace
