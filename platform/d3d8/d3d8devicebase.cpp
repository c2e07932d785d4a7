/*
 * Carries out the Direct3D 8 device calls up to the point of drawing: it checks arguments, keeps a
 * shadow of the device state, owns the back buffer and depth-stencil surface, and hands accepted
 * work on to Draw, ClearRects, ShowFrame and their like. Setters write through Target() and, while
 * a state block is being recorded, mark the field there; getters and draws read m_state.
 * ApplyParameters gives the buffers their real size, and draws need an open scene, while Present
 * and Reset need a closed one. Default-pool resources are counted as they come and go, because
 * Reset is refused while one is left.
 */
#include "platform/d3d8/d3d8devicebase.h"

#include "platform/d3d8/d3d8resource.h"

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

// Largest buffer, texture side and primitive count a device takes: well above anything the
// game makes, low enough that no size computation overflows.
const UINT kMaxBufferLength = 64u * 1024u * 1024u;
// At this limit a triangle list names 3 * 1,048,575 = 3,145,725 vertices, which still fits a UINT
// with plenty of room.
const UINT kMaxPrimitiveCount = 0xFFFFF; // the caps' MaxPrimitiveCount

// Gives the number a texture has in the recorded calls, with 0 standing for no texture. The cast
// relies on the pointer being one of this device's own CD3D8Texture objects; a foreign
// implementation of the interface would be misread.
UINT TextureId(IDirect3DBaseTexture8* texture) {
    return texture ? static_cast<CD3D8Texture*>(texture)->Id() : 0;
}

UINT BufferId(IDirect3DVertexBuffer8* buffer) {
    return buffer ? static_cast<CD3D8VertexBuffer*>(buffer)->Id() : 0;
}

UINT BufferId(IDirect3DIndexBuffer8* buffer) {
    return buffer ? static_cast<CD3D8IndexBuffer*>(buffer)->Id() : 0;
}

// Shared by CreateRenderTarget and CreateTexture, so both accept the same formats. A8R8G8B8 is let
// through even where the display does not offer it.
bool RenderTargetFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || D3D8_DisplayFormatOffered(format);
}

} // namespace

// Takes a reference on the owner, if there is one, and makes a 1x1 back buffer as a placeholder.
// The surface object exists from here until the destructor; ApplyParameters only resizes it, so
// m_backBuffer can be used without a null test.
CD3D8DeviceBase::CD3D8DeviceBase(IDirect3D8* owner, UINT adapter, bool memoryBackBuffer)
    : m_owner(owner), m_adapter(adapter) {
    if (m_owner)
        m_owner->AddRef();
    std::memset(&m_parameters, 0, sizeof(m_parameters));
    m_backBuffer =
        new CD3D8Surface(this, D3D8SURFACE_BACKBUFFER, 1, 1, D3DFMT_X8R8G8B8, memoryBackBuffer);
}

// Teardown goes from the outside in: bindings and blocks first, then the two surfaces the device
// owns, and the owner's reference last, since the owner may go away with it.
CD3D8DeviceBase::~CD3D8DeviceBase() {
    // What is still bound (or held by a state block) was released by its owner: it goes
    // with the device.
    DropBindingsAndBlocks();
    m_backBuffer->DestroyOwned();
    if (m_depthStencil)
        m_depthStencil->DestroyOwned();
    if (m_owner)
        m_owner->Release();
}

// Opening step of a checked call: the thread check runs whether or not calls are being recorded,
// and the text is only formatted when they are. Callers put it before their argument checks, so
// refused calls show up in the record too.
void CD3D8DeviceBase::Enter(const char* call, const char* format, ...) {
    CheckThread(call);
    if (!RecordsCalls())
        return;
    va_list args;
    va_start(args, format);
    NoteArguments(format, args);
    va_end(args);
}

// Records without the thread check. It serves calls that need none, and those that ran CheckThread
// themselves because their text depends on a result or on a pointer that may be null.
void CD3D8DeviceBase::Note(const char* format, ...) {
    if (!RecordsCalls())
        return;
    va_list args;
    va_start(args, format);
    NoteArguments(format, args);
    va_end(args);
}

void CD3D8DeviceBase::NoteArguments(const char* format, va_list args) {
    // vsnprintf cuts longer text to 255 characters and ends it with a zero, so an overlong call is
    // shortened in the record and does not overrun the buffer.
    char line[256];
    std::vsnprintf(line, sizeof(line), format, args);
    RecordCall(line);
}

ULONG CD3D8DeviceBase::AddRef() {
    return ++m_references;
}

// Deletes the device when the count falls to zero, so no member may be touched after that and the
// remaining count is kept in a local. A count already at zero is left alone: a Release arriving
// while the destructor runs can neither wrap the count nor delete twice.
ULONG CD3D8DeviceBase::Release() {
    if (m_references == 0)
        return 0;
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// Reports the loss state as it stands. Present turns any state other than D3D_OK into
// D3DERR_DEVICELOST, while Reset refuses only D3DERR_DEVICELOST itself, so a caller polls here
// until a reset is allowed.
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
    // The caller gets its own reference and has to release it, as COM demands.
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
    // The size is read for the record before the bitmap has been checked, hence the null tests
    // here; a null bitmap is recorded as 0x0.
    CD3D8Surface* surface = static_cast<CD3D8Surface*>(bitmap);
    Enter("SetCursorProperties", "SetCursorProperties(%u, %u, %ux%u)", hotSpotX, hotSpotY,
          surface ? surface->Width() : 0, surface ? surface->Height() : 0);
    // The hot spot has to be a pixel of the bitmap: a 32x32 image takes 0 to 31 in each direction
    // and refuses 32. The bitmap also needs pixels in memory, which Pixels() reports as non-null.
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
    BOOL previous = m_cursorShown;
    // Any nonzero argument is stored as TRUE, so the value returned by the next call is exactly
    // TRUE or FALSE.
    m_cursorShown = show ? TRUE : FALSE;
    CursorShown(m_cursorShown);
    return previous;
}

