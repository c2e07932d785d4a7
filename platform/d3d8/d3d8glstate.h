// Internal to the OpenGL device: the Direct3D state shadow turned into OpenGL fixed-function
// state. Each function sets every OpenGL state it covers, whatever was set before, so a
// draw never sees OpenGL's defaults or a previous draw's leftovers. The current context
// is the device's.
#pragma once

#include "platform/d3d8/d3d8fvf.h"
#include "platform/d3d8/d3d8state.h"

// Depth, alpha test, blending, dither, culling, fill and shade modes, stencil, colour
// writes, depth bias and point size. depthBuffer: the device has one (else no depth or
// stencil test).
void D3D8Gl_ApplyRasterStates(const DWORD* renderStates, bool depthBuffer);

// Where lit vertices take each material colour from.
enum ED3D8ColourSource { D3D8COLOUR_MATERIAL, D3D8COLOUR_DIFFUSE, D3D8COLOUR_SPECULAR };
struct SD3D8MaterialSources {
    ED3D8ColourSource diffuse, ambient, specular, emissive;
};

// Lighting for vertices of this layout: off for pre-transformed vertices and with
// D3DRS_LIGHTING off (false), else the enabled lights (loaded with the modelview matrix
// current at the call: the view matrix, since Direct3D gives lights in world space),
// material, global ambient, local viewer, normalising and separate specular. Fills where
// each material colour comes from per vertex.
bool D3D8Gl_ApplyLighting(const SD3D8StateShadow& state, const SD3D8VertexLayout& layout,
                          SD3D8MaterialSources* sources);

// Fog (table fog, else vertex fog) for transformed vertices; never for pre-transformed ones.
void D3D8Gl_ApplyFog(const DWORD* renderStates, bool pretransformed);

// The colour sum of unlit vertices: the vertex specular colour added after texturing.
void D3D8Gl_ApplyColourSum(const DWORD* renderStates, bool lit);

// One texture stage's colour and alpha operations as the bound unit's combiner.
void D3D8Gl_ApplyCombiner(const DWORD* stageStates, D3DCOLOR textureFactor);

// One texture stage's addressing and filters on the bound texture object of levelCount
// levels; lod is the texture's own level of detail (SetLOD).
void D3D8Gl_ApplySampler(const DWORD* stageStates, UINT levelCount, DWORD lod);

// A Direct3D colour as four OpenGL floats (red, green, blue, alpha).
void D3D8Gl_Colour(D3DCOLOR colour, float rgba[4]);
