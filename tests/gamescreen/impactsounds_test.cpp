/*
 * Checks how an impact's kind and strength become a sample index and a volume, first on the choice
 * function alone, then through the registered hook on real sound groups. The first two tests need
 * no sound device, since the group's size is passed in as a number. The last opens the sound
 * system, fills the three global groups, fires hits and looks for the new volume on the chosen
 * sample. The mute flag, the hook and the groups are global, so the tests that change them put
 * them back.
 */
#include "gamescreen/gameresources.h"

#include "core/dxloader.h"
#include "inputaudio/sound.h"
#include "platform/dsound/dsound.h"
#include "world/simevents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ImpactSoundTest, ChoiceByStrength) {
    struct Case {
        const char* name;
        int kind;
        float strength;
        int samples;
        int plays;
        int index;
        float volume;
    } cases[] = {
        {"wall below the cut-off", IMPACT_WALL, 0.019f, 3, 0, 0, 0.0f},
        {"wall at the cut-off", IMPACT_WALL, 0.02f, 3, 1, 0, 0.02f},
        {"wall just under 1/2.7", IMPACT_WALL, 0.37f, 3, 1, 0, 0.37f},
        {"wall just over 1/2.7", IMPACT_WALL, 0.371f, 3, 1, 1, 0.371f},
        {"wall just under 2/2.7", IMPACT_WALL, 0.74f, 3, 1, 1, 0.74f},
        {"wall just over 2/2.7", IMPACT_WALL, 0.742f, 3, 1, 2, 0.742f},
        {"wall full", IMPACT_WALL, 1.0f, 3, 1, 2, 1.0f},
        {"wall beyond full", IMPACT_WALL, 7.5f, 3, 1, 2, 1.0f},
        {"ball just under 1/5.4", IMPACT_BALL, 0.185f, 6, 1, 0, 0.185f},
        {"ball just over 1/5.4", IMPACT_BALL, 0.186f, 6, 1, 1, 0.186f},
        {"ball just under 5/5.4", IMPACT_BALL, 0.925f, 6, 1, 4, 0.925f},
        {"ball just over 5/5.4", IMPACT_BALL, 0.927f, 6, 1, 5, 0.927f},
        {"ball negative", IMPACT_BALL, -0.5f, 6, 0, 0, 0.0f},
        {"spring weakest kick", IMPACT_SPRING, -1.0f, 3, 1, 0, 0.2f},
        {"spring far below", IMPACT_SPRING, -9.0f, 3, 1, 0, 0.2f},
        {"spring at rest", IMPACT_SPRING, 0.0f, 3, 1, 1, 0.5f},
        {"spring full", IMPACT_SPRING, 1.0f, 3, 1, 2, 1.0f},
        {"empty group", IMPACT_WALL, 0.5f, 0, 0, 0, 0.0f},
        {"not a number", IMPACT_SPRING, NAN, 3, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        // Starts with values no row expects, so a choice left unwritten fails the comparison.
        SImpactChoice choice = {-1, -1.0f};
        EXPECT_EQ(ImpactSound_Choose(c.kind, c.strength, c.samples, &choice), c.plays) << c.name;
        // A refused hit has no meaningful index or volume to compare.
        if (!c.plays)
            continue;
        EXPECT_EQ(choice.index, c.index) << c.name;
        EXPECT_FLOAT_EQ(choice.volume, c.volume) << c.name;
    }
}

TEST(ImpactSoundTest, MutedPlaysNothing) {
    SImpactChoice choice;
    gSoundsMuted = 1;
    EXPECT_EQ(ImpactSound_Choose(IMPACT_WALL, 1.0f, 3, &choice), 0);
    EXPECT_EQ(ImpactSound_Choose(IMPACT_SPRING, 1.0f, 3, &choice), 0);
    gSoundsMuted = 0;
}

// The physics' hit reaches the right group and sample through the registered hook, and
// the sample plays at the impact's volume.
TEST(ImpactSoundTest, HookPlaysTheChosenSampleOfItsGroup) {
    DSoundMixer_SetManualOutput(true);
    gDirectSoundCreate8 = DirectSoundCreate8; // as the DirectX loader resolves it
    ASSERT_EQ(Sound_Init(reinterpret_cast<HWND>(static_cast<uintptr_t>(1))), 1);
    CPtrArray<CSound>* groups[] = {&gWallSounds, &gBallSounds, &gSpringSounds};
    const int sizes[] = {3, 6, 3};
    // The group's size decides the index, so these counts must match the expectations below.
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < sizes[g]; ++i)
            SoundGroup_Add(groups[g]); // silent: no file behind them
    EXPECT_EQ(gBallSounds.count, 6u);
    Sound_SetImpactHook(ImpactSounds_Play);

    // 0.5 x 2.7 = 1.35 picks sample 1; sample 0 keeps its initial volume of 1.
    Sound_PlayWallHit(0.5f);
    EXPECT_FLOAT_EQ(gWallSounds[1]->volume, 0.5f);
    EXPECT_FLOAT_EQ(gWallSounds[0]->volume, 1.0f);
    // 0.6 x 5.4 = 3.24, so sample 3.
    Sound_PlayBallHit(0.6f);
    EXPECT_FLOAT_EQ(gBallSounds[3]->volume, 0.6f);
    Sound_PlaySpring(-1.0f);
    EXPECT_FLOAT_EQ(gSpringSounds[0]->volume, 0.2f);
    Sound_PlayWallHit(0.01f); // too soft: nothing changes
    for (CSound* sound : gWallSounds)
        EXPECT_NE(sound->volume, 0.01f);

    // Unhooked before the groups are emptied, so no later hit reaches them from here.
    Sound_SetImpactHook(nullptr);
    for (CPtrArray<CSound>* group : groups) {
        PtrArray_DeleteAll(group);
        EXPECT_EQ(group->count, 0u);
    }
    Sound_Close();
    DSoundMixer_SetManualOutput(false);
}

} // namespace