// Brings the device back with new parameters. The tests that come before DropBindingsAndBlocks
// leave the device as it was; after that call even a refused reset has already cost the caller its
// bindings and state blocks. Loss is ended only once ApplyParameters has succeeded, so a failed
// attempt can be repeated.
HRESULT CD3D8DeviceBase::Reset(D3DPRESENT_PARAMETERS* parameters) {
    Enter(
        "Reset", "Reset(%ux%u, format %d, windowed %d)",
        parameters ? parameters->BackBufferWidth : 0, parameters ? parameters->BackBufferHeight : 0,
        parameters ? (int)parameters->BackBufferFormat : 0, parameters ? parameters->Windowed : 0);
    if (!parameters || m_inScene)
        return D3DERR_INVALIDCALL;
    // Only the fully lost state blocks a reset. A device reporting D3DERR_DEVICENOTRESET goes on,
    // since a reset is what it is waiting for.
    if (D3D8_Controls().deviceLoss == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    if (D3D8_TakeResetFailure())
        return D3DERR_INVALIDCALL;
    // The buffers a reset replaces must not be held by anyone.
    if (m_backBuffer->References() > 0 || (m_depthStencil && m_depthStencil->References() > 0))
        return D3DERR_INVALIDCALL;
    // A reset loses every state: bindings and state blocks go first, so that what only they
    // held is released. Then no default-pool resource (render target, dynamic buffer) may be
    // left, as the platform demands; the managed pool survives.
    DropBindingsAndBlocks();
    // The count can only be judged now, because dropping the bindings may have released the last
    // reference to a default-pool resource. What remains is held by the caller, who has to release
    // it and call Reset again.
    if (m_defaultPoolObjects > 0)
        return D3DERR_INVALIDCALL;
    HRESULT result = ApplyParameters(parameters);
    if (SUCCEEDED(result))
        D3D8_EndDeviceLoss();
    return result;
}

// Checks the parameters, then sizes the buffers and resets the state to match. Everything that can
// refuse comes before m_parameters is written, so a failure leaves the stored parameters and both
// surfaces unchanged. A back buffer count of 0 or 1 is accepted.
HRESULT CD3D8DeviceBase::ApplyParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (!parameters || parameters->BackBufferCount > 1)
        return D3DERR_INVALIDCALL;
    HRESULT prepared = PrepareParameters(parameters);
    if (FAILED(prepared))
        return prepared;
    // Tested after PrepareParameters, which receives the parameters through a non-const pointer
    // and can alter them; the format checked here is therefore the one that gets used.
    if (D3D8_BytesPerPixel(parameters->BackBufferFormat) == 0)
        return D3DERR_INVALIDCALL;
    m_parameters = *parameters;
    m_backBuffer->Resize(parameters->BackBufferWidth, parameters->BackBufferHeight,
                         parameters->BackBufferFormat);
    if (parameters->EnableAutoDepthStencil) {
        // An existing depth-stencil surface is kept and resized. A new one starts at 1x1 and takes
        // its real size from the Resize call that both cases share.
        if (!m_depthStencil)
            m_depthStencil = new CD3D8Surface(this, D3D8SURFACE_DEPTHSTENCIL, 1, 1,
                                              parameters->AutoDepthStencilFormat, false);
        m_depthStencil->Resize(parameters->BackBufferWidth, parameters->BackBufferHeight,
                               parameters->AutoDepthStencilFormat);
    } else if (m_depthStencil) {
        m_depthStencil->DestroyOwned();
        // Cleared because a null pointer is how Clear, GetDepthStencilSurface and Reset know that
        // there is no depth-stencil buffer.
        m_depthStencil = nullptr;
    }
    // A reset puts every state back to its default.
    m_state.Reset(parameters->BackBufferWidth, parameters->BackBufferHeight,
                  parameters->EnableAutoDepthStencil);
    ParametersApplied(*parameters);
    return D3D_OK;
}

// Shows the whole frame; the rectangles, the window override and the dirty region are ignored. The
// scene has to be closed first, and a lost device is reported to the caller before ShowFrame is
// reached.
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
    // There is a single back buffer, so index 0 is the only one that exists.
    if (!surface || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                            IDirect3DSurface8** surface) {
    Enter("CreateImageSurface", "CreateImageSurface(%u, %u, %d)", width, height, (int)format);
    // With sides of at most 16384, even a full-size surface at 4 bytes per pixel comes to 16384 *
    // 16384 * 4 = 1 GiB, which still fits 32 bits.
    if (!surface || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        D3D8_BytesPerPixel(format) == 0)
        return D3DERR_INVALIDCALL;
    *surface = new CD3D8Surface(this, D3D8SURFACE_IMAGE, width, height, format, true);
    return D3D_OK;
}

