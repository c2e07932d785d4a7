/*
 * Builds and applies 4x4 transforms for row vectors, so a point is multiplied from the left. The
 * axis rotation checks and normalises its axis, then hands over to the unit-axis form, which fills
 * the matrix. The projective transform reuses the plain point transform and adds the divide by w.
 */
#include "core/matrix.h"

#include "core/simmath.h"

#include <cstring>

void Mat_Identity(D3DMATRIX* m) {
    std::memset(m, 0, sizeof(*m));
    m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

// With row vectors, the result applies b first and a second.
void Mat_Multiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                ((b->m[i][0] * a->m[0][j] + b->m[i][1] * a->m[1][j]) + b->m[i][2] * a->m[2][j]) +
                b->m[i][3] * a->m[3][j];
    *out = r;
}

int Mat_RotationAxis(D3DMATRIX* out, float angle, float x, float y, float z) {
    Vec3 axis = {x, y, z};
    if (Vec3_Length(&axis) < 1e-7f)
        return 0;
    Vec3_Normalize(&axis);
    Mat_RotationUnitAxis(out, angle, axis.x, axis.y, axis.z);
    return 1;
}

// With c = 0 and s = 1 about (0, 0, 1), _12 is 1 and _21 is -1, so the point (1, 0, 0) goes to (0,
// 1, 0).
void Mat_RotationUnitAxis(D3DMATRIX* out, float angle, float x, float y, float z) {
    float c = SimCos(angle);
    float s = SimSin(angle);
    float t = 1.0f - c;
    out->_11 = t * x * x + c;
    out->_12 = t * x * y + s * z;
    out->_13 = t * x * z - s * y;
    out->_14 = 0.0f;
    out->_21 = t * x * y - s * z;
    out->_22 = t * y * y + c;
    out->_23 = t * y * z + s * x;
    out->_24 = 0.0f;
    out->_31 = t * x * z + s * y;
    out->_32 = t * y * z - s * x;
    out->_33 = t * z * z + c;
    out->_34 = 0.0f;
    out->_41 = 0.0f;
    out->_42 = 0.0f;
    out->_43 = 0.0f;
    out->_44 = 1.0f;
}

void Mat_TransformPoint(Vec3* p, const D3DMATRIX* m) {
    Vec3 r;
    r.x = ((p->x * m->_11 + p->y * m->_21) + p->z * m->_31) + m->_41;
    r.y = ((p->x * m->_12 + p->y * m->_22) + p->z * m->_32) + m->_42;
    r.z = ((p->x * m->_13 + p->y * m->_23) + p->z * m->_33) + m->_43;
    *p = r;
}

float Mat_TransformPointProj(Vec3* p, const D3DMATRIX* m) {
    // w needs the original point, so it is computed before Mat_TransformPoint overwrites p.
    float w = ((p->x * m->_14 + p->y * m->_24) + p->z * m->_34) + m->_44;
    Mat_TransformPoint(p, m);
    p->x = p->x / w;
    p->y = p->y / w;
    p->z = p->z / w;
    return w;
}

// Row 3 is not read, so translation has no effect.
void Mat_RotateVector(const D3DMATRIX* m, const Vec3* v, Vec3* out) {
    Vec3 rows[3] = {{m->_11, m->_12, m->_13}, {m->_21, m->_22, m->_23}, {m->_31, m->_32, m->_33}};
    Vec3 r = {Vec3_Dot(v, &rows[0]), Vec3_Dot(v, &rows[1]), Vec3_Dot(v, &rows[2])};
    *out = r;
}
