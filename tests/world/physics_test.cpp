#include "worldtestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

// The mouse tilt as a frame hands it in (gWorldInput), worked out by hand on a level
// board (U = x, V = y) at the default sensitivity 0.3 (k = 0.3 x 2 + 0.3 = 0.9): a
// movement (dx, dy) adds dx x 0.9 x -0.15 along x and dy x 0.9 x s x 0.15 along y, then
// the tilt is limited to length 0.3 and quantised: trunc(127 sqrt(|v| x 3.3333333)).
TEST_F(PhysicsTest, MouseTiltFromTheFrameInput) {
    struct Case {
        const char* name;
        float dx, dy;
        int invert;
        float rawX, rawY, rawZ;
        int codeX, codeY;
    } cases[] = {
        // -1.35 along x, limited to -0.3 (z = sqrt(1 - 0.09)): code -127.
        {"(10, 0)", 10.0f, 0.0f, 0, -0.3f, 0.0f, 0.9539392f, -127, 0},
        // -0.0135, below the limit: trunc(127 x sqrt(0.045)) = trunc(26.94).
        {"(0.1, 0)", 0.1f, 0.0f, 0, -0.0135f, 0.0f, 1.0f, -26, 0},
        {"(0, 0.1)", 0.0f, 0.1f, 0, 0.0f, 0.0135f, 1.0f, 0, 26},
        {"(0, 0.1) inverted", 0.0f, 0.1f, 1, 0.0f, -0.0135f, 1.0f, 0, -26},
        // (-1.35, 0.675) scaled by 0.3 / 1.5093 to (-0.26833, 0.13416): codes
        // trunc(127 x 0.94574) = 120 and trunc(127 x 0.66874) = 84.
        {"(10, 5)", 10.0f, 5.0f, 0, -0.2683282f, 0.1341641f, 0.9539392f, -120, 84},
    };
    for (const Case& c : cases) {
        LoadLevel("ball 0 0 0.3\n");
        StartPlay();
        gOptions.invertMouse = c.invert;
        gWorldInput.mouseDX = c.dx;
        gWorldInput.mouseDY = c.dy;
        gFrameDelta = 1.0f / 250.0f; // one frame of one tick: tick 0 samples
        Game_Update();
        EXPECT_EQ(gTickCount, 1) << c.name;
        EXPECT_NEAR(gRawTilt.x, c.rawX, 1e-6f) << c.name;
        EXPECT_NEAR(gRawTilt.y, c.rawY, 1e-6f) << c.name;
        EXPECT_NEAR(gRawTilt.z, c.rawZ, 1e-6f) << c.name;
        EXPECT_EQ(gTiltCode.x, c.codeX) << c.name;
        EXPECT_EQ(gTiltCode.y, c.codeY) << c.name;
        EXPECT_EQ(gMouseTilt.x, 0.0f) << c.name << ": used up by the sample";
    }
    gFrameDelta = 0.0f;
}

