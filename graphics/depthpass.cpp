// The depth passes of the game screen: which of depth test, depth writes and colour
// writes each part of the scene draws with.
#include "graphics/primitives.h"

#include "core/appstate.h"

float gHeightOffset = 0.0f;

namespace {

struct SDepthPassStates {
    DWORD depthTest;
    DWORD depthWrites;
    DWORD colourWrites;
};

const DWORD kAllChannels = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                           D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA;

const SDepthPassStates kPasses[4] = {
    {D3DZB_TRUE, TRUE, kAllChannels},   // normal drawing
    {D3DZB_TRUE, TRUE, kAllChannels},   // the board surface
    {D3DZB_FALSE, FALSE, kAllChannels}, // decals on the board: shadows, holes, finishes
    {D3DZB_FALSE, FALSE, 0},            // marking the stencil buffer only
};

} // namespace

void SetDepthPass(int pass) {
    gHeightOffset = 0.0f;
    if (!gD3DDevice)
        return;
    if (pass < 0 || pass > 3)
        pass = 0;
    // Every pass sets all of its states, whatever the previous pass left.
    gD3DDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    gD3DDevice->SetRenderState(D3DRS_ZBIAS, 0);
    const SDepthPassStates& states = kPasses[pass];
    gD3DDevice->SetRenderState(D3DRS_ZENABLE, states.depthTest);
    gD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, states.depthWrites);
    gD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, states.colourWrites);
}
