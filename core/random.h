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

// Uniform floats from 3000 steps: [-v, v), [0, v) and [a, b).
float RandSigned(float v);
float RandUnit(float v);
float RandRange(float a, float b);

// Its static instance seeds the generator before main (once per process).
class CRandomInit {
public:
    CRandomInit();
};
