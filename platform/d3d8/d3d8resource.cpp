/*
 * Implements the lifetime and memory of the textures, vertex and index buffers and render targets
 * that a device hands out. A counted resource registers with its device when built, then lives
 * until both its references and its bindings are gone, and whichever of Release or Unbind drops
 * the last one destroys it. Writes go to the memory copy and end in Changed, which raises the
 * version that tells an uploader its copy is stale. Texture levels own no count and forward
 * everything to their texture. D3D8_HoldBinding is the way a device slot or state block swaps one
 * bound resource for another.
 */
#include "platform/d3d8/d3d8resource.h"

#include "platform/d3d8/d3d8devicebase.h"
#include "platform/d3d8/d3d8state.h"

#include <cstring>

// Registering with the device yields the id, and the pool given here must be the one Gone later
// reports so that the device's counts balance. m_device is set but not yet referenced; the derived
// constructor does that.
CD3D8ResourceCore::CD3D8ResourceCore(CD3D8DeviceBase* device, D3DPOOL pool, DWORD usage)
    : m_device(device), m_id(device->ResourceMade(pool)), m_pool(pool), m_usage(usage) {}

void CD3D8ResourceCore::Gone() {
    m_device->ResourceGone(this, m_pool);
}

template <class Interface>
TD3D8Resource<Interface>::TD3D8Resource(CD3D8DeviceBase* device, D3DRESOURCETYPE type, D3DPOOL pool,
                                        DWORD usage)
    : CD3D8ResourceCore(device, pool, usage), m_type(type) {
    // This pairs with m_references starting at 1: the resource holds one device reference for its
    // whole set of references, not one for each.
    m_device->AddRef();
}

template <class Interface>
ULONG TD3D8Resource<Interface>::AddRef() {
    // Taken up again (GetTexture of a bound texture its owner released): it holds the
    // device again.
    if (m_references++ == 0)
        m_device->AddRef();
    return m_references;
}

template <class Interface>
ULONG TD3D8Resource<Interface>::Release() {
    // A resource can still be alive here with no references, kept by a binding. Returning early
    // keeps the unsigned count from wrapping and the device from being released twice.
    if (m_references == 0)
        return 0;
    ULONG left = --m_references;
    if (left > 0)
        return left;
    // The pointer is copied to a local because Destroy deletes this object, and the member could
    // not be read afterwards.
    CD3D8DeviceBase* device = m_device;
    if (m_bindings == 0)
        Destroy();
    // Last: dropping the device's count may destroy the device (and its bindings).
    device->Release();
    return 0;
}

template <class Interface>
void TD3D8Resource<Interface>::Unbind() {
    // The binding count drops before the references are tested, so a resource with references left
    // merely becomes unbound. No device reference is dropped here: the last Release already did
    // that.
    if (m_bindings > 0 && --m_bindings == 0 && m_references == 0)
        Destroy();
}

template <class Interface>
void TD3D8Resource<Interface>::Destroy() {
    // The device is told first, while the pointer it receives still refers to a whole object.
    Gone();
    delete this;
}

