/*
 * Produces pseudo-random words and floats from one shared state: gState holds the words and
 * gStateIndex tells how many of them are used. Seeding fills the words and marks them used up, so
 * the next Rand_Next regenerates the block before it tempers a word. The float functions take one
 * draw each through NextStep, so saving and restoring words and index together repeats their
 * results as well. gRandomInit seeds the state during static initialisation unless something has
 * seeded it before.
 */
#include "core/random.h"

#include "platform/base/win32.h"

// Set by Rand_Seed, which Rand_SeedByArray and a first unseeded draw also go through. If another
// static initialiser draws first, CRandomInit sees the flag and leaves that sequence alone.
uint8_t gRandomSeeded = 0;

namespace {

const int kStateWords = RAND_STATE_WORDS;
const int kShiftWords = 397;
const uint32_t kMatrixA = 0x9908B0DFu;
const uint32_t kUpperMask = 0x80000000u;
const uint32_t kLowerMask = 0x7FFFFFFFu;

uint32_t gState[kStateWords];
int gStateIndex = kStateWords + 1; // past the end: not seeded yet

// Constant words of the start-up seed key; any values do, they only widen the key.
const uint32_t kSeedWordA = 0x54494C54u;
const uint32_t kSeedWordB = 0x0B0A11E5u;

// RandSigned and friends multiply by these single-precision constants (no division),
// so their results stay the same on every build.
const float kOneOver1500 = 1.0f / 1500.0f;
const float kOneOver3000 = 1.0f / 3000.0f;

uint32_t NextStep() {
    return Rand_Next() % 3000u;
}

// Joins the top bit of one word to the low 31 bits of the next, shifts the result right by one and
// folds kMatrixA in when the bit shifted out was 1.
uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

CRandomInit gRandomInit;

} // namespace

void Rand_Seed(uint32_t seed) {
    gState[0] = seed;
    for (int i = 1; i < kStateWords; ++i) {
        const uint32_t previous = gState[i - 1];
        gState[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    gStateIndex = kStateWords;
    gRandomSeeded = 1;
}

void Rand_SeedByArray(const uint32_t* key, int n) {
    static const uint32_t kZeroKey[1] = {0};
    if (!key || n < 1) {
        key = kZeroKey;
        n = 1;
    }
    Rand_Seed(19650218u);
    int i = 1;
    int j = 0;
    // Runs at least once per state word and once per key word: a 7-word key is reused cyclically
    // over 624 rounds, a 1000-word key takes 1000 rounds.
    for (int k = (kStateWords > n ? kStateWords : n); k > 0; --k) {
        const uint32_t previous = gState[i - 1];
        gState[i] = (gState[i] ^ ((previous ^ (previous >> 30)) * 1664525u)) + key[j] +
                    static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= kStateWords) {
            // Word 0 takes the last word's value so that the mixing of word 1 continues from it.
            gState[0] = gState[kStateWords - 1];
            i = 1;
        }
        if (j >= n)
            j = 0;
    }
    for (int k = kStateWords - 1; k > 0; --k) {
        const uint32_t previous = gState[i - 1];
        gState[i] =
            (gState[i] ^ ((previous ^ (previous >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= kStateWords) {
            gState[0] = gState[kStateWords - 1];
            i = 1;
        }
    }
    gState[0] = 0x80000000u; // the first word is never all zero
    gStateIndex = kStateWords;
}

void Rand_Regenerate() {
    int k = 0;
    // Words 0 to 226 mix with old words 397 further on; from 227 the partner wraps to one already
    // regenerated in this pass (227 uses word 0). Working upwards in place depends on this order.
    for (; k < kStateWords - kShiftWords; ++k)
        gState[k] = Twist(gState[k], gState[k + 1], gState[k + kShiftWords]);
    for (; k < kStateWords - 1; ++k)
        gState[k] = Twist(gState[k], gState[k + 1], gState[k + kShiftWords - kStateWords]);
    gState[kStateWords - 1] = Twist(gState[kStateWords - 1], gState[0], gState[kShiftWords - 1]);
    gStateIndex = 0;
}

uint32_t Rand_Next() {
    if (gStateIndex > kStateWords)
        Rand_Seed(5489u); // drawn from before any seeding: the published default seed
    if (gStateIndex >= kStateWords)
        Rand_Regenerate();
    uint32_t y = gState[gStateIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void Rand_SaveState(SRandomState* state) {
    for (int i = 0; i < kStateWords; ++i)
        state->words[i] = gState[i];
    state->index = gStateIndex;
}

int Rand_RestoreState(const SRandomState& state) {
    // RAND_STATE_WORDS + 1 is accepted: restoring it makes the next draw seed the generator with
    // the default.
    if (state.index < 0 || state.index > kStateWords + 1)
        return 0;
    for (int i = 0; i < kStateWords; ++i)
        gState[i] = state.words[i];
    gStateIndex = state.index;
    return 1;
}

float RandSigned(float v) {
    // Step 0 gives -v, step 1500 about 0 and step 2999 about 0.9993 v.
    const float r = static_cast<float>(NextStep());
    return (r * kOneOver1500 - 1.0f) * v;
}

float RandUnit(float v) {
    const float r = static_cast<float>(NextStep());
    return (r * kOneOver3000) * v;
}

float RandRange(float a, float b) {
    const float r = static_cast<float>(NextStep());
    return a + (b - a) * r * kOneOver3000;
}

CRandomInit::CRandomInit() {
    if (gRandomSeeded)
        return;
    LARGE_INTEGER first;
    LARGE_INTEGER second;
    first.QuadPart = 0;
    second.QuadPart = 0;
    QueryPerformanceCounter(&first);
    // The pause puts a varying distance between the two counter readings, both of which enter the
    // key.
    Sleep(1);
    QueryPerformanceCounter(&second);
    const uint32_t key[7] = {
        first.u.LowPart,  kSeedWordA,
        second.u.LowPart, static_cast<uint32_t>(first.QuadPart / 519),
        kSeedWordB,       static_cast<uint32_t>(Platform_TimeSeconds()),
        kSeedWordB,
    };
    Rand_SeedByArray(key, 7);
}
