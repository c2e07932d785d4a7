// What VertexBuffer and IndexBuffer share around their Direct3D buffer and its CPU shadow
// copy. A managed-pool buffer is made once and kept by the device across a reset; a
// default-pool buffer (every dynamic one) is copied into the shadow before a reset and made
// again from it after. The two buffer interfaces lock alike, so one template serves both;
// `layout` is the vertex buffer's FVF or the index buffer's format.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/appstate.h"
#include "platform/d3d8/d3d8.h"

// A dynamic buffer is rewritten every frame: asked for in the managed pool, it goes to the
// default pool.
uint32_t BufferShadow_Pool(uint32_t usage, uint32_t pool);

// size bytes of zeros on the tracked heap (one byte for an empty buffer); null when the
// heap has none.
uint8_t* BufferShadow_Alloc(uint32_t size);
// Frees the shadow and clears the pointer.
void BufferShadow_Free(uint8_t*& shadow);

// A buffer of the class's own kind; a buffer the device refuses is fatal.
HRESULT BufferShadow_CreateBuffer(IDirect3DVertexBuffer8** buffer, uint32_t size, uint32_t usage,
                                  uint32_t fvf, D3DPOOL pool);
HRESULT BufferShadow_CreateBuffer(IDirect3DIndexBuffer8** buffer, uint32_t size, uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool);

// The whole buffer locked; null when there is no buffer or the lock fails.
template <class TBuffer>
BYTE* BufferShadow_Lock(TBuffer* buffer, DWORD flags) {
    BYTE* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, flags)))
        return nullptr;
    return data;
}

// The managed-pool buffer, and the shadow for every pool.
template <class TBuffer, class TLayout>
HRESULT BufferShadow_InitDeviceObjects(TBuffer*& buffer, uint8_t*& shadow, uint32_t size,
                                       uint32_t usage, TLayout layout, uint32_t pool) {
    if (!gD3DDevice)
        return E_INVALIDARG;
    if (pool == D3DPOOL_MANAGED && !buffer) {
        const HRESULT result =
            BufferShadow_CreateBuffer(&buffer, size, usage, layout, D3DPOOL_MANAGED);
        if (FAILED(result))
            return result;
    }
    if (!shadow) {
        shadow = BufferShadow_Alloc(size);
        if (!shadow)
            return E_OUTOFMEMORY;
    }
    return 0;
}

// A default-pool buffer made again and filled from the shadow.
template <class TBuffer, class TLayout>
HRESULT BufferShadow_RestoreDeviceObjects(TBuffer*& buffer, const uint8_t* shadow, uint32_t size,
                                          uint32_t usage, TLayout layout, uint32_t pool) {
    if (pool != D3DPOOL_DEFAULT || buffer)
        return 0;
    if (!gD3DDevice)
        return E_INVALIDARG;
    const HRESULT result = BufferShadow_CreateBuffer(&buffer, size, usage, layout, D3DPOOL_DEFAULT);
    if (FAILED(result))
        return result;
    BYTE* data = shadow ? BufferShadow_Lock(buffer, D3DLOCK_DISCARD) : nullptr;
    if (data) {
        std::memcpy(data, shadow, size);
        buffer->Unlock();
    }
    return 0;
}

// A default-pool buffer's contents kept in the shadow, then the buffer released.
template <class TBuffer>
HRESULT BufferShadow_InvalidateDeviceObjects(TBuffer*& buffer, uint8_t* shadow, uint32_t size,
                                             uint32_t pool) {
    if (pool != D3DPOOL_DEFAULT || !buffer)
        return 0;
    BYTE* data = shadow ? BufferShadow_Lock(buffer, D3DLOCK_READONLY) : nullptr;
    if (data) {
        std::memcpy(shadow, data, size);
        buffer->Unlock();
    }
    buffer->Release();
    buffer = nullptr;
    return 0;
}

// The managed-pool buffer released, and the shadow freed for every pool.
template <class TBuffer>
HRESULT BufferShadow_DeleteDeviceObjects(TBuffer*& buffer, uint8_t*& shadow, uint32_t pool) {
    if (pool == D3DPOOL_MANAGED && buffer) {
        buffer->Release();
        buffer = nullptr;
    }
    BufferShadow_Free(shadow);
    return 0;
}

// Buffer and shadow gone whatever the pool (the classes' destructors).
template <class TBuffer>
void BufferShadow_Destroy(TBuffer*& buffer, uint8_t*& shadow) {
    if (buffer) {
        buffer->Release();
        buffer = nullptr;
    }
    BufferShadow_Free(shadow);
}
