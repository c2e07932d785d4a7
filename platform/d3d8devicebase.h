// Internal to the platform layer: what the OpenGL device and the recording device share.
// The argument checks, the scene rules, the state shadow, the device's own surfaces and
// the reference counts live here once, so the recording device that headless tests draw
// with behaves as the OpenGL device does. The subclasses fill in the hooks: the OpenGL
// device checks the calling thread and talks to OpenGL and SDL; the recording device
// writes one line of text per call and keeps its back buffer in memory.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3d8state.h"
#include "platform/d3d8surface.h"

#include <cstdarg>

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
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                            UINT stride) override;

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
    // One checked rectangle of the back buffer into an image surface of its format.
    virtual bool ReadBackBuffer(const RECT& rect, CD3D8Surface* destination, POINT at) = 0;
    // The checked rectangles of a Clear, already cut to the viewport; none may be empty.
    virtual void ClearRects(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) = 0;
    // Whether the device draws vertices of this flexible vertex format.
    virtual bool AcceptsVertexFormat(DWORD fvf) const;
    // A draw inside a scene with data, primitives and a vertex format.
    virtual HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                         UINT stride) = 0;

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
};
