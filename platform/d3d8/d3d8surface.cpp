/*
 * Keeps a surface's description, optional pixel memory, lock state and reference count, and checks
 * rectangles for copies between surfaces. Describe derives the pitch, size and storage from the
 * dimensions and format, both at construction and on Resize, and LockRect hands out pointers into
 * that storage. The count also governs one reference on the device, taken when the surface first
 * has a holder and given back when it has none. A lock must be ended by UnlockRect before the
 * next, and that is where a write is reported through Written.
 */
#include "platform/d3d8/d3d8surface.h"

#include "platform/d3d8/d3d8state.h"

#include <cstring>

CD3D8Surface::CD3D8Surface(IDirect3DDevice8* device, ED3D8SurfaceKind kind, UINT width, UINT height,
                           D3DFORMAT format, bool keepPixels)
    : m_device(device), m_kind(kind), m_references(0), m_pitch(0), m_keepPixels(keepPixels),
      m_lockable(kind == D3D8SURFACE_IMAGE || kind == D3D8SURFACE_TEXTURELEVEL), m_locked(false),
      m_lockFlags(0) {
    // Describe reads m_kind and m_keepPixels, so it can run only after the initialisers have set
    // them.
    Describe(width, height, format);
    if (OwnsReference()) {
        m_references = 1;
        m_device->AddRef();
    }
}

// Rewrites the whole description, so pool and usage values from SetPoolAndUsage are lost and must
// be set again afterwards. At 2 bytes per pixel, 640x480 gives a pitch of 1280 and a size of
// 614400.
void CD3D8Surface::Describe(UINT width, UINT height, D3DFORMAT format) {
    std::memset(&m_desc, 0, sizeof(m_desc));
    m_desc.Format = format;
    m_desc.Type = D3DRTYPE_SURFACE;
    m_desc.Usage = m_kind == D3D8SURFACE_BACKBUFFER || m_kind == D3D8SURFACE_RENDERTARGET
                       ? D3DUSAGE_RENDERTARGET
                   : m_kind == D3D8SURFACE_DEPTHSTENCIL ? D3DUSAGE_DEPTHSTENCIL
                                                        : 0;
    m_desc.Pool = m_kind == D3D8SURFACE_IMAGE ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    m_desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_desc.Width = width;
    m_desc.Height = height;
    UINT bytes = D3D8_BytesPerPixel(format);
    if (bytes == 0)
        bytes = 4; // depth formats: what the buffer would hold, for Size
    m_pitch = width * bytes;
    m_desc.Size = m_pitch * height;
    // Assigning zeroes the entire buffer; earlier contents do not survive a Resize.
    if (m_keepPixels)
        m_pixels.assign((size_t)m_desc.Size, 0);
    else
        m_pixels.clear();
}

void CD3D8Surface::SetPoolAndUsage(D3DPOOL pool, DWORD usage) {
    m_desc.Pool = pool;
    m_desc.Usage = usage;
}

void CD3D8Surface::Resize(UINT width, UINT height, D3DFORMAT format) {
    Describe(width, height, format);
}

// For a surface owned by its device, the step from 0 to 1 takes the device reference and later
// calls only count. Kinds that own themselves took theirs in the constructor.
ULONG CD3D8Surface::AddRef() {
    if (m_references++ == 0 && !OwnsReference())
        m_device->AddRef();
    return m_references;
}

ULONG CD3D8Surface::Release() {
    // A device-owned surface can rest at 0, and this keeps a surplus Release from wrapping the
    // unsigned count.
    if (m_references == 0)
        return 0;
    ULONG left = --m_references;
    if (left > 0)
        return left;
    // Copied to a local because m_device is gone once the surface deletes itself.
    IDirect3DDevice8* device = m_device;
    if (OwnsReference())
        delete this;
    // Last: dropping the device's count may destroy the device (and its own surfaces).
    device->Release();
    return 0;
}

HRESULT CD3D8Surface::GetDevice(IDirect3DDevice8** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it.
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT CD3D8Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return D3D_OK;
}

HRESULT CD3D8Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // The back buffer is not created lockable, and depth formats other than
    // D3DFMT_D16_LOCKABLE never lock.
    if (!locked || !m_lockable || m_locked || m_pixels.empty())
        return D3DERR_INVALIDCALL;
    UINT bytes = D3D8_BytesPerPixel(m_desc.Format);
    BYTE* bits = m_pixels.data();
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
            rect->top >= rect->bottom || (UINT)rect->right > m_desc.Width ||
            (UINT)rect->bottom > m_desc.Height)
            return D3DERR_INVALIDCALL;
        // The pitch stays that of the full surface, so rows are still stepped by it. With a pitch
        // of 1280 and 2 bytes per pixel, left 10 and top 2 start at byte 2580.
        bits += (size_t)rect->top * m_pitch + (size_t)rect->left * bytes;
    }
    locked->Pitch = (INT)m_pitch;
    locked->pBits = bits;
    m_locked = true;
    m_lockFlags = flags;
    return D3D_OK;
}

HRESULT CD3D8Surface::UnlockRect() {
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    // Cleared before Written runs, so an override sees the surface unlocked. A read-only lock
    // skips the call, as the pixels have not changed.
    m_locked = false;
    if (!(m_lockFlags & D3DLOCK_READONLY))
        Written();
    return D3D_OK;
}

HRESULT D3D8_CheckCopyRects(UINT sourceWidth, UINT sourceHeight, const RECT* sourceRects,
                            UINT count, CD3D8Surface* destination, const POINT* destPoints,
                            std::vector<RECT>* rects, std::vector<POINT>* points) {
    rects->clear();
    points->clear();
    if (!destination || destination->IsLocked())
        return D3DERR_INVALIDCALL;
    // Without source rectangles the whole source is one rectangle, count is ignored and at most
    // the first destination point is read.
    if (!sourceRects) {
        rects->push_back({0, 0, (LONG)sourceWidth, (LONG)sourceHeight});
        points->push_back(destPoints ? destPoints[0] : POINT{0, 0});
    } else {
        if (count == 0)
            return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < count; ++i) {
            rects->push_back(sourceRects[i]);
            // Without destination points each rectangle lands at its own source position.
            points->push_back(destPoints ? destPoints[i]
                                         : POINT{sourceRects[i].left, sourceRects[i].top});
        }
    }
    for (size_t i = 0; i < rects->size(); ++i) {
        const RECT& r = (*rects)[i];
        const POINT& p = (*points)[i];
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
            (UINT)r.right > sourceWidth || (UINT)r.bottom > sourceHeight)
            return D3DERR_INVALIDCALL;
        // A rectangle keeps its size at the destination. One 64 wide placed at x 700 ends at 764
        // and fits a width of 800; at x 750 it would end at 814 and is refused.
        if (p.x < 0 || p.y < 0 || (UINT)(p.x + (r.right - r.left)) > destination->Width() ||
            (UINT)(p.y + (r.bottom - r.top)) > destination->Height())
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}
