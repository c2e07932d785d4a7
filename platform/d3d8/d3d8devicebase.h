// Internal to the platform layer: what the OpenGL device and the recording device share.
// The argument checks, the scene rules, the state shadow and state blocks, the device's own
// surfaces, the textures and buffers (all in memory) and the reference counts live here
// once, so the recording device that headless tests draw with behaves as the OpenGL device
// does. The subclasses fill in the hooks: the OpenGL device checks the calling thread and
// talks to OpenGL and SDL; the recording device writes one line of text per call and keeps
// its back buffer in memory.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8fvf.h"
#include "platform/d3d8/d3d8state.h"
#include "platform/d3d8/d3d8stateblock.h"
#include "platform/d3d8/d3d8surface.h"

#include <cstdarg>
#include <cstddef>
#include <map>

class CD3D8ResourceCore;

// One checked draw: every vertex it reads lies inside the data.
struct SD3D8Draw {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount;     // vertices read in order, or indices read
    const BYTE* vertices; // vertex 0 (indices count from here)
    UINT stride;
    const WORD* indices; // NULL: the vertices in order
    SD3D8VertexLayout layout;
    // DrawPrimitiveUP and DrawIndexedPrimitiveUP: the vertices are the caller's memory, of
    // which vertices minIndex..minIndex + vertexRange are the ones read.
    bool userMemory;
    UINT minIndex, vertexRange;
};

class CD3D8DeviceBase : public IDirect3DDevice8 {
public:
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* bitmap) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface8** surface) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                               IDirect3DSurface8** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
    HRESULT CopyRects(IDirect3DSurface8* sourceSurface, const RECT* sourceRects, UINT count,
                      IDirect3DSurface8* destinationSurface, const POINT* points) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(DWORD* token) override;
    HRESULT ApplyStateBlock(DWORD token) override;
    HRESULT CaptureStateBlock(DWORD token) override;
    HRESULT DeleteStateBlock(DWORD token) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indexData,
                                   D3DFORMAT indexFormat, const void* vertexData,
                                   UINT stride) override;

    // For the resources: a new one gets its number (default-pool ones are counted, a reset
    // is refused while any lives); one that goes is forgotten (core NULL: a render target).
    UINT ResourceMade(D3DPOOL pool);
    void ResourceGone(CD3D8ResourceCore* core, D3DPOOL pool);

protected:
    // One reference; a reference on owner when one is given. memoryBackBuffer: the back
    // buffer keeps its pixels in memory (the recording device) rather than in OpenGL.
    CD3D8DeviceBase(IDirect3D8* owner, UINT adapter, bool memoryBackBuffer);
    ~CD3D8DeviceBase() override;

    // Checks and completes the parameters, then sizes the device's surfaces and puts every
    // state back to its default, as creation and a reset do.
    HRESULT ApplyParameters(D3DPRESENT_PARAMETERS* parameters);

    // --- Hooks ---

    // A call is starting: the OpenGL device asserts that it comes from the main thread.
    virtual void CheckThread(const char* call) = 0;
    // The recording device keeps one line of text per call; the others do not want them.
    virtual bool RecordsCalls() const { return false; }
    virtual void RecordCall(const char* /*line*/) {}
    // The device's own checks and completions of the parameters (sizes, formats, the
    // window) before the common part of ApplyParameters.
    virtual HRESULT PrepareParameters(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual void ParametersApplied(const D3DPRESENT_PARAMETERS& /*parameters*/) {}
    // The cursor image has been checked: an A8R8G8B8 surface in memory, hot spot inside.
    virtual HRESULT SetCursorImage(UINT hotSpotX, UINT hotSpotY, CD3D8Surface* surface) = 0;
    virtual void CursorShown(BOOL /*shown*/) {}
    // Present has passed the scene and device-loss checks.
    virtual void ShowFrame() {}
    // One checked rectangle of the back buffer into a memory surface of its format.
    virtual bool ReadBackBuffer(const RECT& rect, CD3D8Surface* destination, POINT at) = 0;
    // One checked rectangle of a memory surface into the back buffer.
    virtual bool WriteBackBuffer(CD3D8Surface* source, const RECT& rect, POINT at) = 0;
    // A texture or buffer is going: the OpenGL device deletes what it made for it.
    virtual void ForgetResource(CD3D8ResourceCore* /*core*/) {}
    // The checked rectangles of a Clear, already cut to the viewport; none may be empty.
    virtual void ClearRects(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) = 0;
    // Whether the device draws vertices of this flexible vertex format.
    virtual bool AcceptsVertexFormat(DWORD fvf) const;
    // A checked draw inside a scene.
    virtual HRESULT Draw(const SD3D8Draw& draw) = 0;

    // Drops what the device has bound and every state block, as a reset loses them (and the
    // device's end: the OpenGL device calls it while its context still lives).
    void DropBindingsAndBlocks();

    // Copies a rectangle between two memory-backed surfaces of one format.
    static void CopyMemoryRect(CD3D8Surface* source, const RECT& rect, CD3D8Surface* destination,
                               POINT at);

    IDirect3D8* m_owner;
    UINT m_adapter;
    bool m_inScene = false;
    BOOL m_cursorShown = FALSE;
    int m_cursorX = 0, m_cursorY = 0;
    CD3D8Surface* m_backBuffer;
    CD3D8Surface* m_depthStencil = nullptr;
    D3DPRESENT_PARAMETERS m_parameters;
    SD3D8StateShadow m_state;

private:
    // Where a Set call goes: the block being recorded, else the device's shadow.
    SD3D8StateShadow& Target() { return m_recording ? m_recording->values : m_state; }
    // The checks every draw shares; fills the layout of the current vertex format.
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, SD3D8Draw* draw);
    // Every index read must name a vertex inside the data: base + index in first..end.
    static bool IndicesInside(const WORD* indices, UINT count, UINT base, UINT first, UINT end);
    // " fvf 0x1c4, stream vb2/32, texture t3" for the recording device's draw lines.
    void DescribeBindings(char* text, size_t size, bool withStream) const;
    void NoteMade(const char* call, UINT id, HRESULT result);

    // Every call starts here: the thread check, then (recording device) the call's line.
    void Enter(const char* call, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // The line only, for the calls the OpenGL device takes from any thread.
    void Note(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void NoteArguments(const char* format, va_list args);

    ULONG m_references = 1;
    UINT m_nextResourceId = 1;
    UINT m_defaultPoolObjects = 0;
    SD3D8StateBlock* m_recording = nullptr;
    std::map<DWORD, SD3D8StateBlock*> m_blocks;
    DWORD m_nextBlock = 1;
};
