// Random numbers: the MT19937 Mersenne Twister with its published initialisations. The
// generator seeds itself once during static initialisation from the performance counter
// and the time of day. It takes no lock; the main thread draws from it.
#pragma once

#include <cstdint>

extern uint8_t gRandomSeeded; // 0 until the generator was seeded

// The next 32-bit output; the state is regenerated every 624 draws.
uint32_t Rand_Next();
// Regenerates the 624 state words (done by Rand_Next when they are used up).
void Rand_Regenerate();
// Seeding from one word, and from a key of n words (n below 1 counts as the key {0}).
void Rand_Seed(uint32_t seed);
void Rand_SeedByArray(const uint32_t* key, int n);

// The generator's whole state, so that a run that draws from it (the simulation's drop
// shortcut) can be taken back and drawn again alike.
#define RAND_STATE_WORDS 624
struct SRandomState {
    uint32_t words[RAND_STATE_WORDS];
    int index; // the next word to temper; RAND_STATE_WORDS + 1 before any seeding
};
void Rand_SaveState(SRandomState* state);
// 0, and nothing changes, for an index no saved state can hold.
int Rand_RestoreState(const SRandomState& state);

// Uniform floats from 3000 steps: [-v, v), [0, v) and [a, b).
float RandSigned(float v);
float RandUnit(float v);
float RandRange(float a, float b);

// Its static instance seeds the generator before main (once per process).
class CRandomInit {
public:
    CRandomInit();
};
