/*
 * Cross product and quarter turns about the z axis; the turns leave z unchanged.
 */
#include "core/vec3.h"

#include <cmath>

Vec3* Vec3_Cross(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

void Vec3_CrossOut(const Vec3* a, const Vec3* b, Vec3* out) {
    Vec3_Cross(out, a, b);
}

void Vec3_PerpRight(Vec3* a) {
    // Saved because the next line overwrites x: (1, 0) turns into (0, -1).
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
