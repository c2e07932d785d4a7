/*
 * Implements a Direct3D 8 device that rasterises no primitives: it checks arguments, keeps the
 * state that was set, and writes a line of text for many of its calls. Creation and Reset both go
 * through Apply, which completes the parameters, sizes the device's own surfaces and resets the
 * state shadow; later calls read and change that shared state. A call that records does so before
 * its checks, so refused calls normally appear in the list too. Draws must come between BeginScene
 * and EndScene, while Present and Reset must come outside.
 */
#include "platform/d3d8record.h"

#include "platform/d3d8state.h"
#include "platform/d3d8surface.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Limits what Apply accepts for an automatic depth buffer; a colour format or D3DFMT_UNKNOWN
// reaches the default branch and is refused.
bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
        return true;
    default:
        return false;
    }
}

// One object serves both interfaces, so the recorder is a view of the device: it has no reference
// count of its own and lives as long as the device does.
class CD3D8RecordingDevice : public IDirect3DDevice8, public ID3D8Recorder {
public:
    // The one starting reference belongs to the caller. The device takes its own reference on
    // owner, which the destructor gives back; owner may be null, and GetDirect3D then fails.
    CD3D8RecordingDevice(IDirect3D8* owner) : m_owner(owner) {
        if (m_owner)
            m_owner->AddRef();
        std::memset(&m_parameters, 0, sizeof(m_parameters));
        // A 1 x 1 surface until Apply resizes it, so that Apply and the destructor can use
        // m_backBuffer without a null test, even when initialisation fails.
        m_backBuffer = new CD3D8Surface(this, D3D8SURFACE_BACKBUFFER, 1, 1, D3DFMT_X8R8G8B8, true);
    }

    HRESULT Initialise(D3DPRESENT_PARAMETERS* parameters) { return Apply(parameters); }