// Copies row by row because the two surfaces may have different pitches. The rectangle must
// already lie inside both surfaces and the formats must match, since one pixel size serves both
// sides. With 4-byte pixels, a pitch of 256 and a rectangle from (8, 2) to (24, 4), the first row
// starts at 2 * 256 + 8 * 4 = 544 and 64 bytes are copied for each of two rows.
void CD3D8DeviceBase::CopyMemoryRect(CD3D8Surface* source, const RECT& rect,
                                     CD3D8Surface* destination, POINT at) {
    const UINT bytes = D3D8_BytesPerPixel(source->Format());
    const UINT width = (UINT)(rect.right - rect.left), height = (UINT)(rect.bottom - rect.top);
    for (UINT row = 0; row < height; ++row) {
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
    // Between the back buffer and surfaces in memory, or between two of those; never the
    // depth-stencil buffer.
    const bool fromBack = source && source->Kind() == D3D8SURFACE_BACKBUFFER;
    const bool toBack = destination && destination->Kind() == D3D8SURFACE_BACKBUFFER;
    // The InMemory() tests skip the back buffer because ReadBackBuffer and WriteBackBuffer handle
    // it, while any other surface is reached through its pixel pointer. No format conversion is
    // done, so the formats have to be equal.
    if (!source || !destination || source == destination || (fromBack && toBack) ||
        destination->Kind() == D3D8SURFACE_DEPTHSTENCIL ||
        source->Kind() == D3D8SURFACE_DEPTHSTENCIL || (!fromBack && !source->InMemory()) ||
        (!toBack && !destination->InMemory()) || source->IsLocked() ||
        source->Format() != destination->Format())
        return D3DERR_INVALIDCALL;
    std::vector<RECT> rects;
    std::vector<POINT> at;
    // Fills rects and at as parallel lists, one target point for each source rectangle, before any
    // pixel moves. A list refused here leaves the destination unchanged.
    HRESULT result = D3D8_CheckCopyRects(source->Width(), source->Height(), sourceRects, count,
                                         destination, points, &rects, &at);
    if (FAILED(result))
        return result;
    for (size_t i = 0; i < rects.size(); ++i) {
        bool copied = true;
        if (fromBack)
            copied = ReadBackBuffer(rects[i], destination, at[i]);
        else if (toBack)
            copied = WriteBackBuffer(source, rects[i], at[i]);
        else
            CopyMemoryRect(source, rects[i], destination, at[i]);
        // Rectangles copied before a failing one stay in the destination; nothing is rolled back.
        if (!copied)
            return D3DERR_INVALIDCALL;
    }
    if (!toBack)
        destination->Written();
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetDepthStencilSurface(IDirect3DSurface8** surface) {
    Enter("GetDepthStencilSurface", "GetDepthStencilSurface()");
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Having no depth-stencil buffer is not an invalid call but its own result, and the caller's
    // pointer has already been set to null by then.
    if (!m_depthStencil)
        return D3DERR_NOTFOUND;
    m_depthStencil->AddRef();
    *surface = m_depthStencil;
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene without an EndScene between them is refused. The flag
// set here is what CheckDraw requires and what Present and Reset refuse.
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

// Clears the given rectangles, or the whole viewport when count is 0, after cutting them to the
// viewport. The cut uses the live viewport in m_state, even while a state block is being recorded.
HRESULT CD3D8DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                               float z, DWORD stencil) {
    Enter("Clear", "Clear(%u, %u, 0x%08x, %g, %u)", count, flags, color, z, stencil);
    // 7 is D3DCLEAR_TARGET, D3DCLEAR_ZBUFFER and D3DCLEAR_STENCIL together (1 + 2 + 4); any other
    // bit makes the call invalid.
    if ((count > 0 && !rects) || (flags & ~(DWORD)7) != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& vp = m_state.viewport;
    const D3DRECT whole = {(LONG)vp.X, (LONG)vp.Y, (LONG)(vp.X + vp.Width),
                           (LONG)(vp.Y + vp.Height)};
    std::vector<D3DRECT> inside;
    // A count of 0 still makes one pass, in which r is the viewport itself and the cut leaves it
    // unchanged.
    for (DWORD i = 0; i < (count > 0 ? count : 1); ++i) {
        const D3DRECT r = count > 0 ? rects[i] : whole;
        // Only the part inside the viewport.
        const D3DRECT cut = {r.x1 > whole.x1 ? r.x1 : whole.x1, r.y1 > whole.y1 ? r.y1 : whole.y1,
                             r.x2 < whole.x2 ? r.x2 : whole.x2, r.y2 < whole.y2 ? r.y2 : whole.y2};
        // A rectangle that misses the viewport ends up with its edges crossed or equal and is
        // dropped. In a 640x480 viewport at the origin, (600, 400)-(700, 500) becomes (600,
        // 400)-(640, 480), while (700, 0)-(800, 100) becomes (700, 0)-(640, 100) and goes.
        if (cut.x1 < cut.x2 && cut.y1 < cut.y2)
            inside.push_back(cut);
    }
    ClearRects(inside.data(), (DWORD)inside.size(), flags, color, z, stencil);
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Enter("SetTransform", "SetTransform(%d)", (int)state);
    // An unknown transform and a null matrix both end in CopyState's null test. The mark is set
    // only after success, so a recorded block lists just what was really written.
    HRESULT result = CopyState(matrix, Target().Transform(state));
    if (SUCCEEDED(result) && m_recording)
        m_recording->MarkTransform(state);
    return result;
}

HRESULT CD3D8DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    return CopyState(m_state.Transform(state), matrix);
}

HRESULT CD3D8DeviceBase::SetViewport(const D3DVIEWPORT8* viewport) {
    // The thread check stands apart from the record here because the text reads the viewport's
    // fields, which a null pointer does not have.
    CheckThread("SetViewport");
    if (viewport)
        Note("SetViewport(%u, %u, %u, %u, %g, %g)", viewport->X, viewport->Y, viewport->Width,
             viewport->Height, viewport->MinZ, viewport->MaxZ);
    // The viewport must lie wholly inside the back buffer, with 0 <= MinZ <= MaxZ <= 1. On an
    // 800x600 back buffer, X 200 with width 600 is accepted and width 601 is refused.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > m_backBuffer->Width() ||
        viewport->Y + viewport->Height > m_backBuffer->Height() || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    Target().viewport = *viewport;
    if (m_recording)
        m_recording->viewport = true;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetViewport(D3DVIEWPORT8* viewport) {
    return CopyState(&m_state.viewport, viewport);
}

HRESULT CD3D8DeviceBase::SetMaterial(const D3DMATERIAL8* material) {
    Enter("SetMaterial", "SetMaterial()");
    HRESULT result = CopyState(material, &Target().material);
    if (SUCCEEDED(result) && m_recording)
        m_recording->material = true;
    return result;
}

HRESULT CD3D8DeviceBase::GetMaterial(D3DMATERIAL8* material) {
    return CopyState(&m_state.material, material);
}

HRESULT CD3D8DeviceBase::SetLight(DWORD index, const D3DLIGHT8* light) {
    Enter("SetLight", "SetLight(%u)", index);
    HRESULT result = Target().SetLight(index, light);
    // The index is used on the block only after SetLight has accepted it. LightEnable,
    // SetRenderState and SetTextureStageState keep the same order, so a refused number does not
    // reach the marks.
    if (SUCCEEDED(result) && m_recording)
        m_recording->lights[index] = true;
    return result;
}

HRESULT CD3D8DeviceBase::GetLight(DWORD index, D3DLIGHT8* light) {
    return m_state.GetLight(index, light);
}

HRESULT CD3D8DeviceBase::LightEnable(DWORD index, BOOL enable) {
    Enter("LightEnable", "LightEnable(%u, %d)", index, enable);
    HRESULT result = Target().LightEnable(index, enable);
    if (SUCCEEDED(result) && m_recording)
        m_recording->lightEnables[index] = true;
    return result;
}

HRESULT CD3D8DeviceBase::GetLightEnable(DWORD index, BOOL* enable) {
    return m_state.GetLightEnable(index, enable);
}

HRESULT CD3D8DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Enter("SetRenderState", "SetRenderState(%d, %u)", (int)state, value);
    HRESULT result = Target().SetRenderState(state, value);
    if (SUCCEEDED(result) && m_recording)
        m_recording->renderStates[state] = true;
    return result;
}

HRESULT CD3D8DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    return m_state.GetRenderState(state, value);
}

HRESULT CD3D8DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD value) {
    Enter("SetTextureStageState", "SetTextureStageState(%u, %d, %u)", stage, (int)type, value);
    HRESULT result = Target().SetStageState(stage, type, value);
    if (SUCCEEDED(result) && m_recording)
        m_recording->stageStates[stage][type] = true;
    return result;
}

