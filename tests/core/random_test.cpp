#include "core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

// Reference outputs of the published MT19937 code.
TEST(Random, SeedByArrayGivesReferenceOutputs) {
    const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
    Rand_SeedByArray(key, 4);
    EXPECT_EQ(Rand_Next(), 1067595299u);
    EXPECT_EQ(Rand_Next(), 955945823u);
    EXPECT_EQ(Rand_Next(), 477289528u);
    // Outputs 624 and 625 straddle the second regeneration of the state.
    for (int i = 3; i < 623; ++i)
        Rand_Next();
    EXPECT_EQ(Rand_Next(), 144400272u);
    EXPECT_EQ(Rand_Next(), 3768408841u);
    for (int i = 625; i < 1000; ++i)
        Rand_Next();
    EXPECT_EQ(Rand_Next(), 3276005344u);
}

TEST(Random, SeedFromOneWordGivesReferenceOutputs) {
    Rand_Seed(5489u);
    EXPECT_EQ(Rand_Next(), 3499211612u);
    // The standard library's mt19937 is the same published generator: compare the
    // whole run, then the 10000th output that the C++ standard pins.
    std::mt19937 reference(5489u);
    reference();
    for (int i = 1; i < 9999; ++i)
        ASSERT_EQ(Rand_Next(), reference()) << "output " << i + 1;
    EXPECT_EQ(Rand_Next(), 4123659995u);
}

TEST(Random, StaticInitialisationSeededTheGenerator) {
    EXPECT_EQ(gRandomSeeded, 1);
}

TEST(Random, FloatHelpersStayInTheirRanges) {
    Rand_Seed(12345u);
    for (int i = 0; i < 20000; ++i) {
        const float s = RandSigned(1.0f);
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        const float u = RandUnit(2.0f);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 2.0f);
        const float r = RandRange(-3.0f, 5.0f);
        ASSERT_GE(r, -3.0f);
        ASSERT_LT(r, 5.0f);
    }
}

TEST(Random, FloatHelpersUseThreeThousandSteps) {
    // r = output mod 3000; the helpers scale r by single-precision constants.
    Rand_Seed(5489u);
    const uint32_t r = 3499211612u % 3000u; // 1612
    EXPECT_FLOAT_EQ(RandSigned(2.0f), (static_cast<float>(r) * (1.0f / 1500.0f) - 1.0f) * 2.0f);
    Rand_Seed(5489u);
    EXPECT_FLOAT_EQ(RandUnit(3.0f), static_cast<float>(r) * (1.0f / 3000.0f) * 3.0f);
    Rand_Seed(5489u);
    EXPECT_FLOAT_EQ(RandRange(1.0f, 4.0f), 1.0f + 3.0f * static_cast<float>(r) * (1.0f / 3000.0f));
}

// A state taken back draws the same outputs again, across a regeneration of the words and
// from before the first seeding; an index no state can hold is refused.
TEST(Random, RestoredStateDrawsTheSameOutputsAgain) {
    Rand_Seed(5489u);
    std::mt19937 reference(5489u);
    for (int i = 0; i < 620; ++i) {
        Rand_Next();
        reference();
    }
    SRandomState saved;
    Rand_SaveState(&saved);
    for (int i = 0; i < 10; ++i)
        Rand_Next(); // past the regeneration at output 624
    ASSERT_EQ(Rand_RestoreState(saved), 1);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Rand_Next(), reference()) << "output " << 621 + i;

    SRandomState bad = saved;
    bad.index = RAND_STATE_WORDS + 2;
    EXPECT_EQ(Rand_RestoreState(bad), 0);
    EXPECT_EQ(Rand_Next(), reference()); // nothing changed

    SRandomState unseeded = saved;
    unseeded.index = RAND_STATE_WORDS + 1;
    ASSERT_EQ(Rand_RestoreState(unseeded), 1);
    EXPECT_EQ(Rand_Next(), 3499211612u); // the published default seed
}
