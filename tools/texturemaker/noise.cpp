/*
 * Builds smooth noise from hashed lattice points and sums it over octaves. Noise_Fractal calls
 * Noise_Value once per octave, and that blends the hashes of the four corners around the point.
 */
#include "noise.h"

#include <cmath>

float Noise_Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float Noise_Value(float x, float y, uint32_t seed) {
    // Floor, not a plain cast, keeps cells even below zero: x = -0.25 gives cell -1 and tx 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Noise_Hash(ix, iy, seed), b = Noise_Hash(ix + 1, iy, seed);
    const float c = Noise_Hash(ix, iy + 1, seed), d = Noise_Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Noise_Fractal(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise_Value(x, y, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
        total += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        amplitude *= 0.5f;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the 0..1 range; octaves must
    // be at least 1.
    return sum / total;
}
