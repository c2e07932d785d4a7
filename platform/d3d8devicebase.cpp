/*
 * Implements the common half of a Direct3D 8 device: it checks arguments, keeps a shadow of the
 * device state and counts references, while calls such as ShowFrame, ClearRects, ReadBackBuffer
 * and Draw do the output. Setters store into m_state, and Clear and DrawPrimitiveUP later read the
 * viewport and vertex format from there. ApplyParameters has to succeed before the buffers have a
 * real size, and Reset runs it again. Drawing must lie between BeginScene and EndScene, while
 * Present and Reset are refused there. The loss value in D3D8_Controls() is shared by
 * TestCooperativeLevel, Present and Reset.
 */
#include "platform/d3d8devicebase.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The plain fields of the shadow go in and out whole; a NULL pointer (or no such field) is
// an invalid call.
template <typename T>
HRESULT CopyState(const T* from, T* to) {
    if (!from || !to)
        return D3DERR_INVALIDCALL;
    *to = *from;
    return D3D_OK;
}

} // namespace

// The back buffer starts as a 1x1 surface and gets its real size in ApplyParameters. It exists
// from here until the destructor, which is why the other methods use m_backBuffer without a null
// check. The depth-stencil buffer, by contrast, may be null at any time.
CD3D8DeviceBase::CD3D8DeviceBase(IDirect3D8* owner, UINT adapter, bool memoryBackBuffer)
    : m_owner(owner), m_adapter(adapter) {
    if (m_owner)
        m_owner->AddRef();
    std::memset(&m_parameters, 0, sizeof(m_parameters));
    m_backBuffer =
        new CD3D8Surface(this, D3D8SURFACE_BACKBUFFER, 1, 1, D3DFMT_X8R8G8B8, memoryBackBuffer);
}

CD3D8DeviceBase::~CD3D8DeviceBase() {
    // The device's own hold on its buffers is not part of their reference count: Reset reads
    // References() > 0 as a caller still holding one. They therefore end through DestroyOwned, not
    // Release.
    m_backBuffer->DestroyOwned();
    if (m_depthStencil)
        m_depthStencil->DestroyOwned();
    if (m_owner)
        m_owner->Release();
}

// Checks the thread even when recording is off, then records the call. Callers run it ahead of
// their argument checks, so refused calls are recorded too; the arguments passed must therefore be
// readable even when the call is invalid.
void CD3D8DeviceBase::Enter(const char* call, const char* format, ...) {
    CheckThread(call);
    if (!RecordsCalls())
        return;
    va_list args;
    va_start(args, format);
    NoteArguments(format, args);
    va_end(args);
}

void CD3D8DeviceBase::Note(const char* format, ...) {
    if (!RecordsCalls())
        return;
    va_list args;
    va_start(args, format);
    NoteArguments(format, args);
    va_end(args);
}

void CD3D8DeviceBase::NoteArguments(const char* format, va_list args) {
    char line[256];
    // Longer text is cut to 255 characters plus the terminator. The va_list is used up here, so a
    // caller must not read it again before va_end.
    std::vsnprintf(line, sizeof(line), format, args);
    RecordCall(line);
}

ULONG CD3D8DeviceBase::AddRef() {
    return ++m_references;
}

