// The impact groups and the choice of a sample by impact strength. The physics reports
// impacts through world/simevents.h; the game screen registers ImpactSounds_Play there.
#include "gamescreen/gameresources.h"

#include "core/helpers.h"
#include "inputaudio/sound.h"
#include "world/simevents.h"

#include <cmath>

CPtrArray<CSound> gWallSounds;
CPtrArray<CSound> gBallSounds;
CPtrArray<CSound> gSpringSounds;

namespace {

// A hit softer than this is not heard at all; springs have no such cut-off.
const float kQuietestHit = 0.02f;

CPtrArray<CSound>* GroupOf(int kind) {
    switch (kind) {
    case IMPACT_WALL:
        return &gWallSounds;
    case IMPACT_BALL:
        return &gBallSounds;
    case IMPACT_SPRING:
        return &gSpringSounds;
    default:
        return nullptr;
    }
}

} // namespace

CSound* SoundGroup_Add(CPtrArray<CSound>* group) {
    CSound* sound = new CSound();
    group->Add(sound);
    return sound;
}

void PtrArray_DeleteAll(CPtrArray<CSound>* array) {
    while (array->count > 0) {
        CSound* last = (*array)[array->count - 1];
        array->RemoveAt(static_cast<int>(array->count - 1));
        delete last;
    }
}

int ImpactSound_Choose(int kind, float strength, int sampleCount, SImpactChoice* choice) {
    if (gSoundsMuted || sampleCount <= 0 || std::isnan(strength))
        return 0;
    float volume;
    if (kind == IMPACT_SPRING) {
        volume = ClampF((strength + 1.0f) * 0.5f, 0.2f, 1.0f);
    } else {
        if (strength < kQuietestHit)
            return 0;
        volume = ClampF(strength, kQuietestHit, 1.0f);
    }
    // The last sample is reached only from (n - 1) / (0.9 n) on.
    int index = static_cast<int>(static_cast<float>(sampleCount) * volume * 0.9f);
    if (index >= sampleCount)
        index = sampleCount - 1;
    choice->index = index;
    choice->volume = volume;
    return 1;
}

void ImpactSounds_Play(int kind, float strength) {
    CPtrArray<CSound>* group = GroupOf(kind);
    SImpactChoice choice;
    if (!group || !ImpactSound_Choose(kind, strength, static_cast<int>(group->count), &choice))
        return;
    // Each sample has one buffer: an impact restarts a sample that is still playing.
    CSound* sound = (*group)[static_cast<uint32_t>(choice.index)];
    sound->SetVolume(choice.volume);
    sound->Play();
}
