// The pure 4x4 matrix helpers the simulation and the drawing share. Matrices are
// D3DMATRIX: row vectors, translation in row 3. Single precision in the order written,
// so the ball's orientation comes out the same on every build.
#pragma once

#include "core/vec3.h"
#include "platform/d3d8/d3d8types.h"

void Mat_Identity(D3DMATRIX* m);
// out = b x a, through a temporary (out may be a or b).
void Mat_Multiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
// Rotation by angle radians about (x, y, z); 0 and out untouched for an axis shorter
// than 1e-7.
int Mat_RotationAxis(D3DMATRIX* out, float angle, float x, float y, float z);
// The same rotation about an axis of length 1, which normalising would leave as it is
// (a coordinate axis such as (0, 1, 0)): the same bits without the square root.
void Mat_RotationUnitAxis(D3DMATRIX* out, float angle, float x, float y, float z);
void Mat_TransformPoint(Vec3* p, const D3DMATRIX* m);
float Mat_TransformPointProj(Vec3* p, const D3DMATRIX* m);
// out = (v . row 0, v . row 1, v . row 2) of the upper 3x3: the inverse of a rotation.
void Mat_RotateVector(const D3DMATRIX* m, const Vec3* v, Vec3* out);