HRESULT CD3D8DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                              DWORD* value) {
    return m_state.GetStageState(stage, type, value);
}

// The decoded layout is thrown away; only whether the format can be decoded matters here.
// CheckDraw decodes it again for each draw.
bool CD3D8DeviceBase::AcceptsVertexFormat(DWORD fvf) const {
    SD3D8VertexLayout layout;
    return D3D8_DecodeVertexFormat(fvf, &layout);
}

HRESULT CD3D8DeviceBase::SetVertexShader(DWORD handle) {
    Enter("SetVertexShader", "SetVertexShader(0x%x)", handle);
    // The handle is taken as a vertex format code, so a value that does not decode as one is
    // refused and the current format stays.
    if (!AcceptsVertexFormat(handle))
        return D3DERR_INVALIDCALL;
    Target().vertexShader = handle;
    if (m_recording)
        m_recording->vertexShader = true;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetVertexShader(DWORD* handle) {
    return CopyState(&m_state.vertexShader, handle);
}

// --- Resources -------------------------------------------------------------------------------

UINT CD3D8DeviceBase::ResourceMade(D3DPOOL pool) {
    if (pool == D3DPOOL_DEFAULT)
        ++m_defaultPoolObjects;
    return m_nextResourceId++;
}

// Counterpart of ResourceMade, and it must be given the same pool: a default-pool resource
// reported under another pool would stay in the count and make every later Reset fail. A null core
// only adjusts the count.
void CD3D8DeviceBase::ResourceGone(CD3D8ResourceCore* core, D3DPOOL pool) {
    if (pool == D3DPOOL_DEFAULT && m_defaultPoolObjects > 0)
        --m_defaultPoolObjects;
    if (core)
        ForgetResource(core);
}

// Creation calls are recorded at the end, when the outcome is known: the new number on success,
// the error code on failure. That is why they format their own text first and run CheckThread
// directly.
void CD3D8DeviceBase::NoteMade(const char* call, UINT id, HRESULT result) {
    if (SUCCEEDED(result))
        Note("%s = #%u", call, id);
    else
        Note("%s = 0x%08x", call, (unsigned)result);
}

HRESULT CD3D8DeviceBase::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                            IDirect3DSurface8** surface) {
    CheckThread("CreateRenderTarget");
    char call[96];
    std::snprintf(call, sizeof(call), "CreateRenderTarget(%u, %u, %d, %d)", width, height,
                  (int)format, lockable);
    HRESULT result = D3D_OK;
    if (!surface || width == 0 || height == 0 || width > 4096 || height > 4096 ||
        multiSample != D3DMULTISAMPLE_NONE || !RenderTargetFormat(format))
        result = D3DERR_INVALIDCALL;
    // Checked separately from the result, so that a refused call also leaves the caller with null
    // and not a stale pointer.
    if (surface)
        *surface = nullptr;
    UINT id = 0;
    if (SUCCEEDED(result)) {
        // Read before the surface is made: this is the number ResourceMade hands out next.
        id = m_nextResourceId;
        *surface = new CD3D8RenderTarget(this, width, height, format, lockable != FALSE);
    }
    NoteMade(call, id, result);
    return result;
}