template <class Interface>
HRESULT TD3D8Resource<Interface>::GetDevice(IDirect3DDevice8** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    // The reference taken here belongs to the caller, who has to release it.
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

// The member bodies are in this source file, so each interface used elsewhere has to be
// instantiated here or linking fails. The buffer templates further down follow the same rule.
template class TD3D8Resource<IDirect3DTexture8>;
template class TD3D8Resource<IDirect3DVertexBuffer8>;
template class TD3D8Resource<IDirect3DIndexBuffer8>;

// --- Textures --------------------------------------------------------------------------------

CD3D8TextureLevel::CD3D8TextureLevel(IDirect3DDevice8* device, CD3D8Texture* texture, UINT width,
                                     UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage)
    : CD3D8Surface(device, D3D8SURFACE_TEXTURELEVEL, width, height, format, true),
      m_texture(texture) {
    SetPoolAndUsage(pool, usage);
    // Render-target textures (the default pool) do not lock; CopyRects fills them.
    SetLockable(pool != D3DPOOL_DEFAULT);
}

ULONG CD3D8TextureLevel::AddRef() {
    return m_texture->AddRef();
}

ULONG CD3D8TextureLevel::Release() {
    return m_texture->Release();
}

// The version belongs to the whole texture, so writing one level marks every level as changed.
void CD3D8TextureLevel::Written() {
    m_texture->Changed();
}

CD3D8Texture::CD3D8Texture(CD3D8DeviceBase* device, UINT width, UINT height, UINT levels,
                           DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TD3D8Resource<IDirect3DTexture8>(device, D3DRTYPE_TEXTURE, pool, usage), m_format(format) {
    UINT w = width, h = height;
    // Each side halves, rounding down, and stays at 1 once there. A 32 x 8 texture with levels 0
    // gets 32 x 8, 16 x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x 1, six in all. Asking for more levels than
    // that also stops at 1 x 1, so GetLevelCount can be lower than the number requested.
    for (UINT level = 0; levels == 0 || level < levels; ++level) {
        m_levels.push_back(new CD3D8TextureLevel(device, this, w, h, format, pool, usage));
        if (w == 1 && h == 1)
            break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

// Levels are deleted directly, because their Release would count on the texture that is being
// destroyed.
CD3D8Texture::~CD3D8Texture() {
    for (CD3D8TextureLevel* level : m_levels)
        delete level;
}

DWORD CD3D8Texture::SetLOD(DWORD lod) {
    // Only managed textures have a level of detail; the others report 0.
    DWORD previous = m_lod;
    if (Pool() == D3DPOOL_MANAGED) {
        // Values past the end select the smallest level: with six levels, 9 becomes 5. Only a real
        // change raises the version, so setting the same value again causes no new upload.
        m_lod = lod < m_levels.size() ? lod : (DWORD)m_levels.size() - 1;
        if (m_lod != previous)
            Changed();
    }
    return previous;
}

HRESULT CD3D8Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    return m_levels[level]->GetDesc(desc);
}

HRESULT CD3D8Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (!surface || level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    // The level passes this to the texture's count, so a surface held by the caller keeps the
    // whole texture alive.
    m_levels[level]->AddRef();
    *surface = m_levels[level];
    return D3D_OK;
}

HRESULT CD3D8Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT CD3D8Texture::UnlockRect(UINT level) {
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    return m_levels[level]->UnlockRect();
}

// --- Buffers ---------------------------------------------------------------------------------

template <class Interface>
TD3D8Buffer<Interface>::TD3D8Buffer(CD3D8DeviceBase* device, D3DRESOURCETYPE type, UINT length,
                                    DWORD usage, D3DPOOL pool)
    : TD3D8Resource<Interface>(device, type, pool, usage), m_bytes(length, 0) {}

template <class Interface>
HRESULT TD3D8Buffer<Interface>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const UINT length = (UINT)m_bytes.size();
    // Comparing size with the room left avoids overflow in offset + size. For a length of 100,
    // offset 60 with size 50 is refused because only 40 bytes remain; offset 100 with size 0 is
    // accepted.
    if (offset > length || (size > 0 && size > length - offset))
        return D3DERR_INVALIDCALL;
    ++m_locks;
    if (!(flags & D3DLOCK_READONLY))
        m_written = true;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

template <class Interface>
HRESULT TD3D8Buffer<Interface>::Unlock() {
    if (m_locks == 0)
        return D3DERR_INVALIDCALL;
    // The version goes up once, at the outermost Unlock, if at least one of the nested locks
    // allowed writing. Until then the version still describes the contents from before the lock.
    if (--m_locks == 0 && m_written) {
        m_written = false;
        this->Changed();
    }
    return D3D_OK;
}

template class TD3D8Buffer<IDirect3DVertexBuffer8>;
template class TD3D8Buffer<IDirect3DIndexBuffer8>;

CD3D8VertexBuffer::CD3D8VertexBuffer(CD3D8DeviceBase* device, UINT length, DWORD usage, DWORD fvf,
                                     D3DPOOL pool)
    : TD3D8Buffer<IDirect3DVertexBuffer8>(device, D3DRTYPE_VERTEXBUFFER, length, usage, pool),
      m_fvf(fvf) {}

HRESULT CD3D8VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = Length();
    desc->FVF = m_fvf;
    return D3D_OK;
}

CD3D8IndexBuffer::CD3D8IndexBuffer(CD3D8DeviceBase* device, UINT length, DWORD usage,
                                   D3DFORMAT format, D3DPOOL pool)
    : TD3D8Buffer<IDirect3DIndexBuffer8>(device, D3DRTYPE_INDEXBUFFER, length, usage, pool),
      m_format(format) {}

HRESULT CD3D8IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = Length();
    return D3D_OK;
}

// --- Render targets --------------------------------------------------------------------------

CD3D8RenderTarget::CD3D8RenderTarget(CD3D8DeviceBase* device, UINT width, UINT height,
                                     D3DFORMAT format, bool lockable)
    : CD3D8Surface(device, D3D8SURFACE_RENDERTARGET, width, height, format, true), m_owner(device) {
    SetLockable(lockable);
    // The target is a surface without the resource core, so it counts itself in the default pool.
    // The destructor undoes this and passes null, having no core to name.
    m_owner->ResourceMade(D3DPOOL_DEFAULT);
}

CD3D8RenderTarget::~CD3D8RenderTarget() {
    m_owner->ResourceGone(nullptr, D3DPOOL_DEFAULT);
}

namespace {

template <class Resource, class Interface>
void HoldBinding(Interface*& slot, Interface* value) {
    // The new value is bound before the old one is unbound. If both are the same resource, with
    // one binding and no references, the count goes from 1 to 2 and back to 1; the other order
    // would reach 0 and destroy the object about to be stored.
    if (value)
        static_cast<Resource*>(value)->Bind();
    Interface* old = slot;
    slot = value;
    if (old)
        static_cast<Resource*>(old)->Unbind();
}

} // namespace

void D3D8_HoldBinding(IDirect3DBaseTexture8*& slot, IDirect3DBaseTexture8* value) {
    // The cast is unchecked, so the value has to be a CD3D8Texture made by this layer; the two
    // overloads below rely on the same for their buffers.
    HoldBinding<CD3D8Texture>(slot, value);
}

void D3D8_HoldBinding(IDirect3DVertexBuffer8*& slot, IDirect3DVertexBuffer8* value) {
    HoldBinding<CD3D8VertexBuffer>(slot, value);
}

void D3D8_HoldBinding(IDirect3DIndexBuffer8*& slot, IDirect3DIndexBuffer8* value) {
    HoldBinding<CD3D8IndexBuffer>(slot, value);
}

bool D3D8_TextureFormatOffered(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
        return true;
    default:
        return false;
    }
}
