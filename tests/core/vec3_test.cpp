#include "core/simmath.h"
#include "core/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(Vec3Test, PerpendicularsAndCrossProducts) {
    Vec3 a = {1.0f, 0.0f, 5.0f};
    Vec3_PerpRight(&a);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, -1.0f);
    EXPECT_EQ(a.z, 5.0f);
    Vec3 b = {1.0f, 0.0f, 5.0f};
    Vec3_PerpLeft(&b);
    EXPECT_EQ(b.x, -0.0f);
    EXPECT_EQ(b.y, 1.0f);
    EXPECT_EQ(b.z, 5.0f);
    Vec3 c;
    Vec3_PerpOf(&c, &b);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, 0.0f);

    Vec3 x = {1.0f, 0.0f, 0.0f}, y = {0.0f, 1.0f, 0.0f}, z;
    Vec3_Cross(&z, &x, &y);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
    Vec3 out;
    Vec3_CrossOut(&y, &x, &out);
    EXPECT_EQ(out.z, -1.0f);
    // out may be an input.
    Vec3_Cross(&x, &x, &y);
    EXPECT_EQ(x.z, 1.0f);
}

TEST(Vec3Test, DistanceToItselfIsZero) {
    Vec3 p = {1.25f, -3.5f, 0.28f};
    EXPECT_EQ(Vec3_Distance(&p, &p), 0.0f);
}

// The sums run in the fixed order (z + y) + x for dot products and distances, and
// (x + y) + z for lengths.
TEST(Vec3Test, SumsKeepTheirOrder) {
    // (z + y) + x = (1 - 1e8) + 1e8 = 0 in float; (x + y) + z would give 1.
    Vec3 a = {1.0e8f, -1.0e8f, 1.0f};
    Vec3 ones = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(Vec3_Dot(&a, &ones), 0.0f);
    Vec3 l = {1.0e4f, 1.0f, 0.5f};
    float expected = std::sqrt((1.0e8f + 1.0f) + 0.25f);
    EXPECT_EQ(Bits(Vec3_Length(&l)), Bits(expected));
    Vec3 origin = {0.0f, 0.0f, 0.0f};
    float expectedDistance = std::sqrt((0.25f + 1.0f) + 1.0e8f);
    EXPECT_EQ(Bits(Vec3_Distance(&origin, &l)), Bits(expectedDistance));
}

TEST(Vec3Test, NormalizeMultipliesByTheReciprocal) {
    Vec3 v = {3.0f, 4.0f, 12.0f};
    Vec3_Normalize(&v);
    float inverse = 1.0f / 13.0f;
    EXPECT_EQ(Bits(v.x), Bits(3.0f * inverse));
    EXPECT_EQ(Bits(v.z), Bits(12.0f * inverse));
}

TEST(Vec3Test, ScaledAddsAndSums) {
    Vec3 a = {1.0f, 2.0f, 3.0f}, b = {0.5f, -1.0f, 2.0f}, out;
    Vec3_MulAdd(&out, &a, &b, 2.0f);
    EXPECT_EQ(out.x, 2.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 7.0f);
    Vec3_AddScaled(&a, &b, -2.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 4.0f);
    Vec3_Diff(&out, &out, &a);
    EXPECT_EQ(out.x, 2.0f);
    EXPECT_EQ(out.y, -4.0f);
    EXPECT_EQ(out.z, 8.0f);
}

// The simulation's trigonometry: within one float step of the C library's double result
// across the angles levels use, and exact at the values the physics meets most.
TEST(SimMathTest, MatchesTheLibraryWithinOneFloatStep) {
    for (int i = -20000; i <= 20000; ++i) {
        float a = static_cast<float>(i) * 0.00137f;
        float s = SimSin(a), c = SimCos(a);
        float refS = static_cast<float>(std::sin(static_cast<double>(a)));
        float refC = static_cast<float>(std::cos(static_cast<double>(a)));
        ASSERT_LE(std::fabs(s - refS), std::nextafter(std::fabs(refS), 2.0f) - std::fabs(refS))
            << a;
        ASSERT_LE(std::fabs(c - refC), std::nextafter(std::fabs(refC), 2.0f) - std::fabs(refC))
            << a;
    }
    for (int i = 0; i < 4000; ++i) {
        float y = std::sin(static_cast<float>(i) * 0.37f) * static_cast<float>(i % 17);
        float x = std::cos(static_cast<float>(i) * 0.53f) * static_cast<float>(i % 13);
        float got = SimAtan2(y, x);
        float ref = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
        ASSERT_LE(std::fabs(got - ref), std::nextafter(std::fabs(ref), 4.0f) - std::fabs(ref))
            << y << " " << x;
    }
    EXPECT_EQ(SimSin(0.0f), 0.0f);
    EXPECT_EQ(SimCos(0.0f), 1.0f);
    EXPECT_EQ(SimAtan2(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(SimAtan2(0.0f, -1.0f), 3.14159265f);
    EXPECT_EQ(SimAtan2(1.0f, 0.0f), 1.57079633f);
    EXPECT_TRUE(std::isnan(SimSin(INFINITY)));
    // Huge angles still give values on the unit circle.
    EXPECT_LE(std::fabs(SimSin(1.0e30f)), 1.0f);
}

} // namespace
