// Vec3, the game's one 3-float vector (the board lies in z = 0, z up), and its helpers.
//
// The physics depends on the exact arithmetic of these helpers: every sum is taken in
// the order written here, in single precision, so that stored replays play back. The
// functions that return out compute into temporaries first, so out may be an input.
// The small ones are inline: the simulation calls them for every ball against every
// object in every tick, and inlined they compute the same single-precision operations
// in the same order (nothing here may be built with fast-math or contraction).
#pragma once

#include <cfloat>
#include <cmath>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

struct Vec3 {
    float x, y, z;
};

inline Vec3* Vec3_Set(Vec3* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

inline void Vec3_AddTo(Vec3* a, const Vec3* b) {
    a->x = a->x + b->x;
    a->y = a->y + b->y;
    a->z = a->z + b->z;
}

inline Vec3* Vec3_Sum(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->x + b->x, a->y + b->y, a->z + b->z};
    *out = r;
    return out;
}

inline Vec3* Vec3_Diff(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->x - b->x, a->y - b->y, a->z - b->z};
    *out = r;
    return out;
}

inline void Vec3_ScaleBy(Vec3* a, float s) {
    a->x = a->x * s;
    a->y = a->y * s;
    a->z = a->z * s;
}

inline Vec3* Vec3_Scaled(Vec3* out, const Vec3* a, float s) {
    Vec3 r = {a->x * s, a->y * s, a->z * s};
    *out = r;
    return out;
}

inline void Vec3_AddScaled(Vec3* a, const Vec3* b, float s) {
    a->x = b->x * s + a->x;
    a->y = b->y * s + a->y;
    a->z = b->z * s + a->z;
}

inline Vec3* Vec3_MulAdd(Vec3* out, const Vec3* a, const Vec3* b, float s) {
    Vec3 r = {b->x * s + a->x, b->y * s + a->y, b->z * s + a->z};
    *out = r;
    return out;
}

// (a.z b.z + a.y b.y) + a.x b.x
inline float Vec3_Dot(const Vec3* a, const Vec3* b) {
    return (a->z * b->z + a->y * b->y) + a->x * b->x;
}

// sqrt((x x + y y) + z z)
inline float Vec3_Length(const Vec3* a) {
    return std::sqrt((a->x * a->x + a->y * a->y) + a->z * a->z);
}

// with d = b - a: sqrt((d.z d.z + d.y d.y) + d.x d.x)
inline float Vec3_Distance(const Vec3* a, const Vec3* b) {
    float dx = b->x - a->x;
    float dy = b->y - a->y;
    float dz = b->z - a->z;
    return std::sqrt((dz * dz + dy * dy) + dx * dx);
}

// a *= 1 / length; a zero vector is the caller's to avoid.
inline void Vec3_Normalize(Vec3* a) {
    float inverse = 1.0f / std::sqrt((a->x * a->x + a->y * a->y) + a->z * a->z);
    a->x = a->x * inverse;
    a->y = a->y * inverse;
    a->z = a->z * inverse;
}

Vec3* Vec3_Cross(Vec3* out, const Vec3* a, const Vec3* b);
void Vec3_CrossOut(const Vec3* a, const Vec3* b, Vec3* out);
// (x, y, z) -> (y, -x, z)
void Vec3_PerpRight(Vec3* a);
// (x, y, z) -> (-y, x, z)
void Vec3_PerpLeft(Vec3* a);
// out = (a.y, -a.x, a.z)
Vec3* Vec3_PerpOf(Vec3* out, const Vec3* a);
