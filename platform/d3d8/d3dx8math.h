// The D3DX math the game calls: the vector and matrix types and the left-handed look-at
// matrix (the board matrix of the simulation is built with it). Pure arithmetic in single
// precision, in a fixed order, so its results are the same on every build.
#pragma once

#include "platform/d3d8/d3d8types.h"

struct D3DXVECTOR3 : public D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float vx, float vy, float vz) {
        x = vx;
        y = vy;
        z = vz;
    }
};

struct D3DXMATRIX : public D3DMATRIX {};

// Left-handed look-at: z = normalize(at - eye), x = normalize(up x z), y = z x x; the rows
// hold the axes as columns, row 3 is (-x.eye, -y.eye, -z.eye, 1). Returns out.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
