// Internal to the platform layer: state blocks over the state shadow. A block is a shadow
// of its own plus a mark for every state it holds; recording (BeginStateBlock) marks what
// is set, CreateStateBlock marks a whole group. Apply copies the marked states into the
// device's shadow, Capture copies them back out. Bound textures and buffers a block holds
// keep a reference until the block is deleted.
#pragma once

#include "platform/d3d8/d3d8state.h"

struct SD3D8StateBlock {
    SD3D8StateShadow values;
    bool renderStates[D3D8_RENDERSTATE_COUNT] = {};
    bool stageStates[D3D8_TEXTURESTAGE_COUNT][D3D8_TEXTURESTAGESTATE_COUNT] = {};
    bool world = false, view = false, projection = false;
    bool textureTransforms[D3D8_TEXTURESTAGE_COUNT] = {};
    bool viewport = false, material = false;
    bool lights[D3D8_LIGHT_COUNT] = {};
    bool lightEnables[D3D8_LIGHT_COUNT] = {};
    bool vertexShader = false;
    bool textures[D3D8_TEXTURESTAGE_COUNT] = {};
    bool streamSource = false, indices = false;

    SD3D8StateBlock() { values.Reset(0, 0, FALSE); }
    SD3D8StateBlock(const SD3D8StateBlock&) = delete;
    SD3D8StateBlock& operator=(const SD3D8StateBlock&) = delete;
    // Drops the references of the bindings it holds.
    ~SD3D8StateBlock();

    // Marks the states of a group: everything, the pixel pipeline's or the vertex
    // pipeline's (as Direct3D divides them).
    void MarkGroup(D3DSTATEBLOCKTYPE type);
    void MarkTransform(D3DTRANSFORMSTATETYPE state);
};

// Copies the states marked in block from one shadow into the other (Apply: block values to
// the device; Capture: the device to the block values), holding and dropping references.
void D3D8_CopyMarkedStates(const SD3D8StateBlock& block, const SD3D8StateShadow& from,
                           SD3D8StateShadow& to);