    // Returns the live list, which grows with later calls and is emptied by ClearCalls; copy it to
    // keep a snapshot.
    const std::vector<std::string>& Calls() const override { return m_calls; }
    void ClearCalls() override { m_calls.clear(); }
    const std::vector<DWORD>& CursorPixels() const override { return m_cursorPixels; }

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        if (m_references == 0)
            return 0;
        // The new count is kept in a local because the member is gone after delete this.
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT TestCooperativeLevel() override {
        Record("TestCooperativeLevel()");
        // The answer is read from the test controls each time, so a test can lose the device
        // without touching this object.
        return D3D8_Controls().deviceLoss;
    }
    UINT GetAvailableTextureMem() override {
        Record("GetAvailableTextureMem()");
        return D3D8_AvailableTextureMem();
    }
    HRESULT GetDirect3D(IDirect3D8** direct3d) override {
        if (!direct3d || !m_owner)
            return D3DERR_INVALIDCALL;
        // The added reference is the caller's to release. This call and the plain state getters
        // further down leave no line in the list.
        m_owner->AddRef();
        *direct3d = m_owner;
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        if (!caps)
            return D3DERR_INVALIDCALL;
        D3D8_GetCaps(0, caps);
        return D3D_OK;
    }
    // Reports the size and format as Apply completed them, so a device created with 0 x 0 gives
    // 800 x 600. The refresh rate is a fixed 60.
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
        if (!mode)
            return D3DERR_INVALIDCALL;
        *mode = {m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 60,
                 m_parameters.BackBufferFormat};
        return D3D_OK;
    }
    HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* bitmap) override {
        CD3D8Surface* surface = static_cast<CD3D8Surface*>(bitmap);
        Record("SetCursorProperties(%u, %u, %ux%u)", x, y, surface ? surface->Width() : 0,
               surface ? surface->Height() : 0);
        // The hot spot must lie inside the image: 32 x 32 takes 0 to 31 on each axis. A refusal
        // keeps the pixels of the last accepted cursor.
        if (!surface || surface->Format() != D3DFMT_A8R8G8B8 || !surface->Pixels() ||
            x >= surface->Width() || y >= surface->Height())
            return D3DERR_INVALIDCALL;
        m_cursorPixels.resize((size_t)surface->Width() * surface->Height());
        // Copied row by row because the surface's pitch may differ from width * 4. The result is
        // packed: pixel (x, y) is at index y * width + x.
        for (UINT row = 0; row < surface->Height(); ++row)
            std::memcpy(&m_cursorPixels[(size_t)row * surface->Width()],
                        surface->Pixels() + (size_t)row * surface->Pitch(),
                        (size_t)surface->Width() * 4);
        return D3D_OK;
    }
    void SetCursorPosition(int x, int y, DWORD flags) override {
        Record("SetCursorPosition(%d, %d, %u)", x, y, flags);
    }
    BOOL ShowCursor(BOOL show) override {
        Record("ShowCursor(%d)", show);
        BOOL previous = m_cursorShown;
        // Folded to TRUE or FALSE, so the next call returns one of these two whatever non-zero
        // value came in.
        m_cursorShown = show ? TRUE : FALSE;
        return previous;
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
        Record("Reset(%ux%u, format %d, windowed %d)", parameters ? parameters->BackBufferWidth : 0,
               parameters ? parameters->BackBufferHeight : 0,
               parameters ? (int)parameters->BackBufferFormat : 0,
               parameters ? parameters->Windowed : 0);
        if (!parameters || m_inScene)
            return D3DERR_INVALIDCALL;
        // While the device is still lost the reset fails here, before D3D8_TakeResetFailure is
        // asked.
        if (D3D8_Controls().deviceLoss == D3DERR_DEVICELOST)
            return D3DERR_DEVICELOST;
        if (D3D8_TakeResetFailure())
            return D3DERR_INVALIDCALL;
        // GetBackBuffer and GetDepthStencilSurface add references to these surfaces. One that the
        // caller has not released blocks the reset, as in Direct3D, because Apply is about to
        // resize or drop them.
        if (m_backBuffer->References() > 0 || (m_depthStencil && m_depthStencil->References() > 0))
            return D3DERR_INVALIDCALL;
        HRESULT result = Apply(parameters);
        // Only a successful reset ends the loss; after a refused one Present goes on failing.
        if (SUCCEEDED(result))
            D3D8_EndDeviceLoss();
        return result;
    }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override {
        Record("Present()");
        if (m_inScene)
            return D3DERR_INVALIDCALL;
        // Every state other than D3D_OK is reported as D3DERR_DEVICELOST here;
        // TestCooperativeLevel gives the exact one.
        return D3D8_Controls().deviceLoss != D3D_OK ? D3DERR_DEVICELOST : D3D_OK;
    }
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface8** surface) override {
        Record("GetBackBuffer(%u)", index);
        if (!surface || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
            return D3DERR_INVALIDCALL;
        m_backBuffer->AddRef();
        *surface = m_backBuffer;
        return D3D_OK;
    }
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override {
        Record("CreateImageSurface(%u, %u, %d)", width, height, (int)format);
        // Each side may be 1 to 16384, and the format needs a known pixel size because the surface
        // keeps its pixels in memory. On failure the caller's pointer is left as it was.
        if (!surface || width == 0 || height == 0 || width > 16384 || height > 16384 ||
            D3D8_BytesPerPixel(format) == 0)
            return D3DERR_INVALIDCALL;
        *surface = new CD3D8Surface(this, D3D8SURFACE_IMAGE, width, height, format, true);
        return D3D_OK;
    }
    HRESULT CopyRects(IDirect3DSurface8* sourceSurface, const RECT* sourceRects, UINT count,
                      IDirect3DSurface8* destinationSurface, const POINT* points) override {
        Record("CopyRects(%u)", count);
        CD3D8Surface* source = static_cast<CD3D8Surface*>(sourceSurface);
        CD3D8Surface* destination = static_cast<CD3D8Surface*>(destinationSurface);
        // Bytes are moved without conversion, so the formats must match. The source may be the
        // back buffer, but the destination has to be an image surface.
        if (!source || !destination || source == destination || !source->Pixels() ||
            destination->Kind() != D3D8SURFACE_IMAGE || source->Format() != destination->Format())
            return D3DERR_INVALIDCALL;
        std::vector<RECT> rects;
        std::vector<POINT> at;
        // Turns the caller's arrays into one rectangle and one target point per copy, so the loop
        // below can index both lists with i. A failure returns before any pixel is copied.
        HRESULT result = D3D8_CheckCopyRects(source->Width(), source->Height(), sourceRects, count,
                                             destination, points, &rects, &at);
        if (FAILED(result))
            return result;
        const UINT bytes = D3D8_BytesPerPixel(source->Format());
        for (size_t i = 0; i < rects.size(); ++i) {
            const RECT& r = rects[i];
            // right and bottom are exclusive. With 4 bytes per pixel, {10, 20, 14, 22} copied to
            // (0, 0) moves 2 rows of 16 bytes, the first from source offset 20 * pitch + 40.
            for (LONG row = 0; row < r.bottom - r.top; ++row)
                std::memcpy(destination->Pixels() + (size_t)(at[i].y + row) * destination->Pitch() +
                                (size_t)at[i].x * bytes,
                            source->Pixels() + (size_t)(r.top + row) * source->Pitch() +
                                (size_t)r.left * bytes,
                            (size_t)(r.right - r.left) * bytes);
        }
        return D3D_OK;
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override {
        Record("GetDepthStencilSurface()");
        if (!surface)
            return D3DERR_INVALIDCALL;
        *surface = nullptr;
        // The output is already null here, so a device without a depth buffer leaves no stale
        // pointer with the caller.
        if (!m_depthStencil)
            return D3DERR_NOTFOUND;
        m_depthStencil->AddRef();
        *surface = m_depthStencil;
        return D3D_OK;
    }
    HRESULT BeginScene() override {
        Record("BeginScene()");
        // Scenes do not nest; a second BeginScene is refused and the first scene stays open.
        if (m_inScene)
            return D3DERR_INVALIDCALL;
        m_inScene = true;
        return D3D_OK;
    }
    HRESULT EndScene() override {
        Record("EndScene()");
        if (!m_inScene)
            return D3DERR_INVALIDCALL;
        m_inScene = false;
        return D3D_OK;
    }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override {
        Record("Clear(%u, %u, 0x%08x, %g, %u)", count, flags, color, z, stencil);
        // 7 is the target, depth and stencil flags together; any other bit is refused, as is a
        // count without rectangles.
        if ((count > 0 && !rects) || (flags & ~(DWORD)7) != 0)
            return D3DERR_INVALIDCALL;
        if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil)
            return D3DERR_INVALIDCALL;
        // Depth and stencil clears are checked and recorded but have no pixels to fill. The colour
        // is written as 4 raw bytes, so a back buffer with another pixel size is left unchanged
        // and the call still succeeds.
        if (!(flags & D3DCLEAR_TARGET) || D3D8_BytesPerPixel(m_backBuffer->Format()) != 4)
            return D3D_OK;
        const D3DVIEWPORT8& vp = m_state.viewport;
        D3DRECT whole = {(LONG)vp.X, (LONG)vp.Y, (LONG)(vp.X + vp.Width), (LONG)(vp.Y + vp.Height)};
        for (DWORD i = 0; i < (count > 0 ? count : 1); ++i) {
            D3DRECT r = count > 0 ? rects[i] : whole;
            // Cuts the rectangle to the viewport. With an 800 x 600 viewport at the origin, {700,
            // 500, 900, 700} fills x 700 to 799 and y 500 to 599; one wholly outside leaves an
            // empty range and fills nothing.
            LONG x1 = r.x1 > whole.x1 ? r.x1 : whole.x1, y1 = r.y1 > whole.y1 ? r.y1 : whole.y1;
            LONG x2 = r.x2 < whole.x2 ? r.x2 : whole.x2, y2 = r.y2 < whole.y2 ? r.y2 : whole.y2;
            for (LONG y = y1; y < y2; ++y)
                for (LONG x = x1; x < x2; ++x)
                    std::memcpy(m_backBuffer->Pixels() + (size_t)y * m_backBuffer->Pitch() +
                                    (size_t)x * 4,
                                &color, 4);
        }
        return D3D_OK;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        Record("SetTransform(%d)", (int)state);
        // Gives the address of the stored matrix, or null for a state the shadow does not keep;
        // GetTransform uses the same lookup.
        D3DMATRIX* slot = m_state.Transform(state);
        if (!slot || !matrix)
            return D3DERR_INVALIDCALL;
        *slot = *matrix;
        return D3D_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        D3DMATRIX* slot = m_state.Transform(state);
        if (!slot || !matrix)
            return D3DERR_INVALIDCALL;
        *matrix = *slot;
        return D3D_OK;
    }
    HRESULT SetViewport(const D3DVIEWPORT8* vp) override {
        // A null viewport leaves no line, since the line is built from its fields.
        if (vp)
            Record("SetViewport(%u, %u, %u, %u, %g, %g)", vp->X, vp->Y, vp->Width, vp->Height,
                   vp->MinZ, vp->MaxZ);
        // On an 800 x 600 buffer, X 400 with Width 400 passes and Width 401 is refused. Clear cuts
        // to the stored viewport and not to the buffer, so its writes depend on this test.
        if (!vp || vp->Width == 0 || vp->Height == 0 || vp->X + vp->Width > m_backBuffer->Width() ||
            vp->Y + vp->Height > m_backBuffer->Height() || vp->MinZ < 0.0f || vp->MaxZ > 1.0f ||
            vp->MinZ > vp->MaxZ)
            return D3DERR_INVALIDCALL;
        m_state.viewport = *vp;
        return D3D_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT8* vp) override {
        if (!vp)
            return D3DERR_INVALIDCALL;
        *vp = m_state.viewport;
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL8* material) override {
        Record("SetMaterial()");
        if (!material)
            return D3DERR_INVALIDCALL;
        m_state.material = *material;
        return D3D_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL8* material) override {
        if (!material)
            return D3DERR_INVALIDCALL;
        *material = m_state.material;
        return D3D_OK;
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override {
        Record("SetLight(%u)", index);
        // The shadow's result is returned unchanged, here and in the calls for render states and
        // stage states, so what is refused is decided there.
        return m_state.SetLight(index, light);
    }
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override {
        return m_state.GetLight(index, light);
    }
    HRESULT LightEnable(DWORD index, BOOL enable) override {
        Record("LightEnable(%u, %d)", index, enable);
        return m_state.LightEnable(index, enable);
    }
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override {
        return m_state.GetLightEnable(index, enable);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        Record("SetRenderState(%d, %u)", (int)state, value);
        return m_state.SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return m_state.GetRenderState(state, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        Record("SetTextureStageState(%u, %d, %u)", stage, (int)type, value);
        return m_state.SetStageState(stage, type, value);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                 DWORD* value) override {
        return m_state.GetStageState(stage, type, value);
    }
    HRESULT SetVertexShader(DWORD handle) override {
        Record("SetVertexShader(0x%x)", handle);
        // Only the position bits are judged. 0x142 (XYZ, diffuse, one texture) masks to 0x002 and
        // passes; 0 has no position and is refused.
        DWORD position = handle & D3DFVF_POSITION_MASK;
        if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW)
            return D3DERR_INVALIDCALL;
        m_state.vertexShader = handle;
        return D3D_OK;
    }
    HRESULT GetVertexShader(DWORD* handle) override {
        if (!handle)
            return D3DERR_INVALIDCALL;
        *handle = m_state.vertexShader;
        return D3D_OK;
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                            UINT stride) override {
        Record("DrawPrimitiveUP(%d, %u, stride %u, fvf 0x%x)", (int)type, count, stride,
               m_state.vertexShader);
        // data is tested only for null and never read, and stride is recorded but not checked.
        if (!m_inScene || !data || count == 0 || type < D3DPT_POINTLIST ||
            type > D3DPT_TRIANGLEFAN || m_state.vertexShader == 0)
            return D3DERR_INVALIDCALL;
        return D3D_OK;
    }

private:
    // Private, so outside code ends the device through Release. Its surfaces go before the
    // reference on owner is given back.
    ~CD3D8RecordingDevice() override {
        m_backBuffer->DestroyOwned();
        if (m_depthStencil)
            m_depthStencil->DestroyOwned();
        if (m_owner)
            m_owner->Release();
    }

    // Shared by creation and Reset. All checks come before the first member is changed, so a
    // refusal keeps the old surfaces, parameters and state, though the caller's struct may already
    // have defaults filled in.
    HRESULT Apply(D3DPRESENT_PARAMETERS* parameters) {
        if (!parameters || parameters->BackBufferCount > 1)
            return D3DERR_INVALIDCALL;
        // The recording device stands for any hardware: every depth format goes.
        if (parameters->EnableAutoDepthStencil &&
            !IsDepthFormat(parameters->AutoDepthStencilFormat))
            return D3DERR_INVALIDCALL;
        // Width and height are completed separately, in the caller's struct: 0 x 480 becomes 800 x
        // 480.
        if (parameters->BackBufferWidth == 0)
            parameters->BackBufferWidth = 800;
        if (parameters->BackBufferHeight == 0)
            parameters->BackBufferHeight = 600;
        if (parameters->BackBufferFormat == D3DFMT_UNKNOWN)
            parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
        if (D3D8_BytesPerPixel(parameters->BackBufferFormat) == 0)
            return D3DERR_INVALIDCALL;
        m_parameters = *parameters;
        // Resized rather than replaced, so the back buffer is the same object across resets.
        m_backBuffer->Resize(parameters->BackBufferWidth, parameters->BackBufferHeight,
                             parameters->BackBufferFormat);
        if (parameters->EnableAutoDepthStencil) {
            if (!m_depthStencil)
                m_depthStencil = new CD3D8Surface(this, D3D8SURFACE_DEPTHSTENCIL, 1, 1,
                                                  parameters->AutoDepthStencilFormat, false);
            m_depthStencil->Resize(parameters->BackBufferWidth, parameters->BackBufferHeight,
                                   parameters->AutoDepthStencilFormat);
        } else if (m_depthStencil) {
            // With the pointer null, Clear refuses depth and stencil flags and
            // GetDepthStencilSurface reports D3DERR_NOTFOUND.
            m_depthStencil->DestroyOwned();
            m_depthStencil = nullptr;
        }
        m_state.Reset(parameters->BackBufferWidth, parameters->BackBufferHeight,
                      parameters->EnableAutoDepthStencil);
        return D3D_OK;
    }

    // The attribute counts the hidden this as argument 1, so the format is 2 and its values start
    // at 3.
    void Record(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        char line[256];
        va_list args;
        va_start(args, format);
        // A longer line is cut to 255 characters and still ends in a zero.
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        m_calls.push_back(line);
    }

    IDirect3D8* m_owner;
    ULONG m_references = 1;
    bool m_inScene = false;
    BOOL m_cursorShown = FALSE;
    CD3D8Surface* m_backBuffer;
    CD3D8Surface* m_depthStencil = nullptr;
    D3DPRESENT_PARAMETERS m_parameters;
    SD3D8StateShadow m_state;
    std::vector<std::string> m_calls;
    std::vector<DWORD> m_cursorPixels;
};

} // namespace

IDirect3DDevice8* D3D8Record_CreateDevice(IDirect3D8* owner, D3DPRESENT_PARAMETERS* parameters) {
    CD3D8RecordingDevice* device = new CD3D8RecordingDevice(owner);
    if (FAILED(device->Initialise(parameters))) {
        // Drops the only reference, which deletes the device and gives back its reference on
        // owner.
        device->Release();
        return nullptr;
    }
    return device;
}

// Adds no reference, so the recorder may be used only while the caller holds the device. Null in
// gives null out.
ID3D8Recorder* D3D8Record_Recorder(IDirect3DDevice8* device) {
    return dynamic_cast<CD3D8RecordingDevice*>(device);
}
