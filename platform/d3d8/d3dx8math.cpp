/*
 * Builds a left-handed look-at matrix from small vector helpers. The direction from eye to target
 * gives z, up crossed with z gives x, and z crossed with x gives y.
 */
#include "platform/d3d8/d3dx8math.h"

#include <cfloat>
#include <cmath>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

namespace {

D3DXVECTOR3 Subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z);
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector stays zero, as D3DX leaves it.
D3DXVECTOR3 Normalize(const D3DXVECTOR3& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return v;
    float inverse = 1.0f / length;
    return D3DXVECTOR3(v.x * inverse, v.y * inverse, v.z * inverse);
}

} // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // If at equals eye, or up x z comes out zero, Normalize passes the zero vector on, and the
    // matrix gets zero columns instead of NaNs.
    D3DXVECTOR3 zAxis = Normalize(Subtract(*at, *eye));
    D3DXVECTOR3 xAxis = Normalize(Cross(*up, zAxis));
    // z and x are perpendicular unit vectors, so their product already has length 1.
    D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);

    out->_11 = xAxis.x;
    out->_12 = yAxis.x;
    out->_13 = zAxis.x;
    out->_14 = 0.0f;
    out->_21 = xAxis.y;
    out->_22 = yAxis.y;
    out->_23 = zAxis.y;
    out->_24 = 0.0f;
    out->_31 = xAxis.z;
    out->_32 = yAxis.z;
    out->_33 = zAxis.z;
    out->_34 = 0.0f;
    // Moves the eye to the origin: eye (0, 0, -5) looking along z = (0, 0, 1) gives _43 = 5.
    out->_41 = -Dot(xAxis, *eye);
    out->_42 = -Dot(yAxis, *eye);
    out->_43 = -Dot(zAxis, *eye);
    out->_44 = 1.0f;
    return out;
}
