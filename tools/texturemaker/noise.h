// Deterministic value noise (integer hashing, no random generator state), for wood
// grain and other organic detail. The same arguments give the same value everywhere.
#pragma once

#include <cstdint>

float Noise_Hash(int x, int y, uint32_t seed);                     // 0..1
float Noise_Value(float x, float y, uint32_t seed);                // smooth, 0..1
float Noise_Fractal(float x, float y, int octaves, uint32_t seed); // 0..1