ULONG CD3D8DeviceBase::Release() {
    if (m_references == 0)
        return 0;
    // The count is kept in a local because no member may be read after delete this. With two
    // references left, this returns 1 and the device lives on; the next call returns 0 and
    // destroys it.
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CD3D8DeviceBase::TestCooperativeLevel() {
    Enter("TestCooperativeLevel", "TestCooperativeLevel()");
    return D3D8_Controls().deviceLoss;
}

UINT CD3D8DeviceBase::GetAvailableTextureMem() {
    Note("GetAvailableTextureMem()");
    return D3D8_AvailableTextureMem();
}

HRESULT CD3D8DeviceBase::GetDirect3D(IDirect3D8** direct3d) {
    if (!direct3d || !m_owner)
        return D3DERR_INVALIDCALL;
    m_owner->AddRef();
    *direct3d = m_owner;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps)
        return D3DERR_INVALIDCALL;
    D3D8_GetCaps(m_adapter, caps);
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::SetCursorProperties(UINT hotSpotX, UINT hotSpotY,
                                             IDirect3DSurface8* bitmap) {
    // The cast is unchecked, so the bitmap must be a CD3D8Surface. Null stays null, which the
    // recording below allows for before the call is refused.
    CD3D8Surface* surface = static_cast<CD3D8Surface*>(bitmap);
    Enter("SetCursorProperties", "SetCursorProperties(%u, %u, %ux%u)", hotSpotX, hotSpotY,
          surface ? surface->Width() : 0, surface ? surface->Height() : 0);
    // The hot spot must be a pixel of the image: for a width of 32, hotSpotX may be 0 to 31. A
    // surface without pixels in memory is refused as well.
    if (!surface || surface->Format() != D3DFMT_A8R8G8B8 || !surface->Pixels() ||
        hotSpotX >= surface->Width() || hotSpotY >= surface->Height())
        return D3DERR_INVALIDCALL;
    return SetCursorImage(hotSpotX, hotSpotY, surface);
}

void CD3D8DeviceBase::SetCursorPosition(int x, int y, DWORD flags) {
    Note("SetCursorPosition(%d, %d, %u)", x, y, flags);
    // The device cursor is the pointer's own image, so it already sits where the pointer
    // is; nothing is warped.
    m_cursorX = x;
    m_cursorY = y;
}

BOOL CD3D8DeviceBase::ShowCursor(BOOL show) {
    Enter("ShowCursor", "ShowCursor(%d)", show);
    // Returns the state before the call, and any nonzero argument is stored as TRUE. ShowCursor(5)
    // on a hidden cursor returns FALSE and leaves TRUE.
    BOOL previous = m_cursorShown;
    m_cursorShown = show ? TRUE : FALSE;
    CursorShown(m_cursorShown);
    return previous;
}

HRESULT CD3D8DeviceBase::Reset(D3DPRESENT_PARAMETERS* parameters) {
    Enter(
        "Reset", "Reset(%ux%u, format %d, windowed %d)",
        parameters ? parameters->BackBufferWidth : 0, parameters ? parameters->BackBufferHeight : 0,
        parameters ? (int)parameters->BackBufferFormat : 0, parameters ? parameters->Windowed : 0);
    if (!parameters || m_inScene)
        return D3DERR_INVALIDCALL;
    // Only D3DERR_DEVICELOST refuses the reset. Another loss value, such as D3DERR_DEVICENOTRESET,
    // lets it go on, since a reset is the way out of that state.
    if (D3D8_Controls().deviceLoss == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    if (D3D8_TakeResetFailure())
        return D3DERR_INVALIDCALL;
    // The buffers a reset replaces must not be held by anyone.
    if (m_backBuffer->References() > 0 || (m_depthStencil && m_depthStencil->References() > 0))
        return D3DERR_INVALIDCALL;
    HRESULT result = ApplyParameters(parameters);
    // The loss ends only once the new parameters are in force. After a failed reset,
    // TestCooperativeLevel keeps reporting it and Present keeps refusing.
    if (SUCCEEDED(result))
        D3D8_EndDeviceLoss();
    return result;
}

HRESULT CD3D8DeviceBase::ApplyParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (!parameters || parameters->BackBufferCount > 1)
        return D3DERR_INVALIDCALL;
    // Runs before the format check and before the parameters are copied, so both see the structure
    // as this call leaves it. No member is written in this method until both have passed.
    HRESULT prepared = PrepareParameters(parameters);
    if (FAILED(prepared))
        return prepared;
    if (D3D8_BytesPerPixel(parameters->BackBufferFormat) == 0)
        return D3DERR_INVALIDCALL;
    m_parameters = *parameters;
    m_backBuffer->Resize(parameters->BackBufferWidth, parameters->BackBufferHeight,
                         parameters->BackBufferFormat);
    // An existing depth-stencil surface is kept and resized. When the new parameters ask for none,
    // the pointer must go back to null, because Clear and GetDepthStencilSurface take null to mean
    // that there is no such buffer.
    if (parameters->EnableAutoDepthStencil) {
        if (!m_depthStencil)
            m_depthStencil = new CD3D8Surface(this, D3D8SURFACE_DEPTHSTENCIL, 1, 1,
                                              parameters->AutoDepthStencilFormat, false);
        m_depthStencil->Resize(parameters->BackBufferWidth, parameters->BackBufferHeight,
                               parameters->AutoDepthStencilFormat);
    } else if (m_depthStencil) {
        m_depthStencil->DestroyOwned();
        m_depthStencil = nullptr;
    }
    // A reset puts every state back to its default.
    m_state.Reset(parameters->BackBufferWidth, parameters->BackBufferHeight,
                  parameters->EnableAutoDepthStencil);
    // Comes last, so that the buffers, m_parameters and m_state already hold the new values when
    // it runs.
    ParametersApplied(*parameters);
    return D3D_OK;
}

// The rectangles, window and region are ignored. Any loss value other than D3D_OK comes back as
// D3DERR_DEVICELOST; TestCooperativeLevel gives the exact one.
HRESULT CD3D8DeviceBase::Present(const RECT*, const RECT*, HWND, const void*) {
    Enter("Present", "Present()");
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    if (D3D8_Controls().deviceLoss != D3D_OK)
        return D3DERR_DEVICELOST;
    ShowFrame();
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                                       IDirect3DSurface8** surface) {
    Enter("GetBackBuffer", "GetBackBuffer(%u)", index);
    if (!surface || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // The caller owns this reference, and Reset fails until it is released.
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                            IDirect3DSurface8** surface) {
    Enter("CreateImageSurface", "CreateImageSurface(%u, %u, %d)", width, height, (int)format);
    if (!surface || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        D3D8_BytesPerPixel(format) == 0)
        return D3DERR_INVALIDCALL;
    *surface = new CD3D8Surface(this, D3D8SURFACE_IMAGE, width, height, format, true);
    return D3D_OK;
}

// Does no checks of its own. Both surfaces must have pixels in memory and share one format, as the
// source's pixel size is used for both, and the rectangle must fit at each end.
void CD3D8DeviceBase::CopyMemoryRect(CD3D8Surface* source, const RECT& rect,
                                     CD3D8Surface* destination, POINT at) {
    const UINT bytes = D3D8_BytesPerPixel(source->Format());
    const UINT width = (UINT)(rect.right - rect.left), height = (UINT)(rect.bottom - rect.top);
    for (UINT row = 0; row < height; ++row) {
        // Goes row by row because the two pitches may differ. For a rectangle from (2, 1) to (6,
        // 3) at 4 bytes per pixel, it copies 16 bytes for each of 2 rows, the first starting 8
        // bytes into source row 1.
        const BYTE* from = source->Pixels() + (size_t)(rect.top + (LONG)row) * source->Pitch() +
                           (size_t)rect.left * bytes;
        BYTE* to = destination->Pixels() + (size_t)(at.y + (LONG)row) * destination->Pitch() +
                   (size_t)at.x * bytes;
        std::memcpy(to, from, (size_t)width * bytes);
    }
}

HRESULT CD3D8DeviceBase::CopyRects(IDirect3DSurface8* sourceSurface, const RECT* sourceRects,
                                   UINT count, IDirect3DSurface8* destinationSurface,
                                   const POINT* points) {
    Enter("CopyRects", "CopyRects(%u)", count);
    CD3D8Surface* source = static_cast<CD3D8Surface*>(sourceSurface);
    CD3D8Surface* destination = static_cast<CD3D8Surface*>(destinationSurface);
    // A source is the back buffer or a surface in memory (never the depth-stencil buffer).
    if (!source || !destination || source == destination ||
        destination->Kind() != D3D8SURFACE_IMAGE ||
        (source->Kind() != D3D8SURFACE_BACKBUFFER && !source->Pixels()) ||
        source->Format() != destination->Format())
        return D3DERR_INVALIDCALL;
    // The check fills both lists, and at[i] is the target of rects[i]. The loop follows the size
    // of the list, not count.
    std::vector<RECT> rects;
    std::vector<POINT> at;
    HRESULT result = D3D8_CheckCopyRects(source->Width(), source->Height(), sourceRects, count,
                                         destination, points, &rects, &at);
    if (FAILED(result))
        return result;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (source->Kind() != D3D8SURFACE_BACKBUFFER)
            CopyMemoryRect(source, rects[i], destination, at[i]);
        else if (!ReadBackBuffer(rects[i], destination, at[i]))
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetDepthStencilSurface(IDirect3DSurface8** surface) {
    Enter("GetDepthStencilSurface", "GetDepthStencilSurface()");
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (!m_depthStencil)
        return D3DERR_NOTFOUND;
    m_depthStencil->AddRef();
    *surface = m_depthStencil;
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene fails until EndScene clears the flag.
HRESULT CD3D8DeviceBase::BeginScene() {
    Enter("BeginScene", "BeginScene()");
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::EndScene() {
    Enter("EndScene", "EndScene()");
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                               float z, DWORD stencil) {
    Enter("Clear", "Clear(%u, %u, 0x%08x, %g, %u)", count, flags, color, z, stencil);
    // The mask 7 covers the target, depth and stencil bits; a flag of 8 or above is refused.
    if ((count > 0 && !rects) || (flags & ~(DWORD)7) != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& vp = m_state.viewport;
    const D3DRECT whole = {(LONG)vp.X, (LONG)vp.Y, (LONG)(vp.X + vp.Width),
                           (LONG)(vp.Y + vp.Height)};
    std::vector<D3DRECT> inside;
    // With a count of 0 the loop still runs once, for the whole viewport. For a viewport from (10,
    // 10) to (110, 110), a rectangle from (0, 0) to (50, 50) is cut to (10, 10) to (50, 50), and
    // one starting at x = 200 is dropped.
    for (DWORD i = 0; i < (count > 0 ? count : 1); ++i) {
        const D3DRECT r = count > 0 ? rects[i] : whole;
        // Only the part inside the viewport.
        const D3DRECT cut = {r.x1 > whole.x1 ? r.x1 : whole.x1, r.y1 > whole.y1 ? r.y1 : whole.y1,
                             r.x2 < whole.x2 ? r.x2 : whole.x2, r.y2 < whole.y2 ? r.y2 : whole.y2};
        if (cut.x1 < cut.x2 && cut.y1 < cut.y2)
            inside.push_back(cut);
    }
    // The list can be empty when every rectangle lay outside. A count of 0 then means nothing is
    // left to clear, not the whole viewport as in the arguments of Clear.
    ClearRects(inside.data(), (DWORD)inside.size(), flags, color, z, stencil);
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Enter("SetTransform", "SetTransform(%d)", (int)state);
    return CopyState(matrix, m_state.Transform(state));
}

// Like the other getters of shadow state below, this skips Enter, so it is neither recorded nor
// checked for its thread.
HRESULT CD3D8DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    return CopyState(m_state.Transform(state), matrix);
}

HRESULT CD3D8DeviceBase::SetViewport(const D3DVIEWPORT8* viewport) {
    // Enter is split in two here because recording reads through the pointer. A null viewport
    // still gets its thread check before it is refused.
    CheckThread("SetViewport");
    if (viewport)
        Note("SetViewport(%u, %u, %u, %u, %g, %g)", viewport->X, viewport->Y, viewport->Width,
             viewport->Height, viewport->MinZ, viewport->MaxZ);
    // The viewport must lie within the back buffer: at a width of 640, X = 600 allows a Width of
    // 40 but not 41. A refused viewport leaves the old one in place.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > m_backBuffer->Width() ||
        viewport->Y + viewport->Height > m_backBuffer->Height() || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetViewport(D3DVIEWPORT8* viewport) {
    return CopyState(&m_state.viewport, viewport);
}

HRESULT CD3D8DeviceBase::SetMaterial(const D3DMATERIAL8* material) {
    Enter("SetMaterial", "SetMaterial()");
    return CopyState(material, &m_state.material);
}

HRESULT CD3D8DeviceBase::GetMaterial(D3DMATERIAL8* material) {
    return CopyState(&m_state.material, material);
}

HRESULT CD3D8DeviceBase::SetLight(DWORD index, const D3DLIGHT8* light) {
    Enter("SetLight", "SetLight(%u)", index);
    return m_state.SetLight(index, light);
}

HRESULT CD3D8DeviceBase::GetLight(DWORD index, D3DLIGHT8* light) {
    return m_state.GetLight(index, light);
}

HRESULT CD3D8DeviceBase::LightEnable(DWORD index, BOOL enable) {
    Enter("LightEnable", "LightEnable(%u, %d)", index, enable);
    return m_state.LightEnable(index, enable);
}

HRESULT CD3D8DeviceBase::GetLightEnable(DWORD index, BOOL* enable) {
    return m_state.GetLightEnable(index, enable);
}

HRESULT CD3D8DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Enter("SetRenderState", "SetRenderState(%d, %u)", (int)state, value);
    return m_state.SetRenderState(state, value);
}

HRESULT CD3D8DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    return m_state.GetRenderState(state, value);
}

HRESULT CD3D8DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD value) {
    Enter("SetTextureStageState", "SetTextureStageState(%u, %d, %u)", stage, (int)type, value);
    return m_state.SetStageState(stage, type, value);
}

HRESULT CD3D8DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD* value) {
    return m_state.GetStageState(stage, type, value);
}

bool CD3D8DeviceBase::AcceptsVertexFormat(DWORD fvf) const {
    // Only the position bits decide. 0x42, a plain position with diffuse colour, gives 2 and
    // passes, while 0x6, a position with a blend weight, is refused, as is 0.
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    return position == D3DFVF_XYZ || position == D3DFVF_XYZRHW;
}

// The handle is taken as a vertex format code, and a refused one leaves the current format
// unchanged.
HRESULT CD3D8DeviceBase::SetVertexShader(DWORD handle) {
    Enter("SetVertexShader", "SetVertexShader(0x%x)", handle);
    if (!AcceptsVertexFormat(handle))
        return D3DERR_INVALIDCALL;
    m_state.vertexShader = handle;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetVertexShader(DWORD* handle) {
    return CopyState(&m_state.vertexShader, handle);
}

HRESULT CD3D8DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                         const void* data, UINT stride) {
    Enter("DrawPrimitiveUP", "DrawPrimitiveUP(%d, %u, stride %u, fvf 0x%x)", (int)type,
          primitiveCount, stride, m_state.vertexShader);
    // A zero vertexShader means that no format is set, so there would be no way to read the
    // vertices.
    if (!m_inScene || !data || primitiveCount == 0 || type < D3DPT_POINTLIST ||
        type > D3DPT_TRIANGLEFAN || m_state.vertexShader == 0)
        return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, data, stride);
}
