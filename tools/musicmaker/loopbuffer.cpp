/*
 * Sums loops sample by sample and scales the result, treating both channels alike so the stereo
 * balance holds.
 */
#include "loopbuffer.h"

#include <algorithm>
#include <cmath>

void CLoopBuffer::Mix(const CLoopBuffer& other, float gain) {
    const size_t frames = std::min(left.size(), other.left.size());
    for (size_t i = 0; i < frames; ++i) {
        left[i] += gain * other.left[i];
        right[i] += gain * other.right[i];
    }
}

void CLoopBuffer::Normalise(float peak) {
    float largest = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
        largest = std::max({largest, std::fabs(left[i]), std::fabs(right[i])});
    // A silent or empty buffer stays as it is, since the gain below divides by this value.
    if (largest <= 0.0f)
        return;
    const float gain = peak / largest;
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}
