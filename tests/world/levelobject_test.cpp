#include "worldtestutil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

Vec3 P(float x, float y, float z = 0.0f) {
    return Vec3{x, y, z};
}

TEST(LevelObjectTest, DerivedValuesOfTheConstructors) {
    worldtest::ResetGlobals();
    CBall ball(P(1, 2, 9), 0.25f, 1.0f, 0.0f);
    EXPECT_EQ(ball.start.z, 0.25f);
    EXPECT_EQ(ball.pos.z, 0.25f);
    EXPECT_EQ(ball.mass, 2.25f);
    CBall ball2(P(0, 0), 0.28f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(ball2.mass, 2.34f);
    EXPECT_EQ(ball2.mass, 0.28f * 1.0f * 3.0f + 1.5f);

    EXPECT_EQ(CMagnet(P(0, 0), 0.0f).strength, 1.0f);
    EXPECT_EQ(CWind(P(0, 0), 0.0f, 0.0f).reach, 1.0f);
    EXPECT_EQ(CHole(P(0, 0), 1.0f, 1.0f).bowlFactor, 2.0f);
    EXPECT_EQ(CHole(P(0, 0), 1.0f, 12.0f).bowlFactor, 10.0f);
    CHole hole(P(1, -1), 1.0f, 2.5f);
    EXPECT_EQ(hole.bowlRadius, 2.5f);
    EXPECT_EQ(hole.bowlCenter.x, 1.0f);
    EXPECT_EQ(hole.bowlCenter.z, std::sqrt(5.25f));
    CArc arc(P(0, 0), 2.0f, 0.5f, 1.0f);
    EXPECT_EQ(arc.endAngle, 1.5f);
    CFinish finish(P(0, 0), 1.0f, 3);
    EXPECT_EQ(finish.ballsIn, 0);
    EXPECT_EQ(finish.finishKind, 0);
    EXPECT_EQ(finish.open, 1);

    // Handle labels are cut to 15 characters.
    CHandle handle{};
    handle.SetName("a-very-long-handle-name");
    EXPECT_STREQ(handle.name, "a-very-long-han");
    // The outline colour keeps its two top bits cleared.
    ball.DrawOutline(0xFFFFFFFFu, 0.6f);
    EXPECT_EQ(ball.colour, 0x3FFFFFFFu);
}

TEST(LevelObjectTest, LineClosestPointIgnoresHeight) {
    CLine line(P(0, 0), P(4, 0));
    Vec3 q;
    EXPECT_EQ(line.ClosestPoint(P(-2, 0, 0.3f), 0.3f, &q), 2.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.3f);
    EXPECT_EQ(line.ClosestPoint(P(7, 4, 5.0f), 0.3f, &q), 5.0f);
    EXPECT_EQ(q.x, 4.0f);
    EXPECT_EQ(line.ClosestPoint(P(1, -1.5f), 0.3f, &q), 1.5f);
    EXPECT_EQ(q.x, 1.0f);
    // A wall of no length has its one point.
    CLine dot(P(1, 1), P(1, 1));
    EXPECT_EQ(dot.ClosestPoint(P(4, 5), 0.3f, &q), 5.0f);
    EXPECT_EQ(line.DistanceTo(P(2, 3)), 3.0f);
}

TEST(LevelObjectTest, ThickWallIsACapsule) {
    CLineEx wall(P(0, 0), P(4, 0), 1.0f);
    Vec3 q;
    EXPECT_EQ(wall.ClosestPoint(P(2, 3), 0.3f, &q), 2.5f);
    EXPECT_EQ(q.y, 0.5f);
    EXPECT_FLOAT_EQ(wall.ClosestPoint(P(7, 4), 0.3f, &q), 4.5f);
    // On the centre line there is no direction: the centre point stands.
    EXPECT_EQ(wall.ClosestPoint(P(2, 0), 0.3f, &q), 0.0f);
}

// An arc from 0 over pi/2; points within the ball radius of its circle are clamped onto
// the arc's range.
TEST(LevelObjectTest, ArcAngleClamping) {
    CArc arc(P(0, 0), 2.0f, 0.0f, 1.5707964f);
    struct Case {
        float angle, expected;
    } cases[] = {
        {-0.1f, 0.0f}, {1.7f, 1.5707964f}, {1.0f, 1.0f}, {3.1415f, 1.5707964f}, {-1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(arc.ClampAngle(c.angle), c.expected) << c.angle;

    Vec3 q;
    float d = arc.ClosestPoint(P(2.1f * std::cos(-0.1f), 2.1f * std::sin(-0.1f)), 0.3f, &q);
    EXPECT_NEAR(q.x, 2.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_GT(d, 0.1f);
    // Farther than the ball radius from the circle: the point at the ball's own angle.
    arc.ClosestPoint(P(0.0f, -0.5f), 0.3f, &q);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, -2.0f, 1e-6f);
}

TEST(LevelObjectTest, ThickArcEdges) {
    CArcEx arc(P(0, 0), 2.0f, 0.0f, 3.1415927f, 0.4f);
    Vec3 q;
    // Far inside: the inner edge at the ball's own angle.
    float d = arc.ClosestPoint(P(0.0f, -0.5f), 0.3f, &q);
    EXPECT_NEAR(q.y, -1.8f, 1e-6f);
    EXPECT_NEAR(d, 1.3f, 1e-6f);
    // Far outside (the test takes the full width): the outer edge.
    arc.ClosestPoint(P(0.0f, -3.0f), 0.3f, &q);
    EXPECT_NEAR(q.y, -2.2f, 1e-6f);
    // Near the band: the centre line point moved towards the ball by half the width.
    d = arc.ClosestPoint(P(0.0f, 2.4f), 0.3f, &q);
    EXPECT_NEAR(q.y, 2.2f, 1e-6f);
    EXPECT_NEAR(d, 0.2f, 1e-6f);
}

TEST(LevelObjectTest, PillarAndPickingDistances) {
    CCircle pillar(P(1, 1), 0.5f);
    Vec3 q;
    EXPECT_EQ(pillar.ClosestPoint(P(4, 1), 0.3f, &q), 2.5f);
    EXPECT_EQ(CFinish(P(0, 0), 1.0f, 1).DistanceTo(P(3, 0)), 2.0f);
    EXPECT_EQ(CMushroom(P(0, 0), 1.0f, 1.0f).DistanceTo(P(0, 0.5f)), 0.5f);
    EXPECT_EQ(CMagnet(P(0, 0), -2.0f).DistanceTo(P(0, 3)), 1.0f);
    EXPECT_EQ(CHole(P(0, 0), 1.0f, 2.5f).DistanceTo(P(0, 0)), 1.0f);
    // A wind is picked by its centre line, from the centre to the reach.
    EXPECT_EQ(CWind(P(0, 0), 0.0f, 2.0f).DistanceTo(P(1, 0.5f)), 0.5f);
    EXPECT_EQ(CWind(P(0, 0), 0.0f, 2.0f).DistanceTo(P(3, 0)), 1.0f);
    CBall ball(P(1, 0), 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(ball.DistanceTo(P(3, 0)), 1.5f);
}

TEST(LevelObjectTest, WindStrip) {
    CWind wind(P(0, 0), 0.0f, 2.0f);
    Vec3 push;
    float r = 0.3f;
    ASSERT_EQ(wind.Push(P(0.5f, 0.2f, r), &push, r), 1);
    // The distance includes the ball's height r.
    EXPECT_FLOAT_EQ(push.x, 2.0f - std::sqrt(0.29f + r * r));
    EXPECT_EQ(push.y, 0.0f);
    EXPECT_EQ(wind.Push(P(0.5f, 1.5f, r), &push, r), 0);  // 1.5 - 0.3 >= 1.0
    EXPECT_EQ(wind.Push(P(-0.1f, 0.0f, r), &push, r), 0); // behind the wind
    EXPECT_EQ(wind.Push(P(2.0f, 0.0f, r), &push, r), 0);  // at its reach
}

// The points of pillars and arcs against a reference at the floating-point unit's
// extended precision (long double here): the angle is taken to a float, the cosine and
// sine times the radius are rounded to a float once, then the centre is added. Rounding
// the cosine first and the product again is one unit in the last place off for about one
// point in four, and replays of levels with arcs part there.
float ReferenceAngle(const Vec3& p, const Vec3& center) {
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    return static_cast<float>(std::atan2((long double)dy, (long double)dx));
}

Vec3 ReferencePolarPoint(const Vec3& center, float r, float angle) {
    const long double a = angle;
    return Vec3{center.x + static_cast<float>(r * std::cos(a)),
                center.y + static_cast<float>(r * std::sin(a)), 0.0f};
}

TEST(LevelObjectTest, PillarAndArcPointsRoundOnce) {
    if (LDBL_MANT_DIG < 64)
        GTEST_SKIP() << "no extended precision to compare with";
    const Vec3 center = P(0.73f, -1.21f);
    CCircle pillar(center, 1.37f);
    CArc arc(center, 1.37f, -3.1f, 6.2f);           // nearly a full circle
    CArcEx band(center, 1.37f, -3.1f, 6.2f, 0.46f); // inner and outer edges
    struct Case {
        const char* name;
        CWall* wall;
        float distance; // of the probe from the centre
        float radius;   // of the point expected
    } cases[] = {
        {"pillar", &pillar, 2.9f, 1.37f},
        {"arc within a ball radius", &arc, 1.5f, 1.37f},
        {"thick arc, far inside", &band, 0.4f, 1.37f - 0.23f},
        {"thick arc, far outside", &band, 2.9f, 1.37f + 0.23f},
    };
    for (const Case& c : cases) {
        int differing = 0;
        const int probes = 720;
        for (int i = 0; i < probes; ++i) {
            const double angle = -3.0 + 6.0 * i / probes; // inside the arcs' range
            const Vec3 p = P(center.x + static_cast<float>(c.distance * std::cos(angle)),
                             center.y + static_cast<float>(c.distance * std::sin(angle)), 0.3f);
            Vec3 q;
            c.wall->ClosestPoint(p, 0.3f, &q);
            const Vec3 expected = ReferencePolarPoint(center, c.radius, ReferenceAngle(p, center));
            if (worldtest::FloatBits(q.x) != worldtest::FloatBits(expected.x) ||
                worldtest::FloatBits(q.y) != worldtest::FloatBits(expected.y))
                ++differing;
        }
        EXPECT_EQ(differing, 0) << c.name << ": of " << probes << " points";
    }
}

} // namespace
