/*
 * Keeps the walls' contact boxes in four coordinate arrays and answers, as a bit mask, which walls
 * a ball might touch. Take must run again whenever a wall's box or the list changes, since Kept
 * reads only the copies.
 */
#include "world/wallbounds.h"

#include "world/levelobject.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CWallBoxes::Take(CWall* const* walls, uint32_t count) {
    // Rounds up to a multiple of four, 5 walls to 8 entries, so the four-wide loads in Kept stay
    // inside the arrays.
    uint32_t stored = (count + 3u) & ~3u;
    if (minX_.size() < stored) {
        minX_.resize(stored);
        minY_.resize(stored);
        maxX_.resize(stored);
        maxY_.resize(stored);
    }
    for (uint32_t i = 0; i < count; ++i) {
        SWallBounds box = walls[i]->ContactBounds();
        minX_[i] = box.minX;
        minY_[i] = box.minY;
        maxX_[i] = box.maxX;
        maxY_[i] = box.maxY;
    }
    // The lanes after the last wall: empty boxes (Kept masks them off besides).
    const float infinity = std::numeric_limits<float>::infinity();
    for (uint32_t i = count; i < stored; ++i) {
        minX_[i] = minY_[i] = infinity;
        maxX_[i] = maxY_[i] = -infinity;
    }
    count_ = count;
}

uint64_t CWallBoxes::Kept(uint32_t chunk, const Vec3& p, float reach) const {
    uint32_t first = chunk * kChunk;
    // The chunk must start within the list, or the unsigned difference wraps. With 70 walls, chunk
    // 1 covers 64 to 69.
    uint32_t end = count_ - first < kChunk ? count_ : first + kChunk;
    uint64_t kept = 0;
#if defined(__SSE2__)
    // The comparisons of WallBounds_Excludes, four boxes at a time; the ordered compares
    // are false on a NaN, as the scalar ones are.
    const __m128 r = _mm_set1_ps(reach);
    const __m128 x = _mm_set1_ps(p.x);
    const __m128 y = _mm_set1_ps(p.y);
    for (uint32_t i = first; i < end; i += 4u) {
        __m128 outX = _mm_or_ps(_mm_cmplt_ps(x, _mm_sub_ps(_mm_loadu_ps(&minX_[i]), r)),
                                _mm_cmpgt_ps(x, _mm_add_ps(_mm_loadu_ps(&maxX_[i]), r)));
        __m128 outY = _mm_or_ps(_mm_cmplt_ps(y, _mm_sub_ps(_mm_loadu_ps(&minY_[i]), r)),
                                _mm_cmpgt_ps(y, _mm_add_ps(_mm_loadu_ps(&maxY_[i]), r)));
        // movemask sets a bit for each excluded box; inverting it leaves the kept ones.
        uint64_t inside = static_cast<uint64_t>(~_mm_movemask_ps(_mm_or_ps(outX, outY)) & 0xF);
        kept |= inside << (i - first);
    }
#else
    for (uint32_t i = first; i < end; ++i) {
        SWallBounds box = {minX_[i], minY_[i], maxX_[i], maxY_[i]};
        if (!WallBounds_Excludes(box, p, reach))
            kept |= uint64_t{1} << (i - first);
    }
#endif
    // A full chunk is returned unmasked because shifting a 64-bit value by 64 is undefined. Six
    // lanes give the mask 0x3F.
    uint32_t lanes = end - first;
    return lanes == kChunk ? kept : kept & ((uint64_t{1} << lanes) - 1u);
}
