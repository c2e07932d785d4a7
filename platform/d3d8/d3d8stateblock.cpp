/*
 * Decides which device states belong to a state block and moves just those between two shadows.
 * Marking and copying are separate steps: MarkGroup and MarkTransform set flags in the block
 * without touching its values, and D3D8_CopyMarkedStates later reads those flags to pick what it
 * assigns. One copy routine serves both directions, since the block's own values can be its source
 * or its target. Plain states are assigned, while texture and buffer pointers go through
 * D3D8_HoldBinding, which the destructor uses again to let them go.
 */
#include "platform/d3d8/d3d8stateblock.h"

namespace {

// Render states Direct3D counts with the pixel pipeline, and with the vertex pipeline.
const D3DRENDERSTATETYPE kPixelStates[] = {
    D3DRS_ZENABLE,       D3DRS_FILLMODE,         D3DRS_SHADEMODE,
    D3DRS_LINEPATTERN,   D3DRS_ZWRITEENABLE,     D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,     D3DRS_SRCBLEND,         D3DRS_DESTBLEND,
    D3DRS_ZFUNC,         D3DRS_ALPHAREF,         D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,  D3DRS_ALPHABLENDENABLE, D3DRS_FOGSTART,
    D3DRS_FOGEND,        D3DRS_FOGDENSITY,       D3DRS_EDGEANTIALIAS,
    D3DRS_ZBIAS,         D3DRS_STENCILENABLE,    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,  D3DRS_STENCILPASS,      D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,    D3DRS_STENCILMASK,      D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP,
};
// Shade mode and the fog start, end and density stand in both lists, so a block of either kind
// carries them.
const D3DRENDERSTATETYPE kVertexStates[] = {
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_SOFTWAREVERTEXPROCESSING,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_POINTSIZE_MAX,
    D3DRS_TWEENFACTOR,
};

bool IsVertexStageState(DWORD type) {
    return type == D3DTSS_TEXCOORDINDEX || type == D3DTSS_TEXTURETRANSFORMFLAGS;
}

} // namespace

SD3D8StateBlock::~SD3D8StateBlock() {
    // The raw pointers in values have no cleanup of their own, so each must be rebound to null
    // here. The loop variable is a reference because D3D8_HoldBinding takes the slot itself, not a
    // copy of the pointer.
    for (IDirect3DBaseTexture8*& texture : values.textures)
        D3D8_HoldBinding(texture, nullptr);
    D3D8_HoldBinding(values.streamSource, nullptr);
    D3D8_HoldBinding(values.indices, nullptr);
}

// Adds marks and clears none. D3DSBT_ALL makes both pixel and vertex true, so it also runs through
// the branches for the two smaller groups.
void SD3D8StateBlock::MarkGroup(D3DSTATEBLOCKTYPE type) {
    const bool pixel = type == D3DSBT_ALL || type == D3DSBT_PIXELSTATE;
    const bool vertex = type == D3DSBT_ALL || type == D3DSBT_VERTEXSTATE;
    if (type == D3DSBT_ALL) {
        // Takes in the render states that neither list names. Transforms, viewport, material and
        // bindings are marked only in this branch, so a pixel or vertex block leaves them alone.
        for (bool& mark : renderStates)
            mark = true;
        world = view = projection = viewport = material = streamSource = indices = true;
        for (DWORD stage = 0; stage < D3D8_TEXTURESTAGE_COUNT; ++stage)
            textureTransforms[stage] = textures[stage] = true;
    }
    if (pixel)
        for (D3DRENDERSTATETYPE state : kPixelStates)
            renderStates[state] = true;
    if (vertex) {
        for (D3DRENDERSTATETYPE state : kVertexStates)
            renderStates[state] = true;
        vertexShader = true;
        for (DWORD light = 0; light < D3D8_LIGHT_COUNT; ++light)
            lights[light] = lightEnables[light] = true;
    }
    // Direct3D numbers stage states from 1, so entry 0 stays unmarked. With D3DSBT_PIXELSTATE, for
    // example, D3DTSS_COLOROP is marked at each stage but D3DTSS_TEXCOORDINDEX is not.
    for (DWORD stage = 0; stage < D3D8_TEXTURESTAGE_COUNT; ++stage)
        for (DWORD state = 1; state < D3D8_TEXTURESTAGESTATE_COUNT; ++state)
            if (IsVertexStageState(state) ? vertex : pixel)
                stageStates[stage][state] = true;
}

// A state that matches no branch changes nothing. Texture transforms are marked by offset:
// D3DTS_TEXTURE0 + 2 sets textureTransforms[2], and the upper bound keeps the index inside the
// array.
void SD3D8StateBlock::MarkTransform(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_WORLD)
        world = true;
    else if (state == D3DTS_VIEW)
        view = true;
    else if (state == D3DTS_PROJECTION)
        projection = true;
    else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D8_TEXTURESTAGE_COUNT)
        textureTransforms[state - D3DTS_TEXTURE0] = true;
}

void D3D8_CopyMarkedStates(const SD3D8StateBlock& block, const SD3D8StateShadow& from,
                           SD3D8StateShadow& to) {
    for (DWORD state = 0; state < D3D8_RENDERSTATE_COUNT; ++state)
        if (block.renderStates[state])
            to.renderStates[state] = from.renderStates[state];
    for (DWORD stage = 0; stage < D3D8_TEXTURESTAGE_COUNT; ++stage) {
        for (DWORD state = 0; state < D3D8_TEXTURESTAGESTATE_COUNT; ++state)
            if (block.stageStates[stage][state])
                to.stageStates[stage][state] = from.stageStates[stage][state];
        if (block.textureTransforms[stage])
            to.textureTransforms[stage] = from.textureTransforms[stage];
        // A marked stage whose source is null is copied too, which unbinds the target's texture.
        if (block.textures[stage])
            D3D8_HoldBinding(to.textures[stage], from.textures[stage]);
    }
    if (block.world)
        to.world = from.world;
    if (block.view)
        to.view = from.view;
    if (block.projection)
        to.projection = from.projection;
    if (block.viewport)
        to.viewport = from.viewport;
    if (block.material)
        to.material = from.material;
    for (DWORD light = 0; light < D3D8_LIGHT_COUNT; ++light) {
        if (block.lights[light])
            to.lights[light] = from.lights[light];
        if (block.lightEnables[light])
            to.lightEnabled[light] = from.lightEnabled[light];
    }
    if (block.vertexShader)
        to.vertexShader = from.vertexShader;
    // The stride has no mark of its own and must travel with its buffer, or vertices would be read
    // at the wrong spacing.
    if (block.streamSource) {
        D3D8_HoldBinding(to.streamSource, from.streamSource);
        to.streamStride = from.streamStride;
    }
    // The base vertex index is likewise covered by the mark of the index buffer.
    if (block.indices) {
        D3D8_HoldBinding(to.indices, from.indices);
        to.baseVertexIndex = from.baseVertexIndex;
    }
}
