#include "core/vec3.h"

#include <cmath>

Vec3* Vec3_Set(Vec3* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

void Vec3_AddTo(Vec3* a, const Vec3* b) {
    a->x = a->x + b->x;
    a->y = a->y + b->y;
    a->z = a->z + b->z;
}

Vec3* Vec3_Sum(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->x + b->x, a->y + b->y, a->z + b->z};
    *out = r;
    return out;
}

Vec3* Vec3_Diff(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->x - b->x, a->y - b->y, a->z - b->z};
    *out = r;
    return out;
}

void Vec3_ScaleBy(Vec3* a, float s) {
    a->x = a->x * s;
    a->y = a->y * s;
    a->z = a->z * s;
}

Vec3* Vec3_Scaled(Vec3* out, const Vec3* a, float s) {
    Vec3 r = {a->x * s, a->y * s, a->z * s};
    *out = r;
    return out;
}

void Vec3_AddScaled(Vec3* a, const Vec3* b, float s) {
    a->x = b->x * s + a->x;
    a->y = b->y * s + a->y;
    a->z = b->z * s + a->z;
}

Vec3* Vec3_MulAdd(Vec3* out, const Vec3* a, const Vec3* b, float s) {
    Vec3 r = {b->x * s + a->x, b->y * s + a->y, b->z * s + a->z};
    *out = r;
    return out;
}

float Vec3_Dot(const Vec3* a, const Vec3* b) {
    return (a->z * b->z + a->y * b->y) + a->x * b->x;
}

float Vec3_Length(const Vec3* a) {
    return std::sqrt((a->x * a->x + a->y * a->y) + a->z * a->z);
}

float Vec3_Distance(const Vec3* a, const Vec3* b) {
    float dx = b->x - a->x;
    float dy = b->y - a->y;
    float dz = b->z - a->z;
    return std::sqrt((dz * dz + dy * dy) + dx * dx);
}

void Vec3_Normalize(Vec3* a) {
    float inverse = 1.0f / std::sqrt((a->x * a->x + a->y * a->y) + a->z * a->z);
    a->x = a->x * inverse;
    a->y = a->y * inverse;
    a->z = a->z * inverse;
}

Vec3* Vec3_Cross(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

void Vec3_CrossOut(const Vec3* a, const Vec3* b, Vec3* out) {
    Vec3_Cross(out, a, b);
}

void Vec3_PerpRight(Vec3* a) {
    float x = a->x;
    a->x = a->y;
    a->y = -x;
}

void Vec3_PerpLeft(Vec3* a) {
    float x = a->x;
    a->x = -a->y;
    a->y = x;
}

Vec3* Vec3_PerpOf(Vec3* out, const Vec3* a) {
    Vec3 r = {a->y, -a->x, a->z};
    *out = r;
    return out;
}
