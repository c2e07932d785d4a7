/*
 * Keeps a Direct3D index buffer and its CPU copy in step by handing both to the shared
 * BufferShadow helpers, which do the work of the four device hooks. Create and Resize first record
 * the count, format, usage and pool in the members and then call CreateDeviceObjects, because the
 * hooks read their parameters from those members. Lock and Unlock bracket writes by the caller,
 * and SetIndices binds the result for drawing. Resize builds a second buffer beside the first and
 * carries the contents over.
 */
#include "graphics/indexbuffer.h"

#include <cstring>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "graphics/buffershadow.h"

namespace {

uint32_t IndexBytes(D3DFORMAT format) {
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

} // namespace

IndexBuffer::IndexBuffer() {
    SetName("IndexBuffer");
}

IndexBuffer::~IndexBuffer() {
    // Here, not in the base destructor, the hooks still reach this class's own versions.
    CDeviceResource::Release();
    BufferShadow_Destroy(buffer, shadow);
}

HRESULT IndexBuffer::InitDeviceObjects() {
    return BufferShadow_InitDeviceObjects(buffer, shadow, size, usage, format, pool);
}

HRESULT IndexBuffer::RestoreDeviceObjects() {
    return BufferShadow_RestoreDeviceObjects(buffer, shadow, size, usage, format, pool);
}

HRESULT IndexBuffer::InvalidateDeviceObjects() {
    return BufferShadow_InvalidateDeviceObjects(buffer, shadow, size, pool);
}

HRESULT IndexBuffer::DeleteDeviceObjects() {
    return BufferShadow_DeleteDeviceObjects(buffer, shadow, pool);
}

HRESULT IndexBuffer::Create(uint32_t indexCount, D3DFORMAT indexFormat, uint32_t usageFlags,
                            uint32_t bufferPool) {
    // A buffer made again replaces the old one instead of leaking it.
    InvalidateDeviceObjects();
    // Both teardown steps run while size and pool still describe the old buffer; the assignments
    // below would make them act on the wrong values.
    DeleteDeviceObjects();
    BeginCreate();
    SetName("IndexBuffer(%i)", (int)indexCount);
    count = indexCount;
    format = indexFormat;
    // For example, 300 indices take 600 bytes as INDEX16 and 1200 as INDEX32.
    size = indexCount * IndexBytes(indexFormat);
    usage = usageFlags;
    pool = BufferShadow_Pool(usageFlags, bufferPool);
    return CreateDeviceObjects(1);
}

void* IndexBuffer::Lock() {
    return BufferShadow_Lock(buffer, D3DLOCK_DISCARD);
}

void IndexBuffer::Unlock() {
    if (buffer)
        buffer->Unlock();
}

// Direct3D 8 adds baseVertexIndex to each index when drawing, so indices can stay relative to the
// start of a mesh inside a larger vertex buffer.
HRESULT IndexBuffer::SetIndices(uint32_t baseVertexIndex) {
    if (!gD3DDevice)
        return E_INVALIDARG;
    HRESULT result = gD3DDevice->SetIndices(buffer, baseVertexIndex);
    if (FAILED(result))
        return App_Fatal(result);
    return result;
}

HRESULT IndexBuffer::Resize(uint32_t newCount) {
    IDirect3DIndexBuffer8* old = buffer;
    uint8_t* oldShadow = shadow;
    const uint32_t oldCount = count;
    const uint32_t indexBytes = IndexBytes(format);
    // Detached without being freed: the old buffer and shadow live on in the locals until their
    // contents are copied.
    buffer = nullptr;
    shadow = nullptr;

    // The buffer keeps its owner: a resize is not a creation inside whatever is loading.
    const ResourceScope owner = scope;
    BeginCreate();
    SetName("IndexBuffer(%i)", (int)newCount);
    count = newCount;
    usage = D3DUSAGE_WRITEONLY;
    pool = D3DPOOL_MANAGED;
    size = newCount * indexBytes;
    HRESULT result = CreateDeviceObjects(1);
    scope = owner;

    const uint32_t kept = (oldCount < newCount ? oldCount : newCount) * indexBytes;
    // The old device buffer is the first choice as source; its shadow serves when the lock gives
    // nothing. With neither, the new buffer is zeroed throughout.
    const BYTE* from = BufferShadow_Lock(old, D3DLOCK_READONLY);
    const bool oldLocked = from != nullptr;
    const uint8_t* keptBytes = oldLocked ? from : oldShadow;
    void* to = Lock();
    if (to) {
        if (keptBytes)
            std::memcpy(to, keptBytes, kept);
        // Growing 100 INDEX16 indices to 150 copies 200 bytes and zeroes the last 100; when
        // shrinking, the zeroed length is 0.
        std::memset(static_cast<uint8_t*>(to) + (keptBytes ? kept : 0), 0,
                    size - (keptBytes ? kept : 0));
    }
    // The shadow takes the new size and the same contents.
    if (!shadow)
        shadow = BufferShadow_Alloc(size);
    if (shadow) {
        if (keptBytes)
            std::memcpy(shadow, keptBytes, kept);
        std::memset(shadow + (keptBytes ? kept : 0), 0, size - (keptBytes ? kept : 0));
    }
    if (to)
        Unlock();
    // Only now may the old memory go, since keptBytes points into the locked buffer or the old
    // shadow.
    if (oldLocked)
        old->Unlock();
    if (old)
        old->Release();
    BufferShadow_Free(oldShadow);
    return result;
}
