// Internal to the platform layer: the shadow of a Direct3D 8 device's state, kept by the
// OpenGL device and the recording device alike. It starts from Direct3D's defaults (lighting
// on, cull CCW, z less-equal, ...) rather than OpenGL's, so that code which relies on a
// default sees the value the platform documents.
#pragma once

#include "platform/d3d8/d3d8.h"

#define D3D8_LIGHT_COUNT 8

struct SD3D8StateShadow {
    DWORD renderStates[D3D8_RENDERSTATE_COUNT];
    DWORD stageStates[D3D8_TEXTURESTAGE_COUNT][D3D8_TEXTURESTAGESTATE_COUNT];
    D3DMATRIX world, view, projection;
    D3DMATRIX textureTransforms[D3D8_TEXTURESTAGE_COUNT];
    D3DVIEWPORT8 viewport;
    D3DMATERIAL8 material;
    D3DLIGHT8 lights[D3D8_LIGHT_COUNT];
    BOOL lightEnabled[D3D8_LIGHT_COUNT];
    DWORD vertexShader; // the flexible vertex format
    // What is bound; each pointer is a binding (D3D8_HoldBinding) of the device or of a
    // state block. Reset leaves these alone.
    IDirect3DBaseTexture8* textures[D3D8_TEXTURESTAGE_COUNT] = {};
    IDirect3DVertexBuffer8* streamSource = nullptr;
    UINT streamStride = 0;
    IDirect3DIndexBuffer8* indices = nullptr;
    UINT baseVertexIndex = 0;

    // Direct3D's defaults; the viewport covers the back buffer and z is enabled when the
    // device has an automatic depth-stencil buffer.
    void Reset(UINT backBufferWidth, UINT backBufferHeight, BOOL autoDepthStencil);

    // Each returns D3DERR_INVALIDCALL for a number outside the state's table.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE state);
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light);
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) const;
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable) const;
};

// Points a binding at value. A binding holds the resource alive (a texture released while
// bound still draws) without counting in what its Release returns or holding the device,
// as the platform's bindings do; the last binding of a resource its owner has released
// destroys it. Defined with the resources (platform/d3d8/d3d8resource.cpp).
void D3D8_HoldBinding(IDirect3DBaseTexture8*& slot, IDirect3DBaseTexture8* value);
void D3D8_HoldBinding(IDirect3DVertexBuffer8*& slot, IDirect3DVertexBuffer8* value);
void D3D8_HoldBinding(IDirect3DIndexBuffer8*& slot, IDirect3DIndexBuffer8* value);

// Floats travel through render states as their bit patterns.
float D3D8_FloatFromState(DWORD value);
DWORD D3D8_StateFromFloat(float value);

// Bytes per pixel of a surface format the layer keeps in memory, 0 for the others.
UINT D3D8_BytesPerPixel(D3DFORMAT format);

// What the test controls (platform/d3d8/d3d8test.h) have set.
struct SD3D8TestControls {
    HRESULT deviceLoss;
    int failResets;
    bool capsOverridden;
    D3DCAPS8 caps;
    UINT textureMemory;
    int stencilBits;
};
const SD3D8TestControls& D3D8_Controls();
// The adapter modes a test has set (D3D8Test_SetDisplayModes, else the environment's
// TILTORA_TEST_DISPLAY_MODES), or NULL to list the display's own.
const D3DDISPLAYMODE* D3D8_TestDisplayModes(UINT* count);
// Takes one forced reset failure when one is pending.
bool D3D8_TakeResetFailure();
// A successful Reset ends a forced loss.
void D3D8_EndDeviceLoss();

// The caps of the OpenGL device (or the override), for the object and the devices alike.
void D3D8_GetCaps(UINT adapter, D3DCAPS8* caps);
UINT D3D8_AvailableTextureMem();
// Depth-stencil formats the devices can give: D16, D24X8 and (with stencil) D24S8.
bool D3D8_DepthFormatOffered(D3DFORMAT format);
// Colour formats of displays and back buffers.
bool D3D8_DisplayFormatOffered(D3DFORMAT format);
// Device calls must come from the thread that created the Direct3D object; a call from
// another thread is a programming error and stops the program with a message.
void D3D8_NoteMainThread();
void D3D8_AssertMainThread(const char* call);
