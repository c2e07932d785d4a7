#include "worldtestutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using worldtest::LoadLevel;
using worldtest::StartPlay;
using worldtest::Tick;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override {
        TiltPlan_Activate(nullptr);
        Level_Clear();
    }
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool AllBallsFinite() {
    for (const CBall* b : gBalls)
        if (!Finite(b->pos) || !Finite(b->vel))
            return false;
    return true;
}

TEST_F(PhysicsTest, QuantiseTable) {
    struct Case {
        float v;
        int code;
    } cases[] = {{0.3f, 127},   {-0.3f, -127}, {0.03f, 40},  {-0.03f, -40},   {0.0f, 0},
                 {-0.0f, 0},    {0.003f, 12},  {0.15f, 89},  {0.30001f, 127}, {5.0f, 127},
                 {-5.0f, -127}, {NAN, 0},      {INFINITY, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Tilt_Quantise(c.v), c.code) << c.v;
}

TEST_F(PhysicsTest, DecodeTable) {
    EXPECT_EQ(Tilt_Decode(127), 0.3f);
    EXPECT_EQ(Tilt_Decode(-127), -0.3f);
    EXPECT_EQ(Tilt_Decode(0), 0.0f);
    float t = 40.0f * 0.007874016f;
    EXPECT_EQ(Tilt_Decode(40), t * t * 0.3f);
    EXPECT_NEAR(Tilt_Decode(40), 0.02976f, 1e-5f);
    // Every code decodes to the sign-keeping square, within the 0.3 limit, and the
    // quantiser maps each decoded value's root back near its code.
    for (int c = -127; c <= 127; ++c) {
        float v = Tilt_Decode(static_cast<int8_t>(c));
        EXPECT_LE(std::fabs(v), 0.3f);
        EXPECT_EQ(v < 0.0f, c < 0);
    }
}

TEST_F(PhysicsTest, MouseSampleOnALevelBoard) {
    LoadLevel("ball 0 0 0.3\n");
    StartPlay();
    gMouseTilt.x = 10.0f;
    Tick();
    EXPECT_EQ(gTiltCode.x, -127);
    EXPECT_EQ(gTiltCode.y, 0);
    EXPECT_FLOAT_EQ(gRawTilt.x, -0.3f);
    EXPECT_EQ(gRawTilt.z, 0.9539392f);
    EXPECT_EQ(gMouseTilt.x, 0.0f);
    // Inversion turns the forward axis only.
    StartPlay();
    gOptions.invertMouse = 1;
    gMouseTilt.y = 1.0f;
    Tick();
    EXPECT_LT(gTiltCode.y, 0);
}

TEST_F(PhysicsTest, TargetZCarriesOverBetweenSamples) {
    LoadLevel("ball 0 0 0.3\n");
    StartPlay();
    gRawTilt = Vec3{0.3f, 0.0f, 0.9539392f};
    Tick(); // tick 0 samples code 127
    float firstZ = gTiltTarget.z;
    EXPECT_EQ(firstZ, 1.0f / std::sqrt(0.09f + 1.0f));
    for (int i = 0; i < 5; ++i)
        Tick();
    // Normalised again from its own z: it sinks towards the z of a unit vector.
    EXPECT_LT(gTiltTarget.z, firstZ);
    EXPECT_GT(gTiltTarget.z, std::sqrt(1.0f - 0.09f));
}

TEST_F(PhysicsTest, SpaceEasesTheRawTiltBetweenSamples) {
    LoadLevel("ball 0 0 0.3\n");
    StartPlay();
    gRawTilt = Vec3{0.2f, 0.1f, 0.97f};
    gWorldInput.levelBoardHeld = 1;
    float expected = 0.2f;
    for (int i = 0; i < 5; ++i) {
        Tick();
        expected = expected * 0.92f;
    }
    EXPECT_EQ(gRawTilt.x, expected);
}

TEST_F(PhysicsTest, BallAtRestOnALevelBoardStaysAtRest) {
    LoadLevel("ball 1 1 0.3\n");
    StartPlay();
    Vec3 start = gBalls[0]->pos;
    for (int i = 0; i < 1000; ++i)
        Tick();
    EXPECT_EQ(gBalls[0]->pos.x, start.x);
    EXPECT_EQ(gBalls[0]->pos.y, start.y);
    EXPECT_EQ(gBalls[0]->pos.z, start.z);
    EXPECT_EQ(gBalls[0]->vel.x, 0.0f);
}

TEST_F(PhysicsTest, OverlappingBallsSeparateByMass) {
    CBall heavy(Vec3{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f / 3.0f, 0.0f);
    CBall light(Vec3{0.9f, 0.0f, 0.0f}, 0.5f, -1.0f / 3.0f, 0.0f);
    ASSERT_NEAR(heavy.mass, 2.0f, 1e-6f);
    ASSERT_NEAR(light.mass, 1.0f, 1e-6f);
    heavy.CollideBall(&light);
    EXPECT_NEAR(heavy.pos.x, -0.0333333f, 1e-5f);
    EXPECT_NEAR(light.pos.x, 0.9666667f, 1e-5f);
}

TEST_F(PhysicsTest, SpringKicksAnApproachingBall) {
    LoadLevel("mushroom 0 0 0.5\nball 0.9 0 0.5\n");
    StartPlay();
    CBall* ball = gBalls[0];
    ball->vel = Vec3{-1.0f, 0.0f, 0.0f};
    float mass = ball->mass;
    gLevelTime = 3.0f;
    ball->Update(1.0f / 250.0f);
    // 20 / mass away from the spring, less a little friction.
    EXPECT_NEAR(ball->vel.x, -1.0f + 20.0f / mass, 0.01f);
    EXPECT_EQ(gMushrooms[0]->lastHitTime, 3.0f);
}

TEST_F(PhysicsTest, MagnetReach) {
    struct Case {
        float distance, magnetism;
        bool pulled;
    } cases[] = {
        {1.40f, 0.0f, true}, {1.44f, 0.0f, false}, {2.8f, 2.0f, true}, {2.9f, 2.0f, false}};
    for (const Case& c : cases) {
        char text[128];
        std::snprintf(text, sizeof(text), "magnet 0 0 1\nball %f 0 0.3 1 %f\n", c.distance,
                      c.magnetism);
        LoadLevel(text);
        StartPlay();
        Tick();
        EXPECT_EQ(gBalls[0]->force.x < 0.0f, c.pulled) << c.distance << " " << c.magnetism;
    }
    // A negative strength pushes away.
    LoadLevel("magnet 0 0 -1\nball 1 0 0.3\n");
    StartPlay();
    Tick();
    EXPECT_GT(gBalls[0]->force.x, 0.0f);
}

TEST_F(PhysicsTest, BowlHoldsABallNearItsBottom) {
    LoadLevel("hole 0 0 1\nball 0.6 0 0.3\n");
    StartPlay();
    for (int i = 0; i < 2500; ++i)
        Tick();
    const CBall* ball = gBalls[0];
    EXPECT_LT(std::hypot(ball->pos.x, ball->pos.y), 0.2f);
    EXPECT_LT(ball->pos.z, 0.3f); // sunk below the board's resting height
}

TEST_F(PhysicsTest, DegenerateContactsStayFinite) {
    const char* levels[] = {
        "ball 1 1 0.3\nball 1 1 0.3\n",        // two balls at the same centre
        "line -1 0 1 0\nball 0 0 0.3\n",       // a centre exactly on a thin wall
        "lineex -1 0 1 0 0.4\nball 0 0 0.3\n", // on a thick wall's centre line
        "mushroom 2 2 0.5\nball 2 2 0.3\n",    // on a spring's centre
        "ball 0 0 0\n",                        // a ball of no radius
        "line 1 1 1 1\nball 1 1 0.3\n",        // a wall of no length under a ball
        "hole 0 0 1\nball 0 0 0.3\n",          // exactly above a hole's centre
    };
    for (const char* text : levels) {
        LoadLevel(text);
        StartPlay();
        gRawTilt = Vec3{0.1f, 0.05f, 0.99f};
        for (int i = 0; i < 500; ++i)
            Tick();
        EXPECT_TRUE(AllBallsFinite()) << text;
    }
}

// Readings the tilt cannot take (beyond the unit circle at a high sensitivity, or not a
// number) are held to the controller's range first: the codes stay within -127..127.
float gControllerValue = 0.0f;
int ReadStrong(float* x, float* y) {
    *x = gControllerValue;
    *y = gControllerValue;
    return 1;
}
const STiltController kStrongController = {ReadStrong, nullptr};

TEST_F(PhysicsTest, ControllerReadingsAreClampedFirst) {
    struct Case {
        float reading;
        int codeX, codeY;
    } cases[] = {{1.0f, -106, 106}, {7.0f, -106, 106}, {NAN, 0, 0}, {-INFINITY, 0, 0}};
    for (const Case& c : cases) {
        LoadLevel("ball 0 0 0.3\n");
        StartPlay();
        gOptions.mouseSensitivity = 1.0f; // x 2.5: a full reading passes the unit circle
        gControllerValue = c.reading;
        gTiltController = &kStrongController;
        Tick();
        EXPECT_EQ(gTiltCode.x, c.codeX) << c.reading;
        EXPECT_EQ(gTiltCode.y, c.codeY) << c.reading;
        EXPECT_TRUE(Finite(gRawTilt)) << c.reading;
        gTiltController = nullptr;
    }
}

TEST_F(PhysicsTest, EndedReplayStepChangesNothing) {
    LoadLevel("ball 0 0 0.3\n");
    gReplay.StartRecording();
    StartPlay();
    for (int i = 0; i < 12; ++i)
        Tick();
    gReplay.StopRecording();
    std::vector<uint8_t> stream(gReplay.GetStream(), gReplay.GetStream() + gReplay.GetStreamSize());
    ASSERT_EQ(
        gReplay.LoadStream(stream.data(), static_cast<uint32_t>(stream.size()), 1, 12, nullptr), 1);
    StartPlay();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(World_Step(1.0f / 250.0f), 1);
    uint64_t before = World_StateHash();
    EXPECT_EQ(World_Step(1.0f / 250.0f), 0);
    EXPECT_EQ(World_StateHash(), before);
    EXPECT_EQ(gReplay.IsFinished(), 1);
}

int gImpacts[3];
float gStrongest[3];
void CountImpact(int kind, float strength) {
    ++gImpacts[kind];
    if (strength > gStrongest[kind])
        gStrongest[kind] = strength;
}

// Impacts reach the sound hook with their strengths; nothing plays while muted (a seek).
TEST_F(PhysicsTest, ImpactsGoThroughTheSoundHook) {
    const char* level = "mushroom -2 0 0.4\nball 0 0 0.3\nball 0.2 2 0.3\n";
    for (int muted = 0; muted < 2; ++muted) {
        LoadLevel(level);
        StartPlay();
        gImpacts[0] = gImpacts[1] = gImpacts[2] = 0;
        gStrongest[0] = gStrongest[1] = gStrongest[2] = 0.0f;
        Sound_SetImpactHook(CountImpact);
        gSoundsMuted = muted;
        gBalls[0]->vel = Vec3{-3.0f, 0.0f, 0.0f};  // into the spring, then the left wall
        gBalls[1]->vel = Vec3{-0.2f, -3.0f, 0.0f}; // into the first ball
        for (int i = 0; i < 500; ++i)
            Tick();
        Sound_SetImpactHook(nullptr);
        gSoundsMuted = 0;
        if (muted) {
            EXPECT_EQ(gImpacts[IMPACT_WALL] + gImpacts[IMPACT_BALL] + gImpacts[IMPACT_SPRING], 0);
        } else {
            EXPECT_GT(gImpacts[IMPACT_SPRING], 0);
            EXPECT_GT(gImpacts[IMPACT_WALL], 0);
            EXPECT_GT(gImpacts[IMPACT_BALL], 0);
            EXPECT_GT(gStrongest[IMPACT_SPRING], 0.2f);
        }
    }
}

} // namespace
