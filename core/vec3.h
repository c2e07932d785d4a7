// Vec3, the game's one 3-float vector (the board lies in z = 0, z up), and its helpers.
//
// The physics depends on the exact arithmetic of these helpers: every sum is taken in
// the order written here, in single precision, so that stored replays play back. The
// functions that return out compute into temporaries first, so out may be an input.
#pragma once

#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

struct Vec3 {
    float x, y, z;
};

Vec3* Vec3_Set(Vec3* out, float x, float y, float z);
void Vec3_AddTo(Vec3* a, const Vec3* b);
Vec3* Vec3_Sum(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3_Diff(Vec3* out, const Vec3* a, const Vec3* b);
void Vec3_ScaleBy(Vec3* a, float s);
Vec3* Vec3_Scaled(Vec3* out, const Vec3* a, float s);
void Vec3_AddScaled(Vec3* a, const Vec3* b, float s);
Vec3* Vec3_MulAdd(Vec3* out, const Vec3* a, const Vec3* b, float s);
// (a.z b.z + a.y b.y) + a.x b.x
float Vec3_Dot(const Vec3* a, const Vec3* b);
// sqrt((x x + y y) + z z)
float Vec3_Length(const Vec3* a);
// with d = b - a: sqrt((d.z d.z + d.y d.y) + d.x d.x)
float Vec3_Distance(const Vec3* a, const Vec3* b);
// a *= 1 / length; a zero vector is the caller's to avoid.
void Vec3_Normalize(Vec3* a);
Vec3* Vec3_Cross(Vec3* out, const Vec3* a, const Vec3* b);
void Vec3_CrossOut(const Vec3* a, const Vec3* b, Vec3* out);
// (x, y, z) -> (y, -x, z)
void Vec3_PerpRight(Vec3* a);
// (x, y, z) -> (-y, x, z)
void Vec3_PerpLeft(Vec3* a);
// out = (a.y, -a.x, a.z)
Vec3* Vec3_PerpOf(Vec3* out, const Vec3* a);
