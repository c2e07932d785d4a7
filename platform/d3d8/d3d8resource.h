// Internal to the platform layer: the textures, vertex and index buffers and render
// targets both devices hand out. Everything lives in memory in the Direct3D layout (texels
// as the format lays them out, vertices and 16-bit indices as written), so locks hand out
// the real bytes and a device reset loses nothing; the OpenGL device uploads a texture
// from its memory copy when the copy has changed since the last upload.
//
// Counting follows the platform: a resource starts with one reference and holds one on its
// device while any of its references lives; a texture's level surfaces share the texture's
// count. Binding a resource to the device (SetTexture, SetStreamSource, SetIndices, a state
// block) keeps it alive without a reference: once its owner has released it, it goes with
// its last binding, and it no longer holds the device (so releasing everything one made
// lets the device's count reach 0 even while the last mesh drawn is still bound).
// Default-pool resources are counted by the device, because a reset is refused while any
// of them lives.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8surface.h"

#include <vector>

class CD3D8DeviceBase;

// What the device knows of any resource it made.
class CD3D8ResourceCore {
public:
    // A number unique within its device, for the recording device's lines ("t3", "vb4").
    UINT Id() const { return m_id; }
    D3DPOOL Pool() const { return m_pool; }
    DWORD Usage() const { return m_usage; }
    // Goes up with every change of the memory copy; the OpenGL device compares it with
    // the one it uploaded.
    UINT Version() const { return m_version; }
    void Changed() { ++m_version; }
    // The OpenGL device's name for the resource (a texture object), 0 for none.
    UINT DeviceName() const { return m_deviceName; }
    void SetDeviceName(UINT name, UINT uploadedVersion) {
        m_deviceName = name;
        m_uploadedVersion = uploadedVersion;
    }
    UINT UploadedVersion() const { return m_uploadedVersion; }

protected:
    CD3D8ResourceCore(CD3D8DeviceBase* device, D3DPOOL pool, DWORD usage);
    virtual ~CD3D8ResourceCore() = default;
    // Tells the device (counts, OpenGL names) before the resource goes.
    void Gone();

    CD3D8DeviceBase* m_device;

private:
    UINT m_id;
    D3DPOOL m_pool;
    DWORD m_usage;
    UINT m_version = 1;
    UINT m_deviceName = 0;
    UINT m_uploadedVersion = 0;
};

// IDirect3DResource8 over the core, for each of the resource interfaces.
template <class Interface>
class TD3D8Resource : public Interface, public CD3D8ResourceCore {
public:
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    DWORD SetPriority(DWORD priority) override {
        DWORD previous = m_priority;
        m_priority = priority;
        return previous;
    }
    DWORD GetPriority() override { return m_priority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return m_type; }

    ULONG References() const { return m_references; }
    // A binding of the device or of a state block (D3D8_HoldBinding).
    void Bind() { ++m_bindings; }
    void Unbind();

protected:
    TD3D8Resource(CD3D8DeviceBase* device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage);

private:
    // Neither references nor bindings are left.
    void Destroy();

    D3DRESOURCETYPE m_type;
    ULONG m_references = 1;
    ULONG m_bindings = 0;
    DWORD m_priority = 0;
};

class CD3D8Texture;

// One level of a texture: an in-memory surface that counts with its texture and marks it
// changed when written.
class CD3D8TextureLevel : public CD3D8Surface {
public:
    CD3D8TextureLevel(IDirect3DDevice8* device, CD3D8Texture* texture, UINT width, UINT height,
                      D3DFORMAT format, D3DPOOL pool, DWORD usage);
    ULONG AddRef() override;
    ULONG Release() override;
    void Written() override;

    CD3D8Texture* Texture() const { return m_texture; }

private:
    friend class CD3D8Texture;
    ~CD3D8TextureLevel() override = default;
    CD3D8Texture* m_texture;
};

class CD3D8Texture : public TD3D8Resource<IDirect3DTexture8> {
public:
    // levels 0: the full chain down to 1 x 1.
    CD3D8Texture(CD3D8DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool);

    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override { return m_lod; }
    DWORD GetLevelCount() override { return (DWORD)m_levels.size(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT Format() const { return m_format; }
    CD3D8TextureLevel* Level(UINT level) const {
        return level < m_levels.size() ? m_levels[level] : nullptr;
    }

private:
    ~CD3D8Texture() override;

    D3DFORMAT m_format;
    DWORD m_lod = 0;
    std::vector<CD3D8TextureLevel*> m_levels;
};

// Storage and locking shared by both buffer kinds.
template <class Interface>
class TD3D8Buffer : public TD3D8Resource<Interface> {
public:
    // offset and size 0 lock the whole buffer; size 0 alone locks from offset to the end.
    // Locks nest (each Lock needs its Unlock); D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE keep
    // the bytes, which both flags allow; D3DLOCK_READONLY marks nothing changed.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    const BYTE* Bytes() const { return m_bytes.data(); }
    UINT Length() const { return (UINT)m_bytes.size(); }
    bool IsLocked() const { return m_locks > 0; }

protected:
    TD3D8Buffer(CD3D8DeviceBase* device, D3DRESOURCETYPE type, UINT length, DWORD usage,
                D3DPOOL pool);

private:
    std::vector<BYTE> m_bytes;
    UINT m_locks = 0;
    bool m_written = false;
};

class CD3D8VertexBuffer : public TD3D8Buffer<IDirect3DVertexBuffer8> {
public:
    CD3D8VertexBuffer(CD3D8DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    ~CD3D8VertexBuffer() override = default;
    DWORD m_fvf;
};

class CD3D8IndexBuffer : public TD3D8Buffer<IDirect3DIndexBuffer8> {
public:
    CD3D8IndexBuffer(CD3D8DeviceBase* device, UINT length, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool);
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

private:
    ~CD3D8IndexBuffer() override = default;
    D3DFORMAT m_format;
};

// A render target from CreateRenderTarget: pixels in memory (CopyRects fills it from the
// back buffer, or it is copied to the back buffer), in the default pool.
class CD3D8RenderTarget : public CD3D8Surface {
public:
    CD3D8RenderTarget(CD3D8DeviceBase* device, UINT width, UINT height, D3DFORMAT format,
                      bool lockable);

private:
    ~CD3D8RenderTarget() override;
    CD3D8DeviceBase* m_owner;
};

// Texture formats both devices take (and CheckDeviceFormat reports): what the OpenGL device
// converts to BGRA on upload. R8G8B8 is not among them, as on most cards: a 24-bit picture
// takes X8R8G8B8.
bool D3D8_TextureFormatOffered(D3DFORMAT format);