HRESULT CD3D8DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DTexture8** texture) {
    CheckThread("CreateTexture");
    char call[96];
    std::snprintf(call, sizeof(call), "CreateTexture(%u, %u, %u, 0x%x, %d, %d)", width, height,
                  levels, usage, (int)format, (int)pool);
    D3DCAPS8 caps;
    D3D8_GetCaps(m_adapter, &caps);
    // Counts the levels down to 1x1, which is the most a caller may ask for. For 256x64 the longer
    // side takes 8 halvings, so the full chain has 9 levels; the shorter side reaching 0 on the
    // way does no harm, as the loop runs until neither side is above 1.
    UINT fullChain = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w /= 2, h /= 2)
        ++fullChain;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    HRESULT result = D3D_OK;
    // A level count of 0 passes this test and is handed on to the texture as it is. Further down,
    // x & (x - 1) is zero only for powers of two: 64 & 63 is 0, while 96 & 95 is 64, so a width of
    // 96 is refused when the caps demand powers of two.
    if (!texture || width == 0 || height == 0 || width > caps.MaxTextureWidth ||
        height > caps.MaxTextureHeight || levels > fullChain ||
        (usage & ~(DWORD)(D3DUSAGE_RENDERTARGET)) != 0)
        result = D3DERR_INVALIDCALL;
    else if (!D3D8_TextureFormatOffered(format) || (renderTarget && !RenderTargetFormat(format)))
        result = D3DERR_INVALIDCALL;
    // Caps a test forces refuse what such a card would.
    else if (((caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
              ((width & (width - 1)) != 0 || (height & (height - 1)) != 0)) ||
             ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height))
        result = D3DERR_INVALIDCALL;
    // The managed pool, or a render target of one level in the default pool.
    else if (renderTarget ? (pool != D3DPOOL_DEFAULT || levels != 1) : pool != D3DPOOL_MANAGED)
        result = D3DERR_INVALIDCALL;
    if (texture)
        *texture = nullptr;
    UINT id = 0;
    if (SUCCEEDED(result)) {
        CD3D8Texture* made = new CD3D8Texture(this, width, height, levels, usage, format, pool);
        id = made->Id();
        *texture = made;
    }
    NoteMade(call, id, result);
    return result;
}

