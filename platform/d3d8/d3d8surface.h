// Internal to the platform layer: the surface object both devices hand out. An image
// surface owns its pixels and dies with its last reference; the back buffer and the
// depth-stencil surface belong to their device, which keeps them across Reset. While a
// caller holds any reference to a surface, the surface holds one on its device, as the
// platform counts them: a device whose Release does not reach 0 still has a surface out.
// The devices take every IDirect3DSurface8 they are given to be one of these; a texture's
// levels derive from this class (platform/d3d8/d3d8resource.h).
#pragma once

#include "platform/d3d8/d3d8.h"

#include <vector>

enum ED3D8SurfaceKind {
    D3D8SURFACE_IMAGE,        // system memory, lockable
    D3D8SURFACE_BACKBUFFER,   // the device's colour buffer
    D3D8SURFACE_DEPTHSTENCIL, // the device's automatic depth-stencil buffer
    D3D8SURFACE_RENDERTARGET, // default pool, in memory; lockable only when made so
    D3D8SURFACE_TEXTURELEVEL, // one level of a texture, counted with its texture
};

class CD3D8Surface : public IDirect3DSurface8 {
public:
    // Image surfaces and render targets start with one reference (the creator's) and hold
    // one on the device; device surfaces start with none.
    CD3D8Surface(IDirect3DDevice8* device, ED3D8SurfaceKind kind, UINT width, UINT height,
                 D3DFORMAT format, bool keepPixels);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    ED3D8SurfaceKind Kind() const { return m_kind; }
    ULONG References() const { return m_references; }
    UINT Width() const { return m_desc.Width; }
    UINT Height() const { return m_desc.Height; }
    D3DFORMAT Format() const { return m_desc.Format; }
    UINT Pitch() const { return m_pitch; }
    // Memory-backed pixels (image surfaces; the recording device's buffers), else NULL.
    BYTE* Pixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    bool IsLocked() const { return m_locked; }
    // Whether CopyRects may write into the surface (the back buffer goes through its device).
    bool InMemory() const { return !m_pixels.empty(); }
    void SetLockable(bool lockable) { m_lockable = lockable; }
    // The pixels changed by a write lock or a copy; a texture level then uploads again.
    virtual void Written() {}

    // A device surface changes size on Reset; only while no one holds it.
    void Resize(UINT width, UINT height, D3DFORMAT format);
    // The device destroys its own surfaces when it goes.
    void DestroyOwned() { delete this; }

protected:
    ~CD3D8Surface() override = default;
    // A texture level reports its texture's pool and usage.
    void SetPoolAndUsage(D3DPOOL pool, DWORD usage);

private:
    void Describe(UINT width, UINT height, D3DFORMAT format);
    bool OwnsReference() const {
        return m_kind == D3D8SURFACE_IMAGE || m_kind == D3D8SURFACE_RENDERTARGET;
    }

    IDirect3DDevice8* m_device;
    ED3D8SurfaceKind m_kind;
    ULONG m_references;
    D3DSURFACE_DESC m_desc;
    UINT m_pitch;
    bool m_keepPixels;
    bool m_lockable;
    bool m_locked;
    DWORD m_lockFlags;
    std::vector<BYTE> m_pixels;
};

// Copies the given rectangles between two memory-backed surfaces of one format; the
// source rows may come from elsewhere (the OpenGL back buffer) through readRows.
// Checks every rectangle against both surfaces first and copies nothing on a bad one.
HRESULT D3D8_CheckCopyRects(UINT sourceWidth, UINT sourceHeight, const RECT* sourceRects,
                            UINT count, CD3D8Surface* destination, const POINT* destPoints,
                            std::vector<RECT>* rects, std::vector<POINT>* points);