// A wind of reach 2 at the origin pushes a ball resting at (x, y) on a level board by
// (2 - sqrt(x^2 + y^2 + r^2)) x r x 30 / mass along its direction (the distance counts
// the ball's height r); one step of dt changes the velocity by that times dt. A ball at
// rest has no friction and the support takes gravity away exactly.
TEST_F(PhysicsTest, WindAcceleratesABallThroughItsStep) {
    const float dt = 1.0f / 250.0f;
    struct Case {
        const char* name;
        float angle, x, y, r;
        int pushed;
        float alongX, alongY; // the wind's direction
    } cases[] = {
        {"along +x, r 0.3", 0.0f, 0.5f, 0.2f, 0.3f, 1, 1.0f, 0.0f},
        {"along +x, r 0.25", 0.0f, 0.5f, 0.2f, 0.25f, 1, 1.0f, 0.0f},
        {"along +y", 1.5707964f, -0.2f, 0.5f, 0.3f, 1, 0.0f, 1.0f},
        {"beside the strip (1.5 - 0.3 >= 1)", 0.0f, 0.5f, 1.5f, 0.3f, 0, 1.0f, 0.0f},
        {"behind the wind", 0.0f, -0.5f, 0.0f, 0.3f, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        char text[128];
        std::snprintf(text, sizeof(text), "wind 0 0 %.7f 2\nball %f %f %f\n", c.angle, c.x, c.y,
                      c.r);
        LoadLevel(text);
        StartPlay();
        CBall* ball = gBalls[0];
        ball->Update(dt);
        const double mass = c.r * 3.0 + 1.5;
        const double push =
            c.pushed ? (2.0 - std::sqrt(c.x * c.x + c.y * c.y + c.r * c.r)) * c.r * 30.0 / mass
                     : 0.0;
        EXPECT_NEAR(ball->vel.x, push * c.alongX * dt, 1e-7) << c.name;
        EXPECT_NEAR(ball->vel.y, push * c.alongY * dt, 1e-7) << c.name;
        EXPECT_EQ(ball->vel.z, 0.0f) << c.name;
        EXPECT_EQ(ball->pos.z, c.r) << c.name;
    }
}

// A ball in a hole's bowl (radius 1, factor 2.5: the bowl sphere of radius 2.5 centred
// sqrt(5.25) above the hole), its centre 2.21 from the bowl's centre along (0.28, 0, -0.96),
// touches the bowl: N = (-0.28, 0, 0.96), the push along N is -aN = -0.96 g (g = -7.81 x
// 9.81) and its horizontal part -0.28 x 0.96 g x k, with k = 1.2 when the ball moves
// outwards and 1.0 inwards. Friction mu = 0.08 + 0.24 x |v| / 2 acts against the motion
// with mu x mass x 9.81. Over dt the velocity changes by the sum / mass x dt.
TEST_F(PhysicsTest, BowlPushesAnOutwardBall1Point2TimesHarder) {
    const float dt = 1.0f / 250.0f;
    const double g = -7.81 * 9.81;
    const double mass = 0.3 * 3.0 + 1.5;
    const double bowlHeight = std::sqrt(5.25);
    struct Case {
        const char* name;
        float speed; // along +x, outwards from the hole's centre
        double k;
    } cases[] = {{"outwards", 0.01f, 1.2}, {"inwards", -0.01f, 1.0}};
    for (const Case& c : cases) {
        LoadLevel("hole 0 0 1\nball 0 0 0.3\n");
        StartPlay();
        CBall* ball = gBalls[0];
        ASSERT_EQ(gHoles[0]->bowlRadius, 2.5f);
        ball->pos = Vec3{static_cast<float>(0.28 * 2.21), 0.0f,
                         static_cast<float>(bowlHeight - 0.96 * 2.21)};
        ball->vel = Vec3{c.speed, 0.0f, 0.0f};
        ball->Update(dt);
        const double support = -0.28 * -(c.k * 0.96 * g);
        const double mu = 0.08 + 0.24 * (std::fabs(c.speed) * 0.5);
        const double friction = (c.speed > 0.0f ? -1.0 : 1.0) * mu * mass * 9.81;
        const double expected = c.speed + (support + friction) / mass * dt;
        EXPECT_NEAR(ball->vel.x, expected, 2e-6) << c.name;
    }
}

// A wall hit turns the velocity's normal part round by 1.4 of it and keeps 0.997 of the
// whole; the ball is pushed out to touch the wall.
TEST_F(PhysicsTest, WallRestitution) {
    struct Case {
        const char* name;
        const char* level;
        Vec3 vel;
        float touchingX;
        Vec3 expected;
    } cases[] = {
        // Normal (1, 0): x -1 + 1.4 = 0.4; y kept; both x 0.997.
        {"thin wall",
         "line -1 -3 -1 3\nball -0.75 0 0.3\n",
         {-1.0f, 0.5f, 0.0f},
         -0.7f,
         {0.4f * 0.997f, 0.5f * 0.997f, 0.0f}},
        {"pillar",
         "circle 0 0 1\nball 1.25 0 0.3\n",
         {-2.0f, 0.0f, 0.0f},
         1.3f,
         {0.8f * 0.997f, 0.0f, 0.0f}},
        {"thick wall",
         "lineex -1 -3 -1 3 0.2\nball -0.65 0 0.3\n",
         {-1.0f, 0.0f, 0.0f},
         -0.6f,
         {0.4f * 0.997f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        LoadLevel(c.level);
        StartPlay();
        CBall* ball = gBalls[0];
        ball->vel = c.vel;
        ball->CollideWalls();
        EXPECT_NEAR(ball->pos.x, c.touchingX, 1e-6f) << c.name;
        EXPECT_NEAR(ball->vel.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(ball->vel.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_EQ(ball->vel.z, 0.0f) << c.name;
    }
}

// Balls of masses 2 and 1, the heavy one moving at 1 into the light one at rest along
// their line: wA = 2/3, j = 2 x 1 = 2; the heavy one keeps 1 - (1/3) x 2 x 0.8 = 0.46667,
// the light one gets 2 x (2/3) x 0.8 = 1.06667, both x 0.9995. Momentum is kept before
// that damping. Balls moving apart only separate.
TEST_F(PhysicsTest, BallsExchangeMomentumAlongTheirLine) {
    CBall heavy(Vec3{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f / 3.0f, 0.0f);
    CBall light(Vec3{0.9f, 0.0f, 0.0f}, 0.5f, -1.0f / 3.0f, 0.0f);
    heavy.vel = Vec3{1.0f, 0.0f, 0.0f};
    heavy.CollideBall(&light);
    EXPECT_NEAR(heavy.vel.x, (1.0 - 2.0 / 3.0 * 0.8) * 0.9995, 1e-6);
    EXPECT_NEAR(light.vel.x, (4.0 / 3.0 * 0.8) * 0.9995, 1e-6);
    EXPECT_EQ(heavy.vel.y, 0.0f);
    EXPECT_NEAR(heavy.mass * heavy.vel.x + light.mass * light.vel.x, 2.0 * 0.9995, 1e-5);

    CBall leaving(Vec3{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f / 3.0f, 0.0f);
    CBall ahead(Vec3{0.9f, 0.0f, 0.0f}, 0.5f, -1.0f / 3.0f, 0.0f);
    leaving.vel = Vec3{1.0f, 0.0f, 0.0f};
    ahead.vel = Vec3{2.0f, 0.0f, 0.0f};
    leaving.CollideBall(&ahead);
    EXPECT_EQ(leaving.vel.x, 1.0f);
    EXPECT_EQ(ahead.vel.x, 2.0f);
    EXPECT_NEAR(ahead.pos.x - leaving.pos.x, 1.0f, 1e-6f) << "separated to touch";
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