HRESULT CD3D8DeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** buffer) {
    CheckThread("CreateVertexBuffer");
    char call[96];
    std::snprintf(call, sizeof(call), "CreateVertexBuffer(%u, 0x%x, 0x%x, %d)", length, usage, fvf,
                  (int)pool);
    SD3D8VertexLayout layout;
    HRESULT result = D3D_OK;
    // A format of 0 skips the layout check; otherwise the buffer must hold at least one whole
    // vertex. Position, diffuse colour and one 2D texture coordinate set take 12 + 4 + 8 = 24
    // bytes, so a length of 20 is refused for that format.
    if (!buffer || length == 0 || length > kMaxBufferLength ||
        (fvf != 0 && (!D3D8_DecodeVertexFormat(fvf, &layout) || length < layout.size)) ||
        pool > D3DPOOL_SYSTEMMEM ||
        // The platform keeps dynamic buffers out of the managed pool.
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        result = D3DERR_INVALIDCALL;
    if (buffer)
        *buffer = nullptr;
    UINT id = 0;
    if (SUCCEEDED(result)) {
        CD3D8VertexBuffer* made = new CD3D8VertexBuffer(this, length, usage, fvf, pool);
        id = made->Id();
        *buffer = made;
    }
    NoteMade(call, id, result);
    return result;
}

HRESULT CD3D8DeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer8** buffer) {
    CheckThread("CreateIndexBuffer");
    char call[96];
    std::snprintf(call, sizeof(call), "CreateIndexBuffer(%u, 0x%x, %d, %d)", length, usage,
                  (int)format, (int)pool);
    // 16-bit indices only: the caps' MaxVertexIndex is 0xFFFF.
    HRESULT result = D3D_OK;
    // The smallest length is 2 bytes, the size of a single 16-bit index.
    if (!buffer || length < 2 || length > kMaxBufferLength || format != D3DFMT_INDEX16 ||
        pool > D3DPOOL_SYSTEMMEM || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        result = D3DERR_INVALIDCALL;
    if (buffer)
        *buffer = nullptr;
    UINT id = 0;
    if (SUCCEEDED(result)) {
        CD3D8IndexBuffer* made = new CD3D8IndexBuffer(this, length, usage, format, pool);
        id = made->Id();
        *buffer = made;
    }
    NoteMade(call, id, result);
    return result;
}

HRESULT CD3D8DeviceBase::ResourceManagerDiscardBytes(DWORD bytes) {
    Enter("ResourceManagerDiscardBytes", "ResourceManagerDiscardBytes(%u)", bytes);
    // Managed resources live in memory and are uploaded on use; there is nothing to evict.
    return D3D_OK;
}

// --- Bindings --------------------------------------------------------------------------------

HRESULT CD3D8DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    Enter("SetTexture", "SetTexture(%u, #%u)", stage, TextureId(texture));
    if (stage >= D3D8_TEXTURESTAGE_COUNT)
        return D3DERR_INVALIDCALL;
    // Goes to Target() and not straight to m_state. A null texture is valid and empties the stage.
    D3D8_HoldBinding(Target().textures[stage], texture);
    if (m_recording)
        m_recording->textures[stage] = true;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (stage >= D3D8_TEXTURESTAGE_COUNT || !texture)
        return D3DERR_INVALIDCALL;
    *texture = m_state.textures[stage];
    // An empty stage is a success with a null texture. Otherwise the caller receives a reference
    // of its own to release, as in GetStreamSource and GetIndices.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    // A null buffer with stride 0 is the way to unbind, whereas a real buffer needs a stride of 1
    // to 256.
    Enter("SetStreamSource", "SetStreamSource(%u, #%u, %u)", stream, BufferId(buffer), stride);
    // One stream (the caps' MaxStreams), strides up to MaxStreamStride.
    if (stream != 0 || stride > 256 || (buffer && stride == 0))
        return D3DERR_INVALIDCALL;
    D3D8_HoldBinding(Target().streamSource, buffer);
    Target().streamStride = stride;
    if (m_recording)
        m_recording->streamSource = true;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer,
                                         UINT* stride) {
    if (stream != 0 || !buffer || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = m_state.streamSource;
    if (*buffer)
        (*buffer)->AddRef();
    *stride = m_state.streamStride;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
    Enter("SetIndices", "SetIndices(#%u, %u)", BufferId(buffer), baseVertexIndex);
    // With the base and a 16-bit index both at most 65535, their sum is at most 131070, so the
    // addition in IndicesInside cannot wrap.
    if (baseVertexIndex > 0xFFFF)
        return D3DERR_INVALIDCALL;
    D3D8_HoldBinding(Target().indices, buffer);
    Target().baseVertexIndex = baseVertexIndex;
    if (m_recording)
        m_recording->indices = true;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
    if (!buffer || !baseVertexIndex)
        return D3DERR_INVALIDCALL;
    *buffer = m_state.indices;
    if (*buffer)
        (*buffer)->AddRef();
    *baseVertexIndex = m_state.baseVertexIndex;
    return D3D_OK;
}

// Releases everything the device holds on behalf of the caller, for both Reset and the destructor.
// Stride and base index are zeroed along with the buffers they belong to, and a recording still
// open is thrown away, so a later EndStateBlock is refused.
void CD3D8DeviceBase::DropBindingsAndBlocks() {
    for (IDirect3DBaseTexture8*& texture : m_state.textures)
        D3D8_HoldBinding(texture, nullptr);
    D3D8_HoldBinding(m_state.streamSource, nullptr);
    D3D8_HoldBinding(m_state.indices, nullptr);
    m_state.streamStride = 0;
    m_state.baseVertexIndex = 0;
    delete m_recording;
    m_recording = nullptr;
    // Take the blocks out first: deleting one may release the last resource it holds.
    std::map<DWORD, SD3D8StateBlock*> blocks;
    blocks.swap(m_blocks);
    for (auto& entry : blocks)
        delete entry.second;
}

// --- State blocks ----------------------------------------------------------------------------

HRESULT CD3D8DeviceBase::BeginStateBlock() {
    Enter("BeginStateBlock", "BeginStateBlock()");
    if (m_recording)
        return D3DERR_INVALIDCALL;
    // The device owns the block through m_recording until EndStateBlock moves it into m_blocks.
    // While it is set, blocks can be neither applied, captured, created nor deleted.
    m_recording = new SD3D8StateBlock();
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::EndStateBlock(DWORD* token) {
    CheckThread("EndStateBlock");
    if (!token || !m_recording) {
        Note("EndStateBlock() = 0x%08x", (unsigned)D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    *token = m_nextBlock++;
    // Ownership passes to the map, and clearing m_recording ends the recording, so the setters
    // stop marking fields.
    m_blocks[*token] = m_recording;
    m_recording = nullptr;
    Note("EndStateBlock() = %u", *token);
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::ApplyStateBlock(DWORD token) {
    Enter("ApplyStateBlock", "ApplyStateBlock(%u)", token);
    auto found = m_blocks.find(token);
    if (found == m_blocks.end() || m_recording)
        return D3DERR_INVALIDCALL;
    // Copies from the block into the live state, but only the fields the block has marked. A block
    // recorded around a lone SetMaterial changes the material and leaves the rest alone.
    D3D8_CopyMarkedStates(*found->second, found->second->values, m_state);
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::CaptureStateBlock(DWORD token) {
    Enter("CaptureStateBlock", "CaptureStateBlock(%u)", token);
    auto found = m_blocks.find(token);
    if (found == m_blocks.end() || m_recording)
        return D3DERR_INVALIDCALL;
    // The same copy the other way round: the marked fields take their present values from the live
    // state, and the set of marks stays as it was.
    D3D8_CopyMarkedStates(*found->second, m_state, found->second->values);
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::DeleteStateBlock(DWORD token) {
    Enter("DeleteStateBlock", "DeleteStateBlock(%u)", token);
    auto found = m_blocks.find(token);
    if (found == m_blocks.end() || m_recording)
        return D3DERR_INVALIDCALL;
    SD3D8StateBlock* block = found->second;
    // Taken out of the map before it is deleted, since deleting the block may release the last
    // resource it holds and the map should no longer list it by then.
    m_blocks.erase(found);
    delete block;
    return D3D_OK;
}

HRESULT CD3D8DeviceBase::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
    CheckThread("CreateStateBlock");
    if (!token || m_recording ||
        (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE)) {
        Note("CreateStateBlock(%d) = 0x%08x", (int)type, (unsigned)D3DERR_INVALIDCALL);
        return D3DERR_INVALIDCALL;
    }
    SD3D8StateBlock* block = new SD3D8StateBlock();
    // The marks have to be set before the copy, because the copy goes by them; a block without
    // marks would capture nothing.
    block->MarkGroup(type);
    D3D8_CopyMarkedStates(*block, m_state, block->values);
    *token = m_nextBlock++;
    m_blocks[*token] = block;
    Note("CreateStateBlock(%d) = %u", (int)type, *token);
    return D3D_OK;
}

// --- Drawing ---------------------------------------------------------------------------------

void CD3D8DeviceBase::DescribeBindings(char* text, size_t size, bool withStream) const {
    int used = std::snprintf(text, size, "fvf 0x%x", m_state.vertexShader);
    if (withStream && used > 0 && (size_t)used < size)
        used += std::snprintf(text + used, size - (size_t)used, ", stream #%u/%u",
                              BufferId(m_state.streamSource), m_state.streamStride);
    // The textures of the stages that can draw (the caps' two simultaneous textures).
    for (DWORD stage = 0; stage < 2 && used > 0 && (size_t)used < size; ++stage)
        if (stage == 0 || m_state.textures[stage])
            used += std::snprintf(text + used, size - (size_t)used, ", texture%u #%u", stage,
                                  TextureId(m_state.textures[stage]));
}

// Tests shared by the four draw calls, which also fill in the draw. The memset matters: the
// callers set only the fields that apply to them, so indices, userMemory, minIndex and vertexRange
// stay zero unless set later. vertexCount is the number of vertices the primitives consume, which
// for an indexed draw is the number of indices read.
HRESULT CD3D8DeviceBase::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, SD3D8Draw* draw) {
    std::memset(draw, 0, sizeof(*draw));
    draw->type = type;
    draw->primitiveCount = primitiveCount;
    if (!m_inScene || primitiveCount == 0 || primitiveCount > kMaxPrimitiveCount ||
        type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || m_state.vertexShader == 0 ||
        !D3D8_DecodeVertexFormat(m_state.vertexShader, &draw->layout))
        return D3DERR_INVALIDCALL;
    draw->vertexCount = D3D8_VertexCount(type, primitiveCount);
    return D3D_OK;
}

// True if every index, after adding base, falls in first up to but not including end. With base 10
// and end 100, index 89 names vertex 99 and passes, while index 90 names vertex 100 and fails the
// whole draw.
bool CD3D8DeviceBase::IndicesInside(const WORD* indices, UINT count, UINT base, UINT first,
                                    UINT end) {
    for (UINT i = 0; i < count; ++i) {
        const UINT vertex = (UINT)indices[i] + base;
        if (vertex < first || vertex >= end)
            return false;
    }
    return true;
}

HRESULT CD3D8DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                       UINT primitiveCount) {
    char bindings[128];
    // Made before Enter because the finished text is one of its arguments.
    DescribeBindings(bindings, sizeof(bindings), true);
    Enter("DrawPrimitive", "DrawPrimitive(%d, %u, %u, %s)", (int)type, startVertex, primitiveCount,
          bindings);
    SD3D8Draw draw;
    if (FAILED(CheckDraw(type, primitiveCount, &draw)) || !m_state.streamSource)
        return D3DERR_INVALIDCALL;
    const CD3D8VertexBuffer* buffer = static_cast<CD3D8VertexBuffer*>(m_state.streamSource);
    const UINT stride = m_state.streamStride;
    // Checks that the last vertex ends inside the buffer, in 64 bits so that a large startVertex
    // cannot wrap. Two triangles as a list from vertex 10 with stride 24 need (10 + 6) * 24 = 384
    // bytes.
    if (stride < draw.layout.size ||
        ((unsigned long long)startVertex + draw.vertexCount) * stride > buffer->Length())
        return D3DERR_INVALIDCALL;
    draw.vertices = buffer->Bytes() + (size_t)startVertex * stride;
    draw.stride = stride;
    return Draw(draw);
}

HRESULT CD3D8DeviceBase::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex,
                                              UINT vertexCount, UINT startIndex,
                                              UINT primitiveCount) {
    char bindings[128];
    DescribeBindings(bindings, sizeof(bindings), true);
    Enter("DrawIndexedPrimitive", "DrawIndexedPrimitive(%d, %u, %u, %u, %u, %s, indices #%u+%u)",
          (int)type, minIndex, vertexCount, startIndex, primitiveCount, bindings,
          BufferId(m_state.indices), m_state.baseVertexIndex);
    SD3D8Draw draw;
    if (FAILED(CheckDraw(type, primitiveCount, &draw)) || !m_state.streamSource ||
        !m_state.indices || vertexCount == 0)
        return D3DERR_INVALIDCALL;
    const CD3D8VertexBuffer* buffer = static_cast<CD3D8VertexBuffer*>(m_state.streamSource);
    const CD3D8IndexBuffer* indices = static_cast<CD3D8IndexBuffer*>(m_state.indices);
    const UINT stride = m_state.streamStride;
    // draw.vertexCount counts indices here, at 2 bytes each. This has to hold before IndicesInside
    // runs, since that reads the indices themselves.
    if (stride < draw.layout.size ||
        ((unsigned long long)startIndex + draw.vertexCount) * 2 > indices->Length())
        return D3DERR_INVALIDCALL;
    // minIndex and vertexCount are hints; what counts is that every index read names a
    // vertex inside the buffer.
    const WORD* first = reinterpret_cast<const WORD*>(indices->Bytes()) + startIndex;
    // The division drops a partial vertex at the end: 2410 bytes at stride 24 hold 100 whole
    // vertices, so 99 is the last one allowed.
    if (!IndicesInside(first, draw.vertexCount, m_state.baseVertexIndex, 0,
                       buffer->Length() / stride))
        return D3DERR_INVALIDCALL;
    // The base is added to the vertex pointer, so the indices can be passed on unchanged. It lies
    // inside the buffer because the check above found at least one index plus base there.
    draw.vertices = buffer->Bytes() + (size_t)m_state.baseVertexIndex * stride;
    draw.stride = stride;
    draw.indices = first;
    return Draw(draw);
}

HRESULT CD3D8DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                         const void* data, UINT stride) {
    char bindings[128];
    DescribeBindings(bindings, sizeof(bindings), false);
    Enter("DrawPrimitiveUP", "DrawPrimitiveUP(%d, %u, stride %u, %s)", (int)type, primitiveCount,
          stride, bindings);
    SD3D8Draw draw;
    if (FAILED(CheckDraw(type, primitiveCount, &draw)) || !data || stride < draw.layout.size)
        return D3DERR_INVALIDCALL;
    draw.vertices = static_cast<const BYTE*>(data);
    draw.stride = stride;
    // Marks the vertices as the caller's memory, with vertexRange saying how many may be read from
    // vertex 0. There is no length to check them against, so the caller must supply all
    // draw.vertexCount vertices.
    draw.userMemory = true;
    draw.vertexRange = draw.vertexCount;
    HRESULT result = Draw(draw);
    // As on the platform, drawing from user memory leaves stream 0 unset.
    D3D8_HoldBinding(m_state.streamSource, nullptr);
    m_state.streamStride = 0;
    return result;
}

HRESULT CD3D8DeviceBase::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex,
                                                UINT vertexCount, UINT primitiveCount,
                                                const void* indexData, D3DFORMAT indexFormat,
                                                const void* vertexData, UINT stride) {
    char bindings[128];
    DescribeBindings(bindings, sizeof(bindings), false);
    Enter("DrawIndexedPrimitiveUP", "DrawIndexedPrimitiveUP(%d, %u, %u, %u, stride %u, %s)",
          (int)type, minIndex, vertexCount, primitiveCount, stride, bindings);
    SD3D8Draw draw;
    // Minimum index plus count may not pass 65536, the number of vertices a 16-bit index can name.
    // The sum is made in 64 bits, so the 32-bit sum passed to IndicesInside below cannot wrap
    // either.
    if (FAILED(CheckDraw(type, primitiveCount, &draw)) || !indexData || !vertexData ||
        indexFormat != D3DFMT_INDEX16 || stride < draw.layout.size || vertexCount == 0 ||
        (unsigned long long)minIndex + vertexCount > 0x10000)
        return D3DERR_INVALIDCALL;
    // The caller's vertices are minIndex..minIndex + vertexCount (vertexData is vertex 0):
    // memory outside that range need not be there.
    const WORD* indices = static_cast<const WORD*>(indexData);
    // The range is a firm limit here, unlike in DrawIndexedPrimitive. With minIndex 100 and
    // vertexCount 50, indices 100 to 149 are accepted and anything else refuses the draw before
    // memory the caller may not have provided is read.
    if (!IndicesInside(indices, draw.vertexCount, 0, minIndex, minIndex + vertexCount))
        return D3DERR_INVALIDCALL;
    // The pointer stays at vertex 0 and is not moved up by minIndex, so the indices apply to it as
    // they are; minIndex and vertexRange tell Draw which part of it may be read.
    draw.vertices = static_cast<const BYTE*>(vertexData);
    draw.stride = stride;
    draw.indices = indices;
    draw.userMemory = true;
    draw.minIndex = minIndex;
    draw.vertexRange = vertexCount;
    HRESULT result = Draw(draw);
    // As on the platform, stream 0 and the index buffer are unset afterwards.
    D3D8_HoldBinding(m_state.streamSource, nullptr);
    m_state.streamStride = 0;
    D3D8_HoldBinding(m_state.indices, nullptr);
    m_state.baseVertexIndex = 0;
    return result;
}
