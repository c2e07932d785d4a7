// VertexBuffer: a Direct3D vertex buffer with a CPU shadow copy, so that a buffer in the
// default pool (every dynamic buffer) survives a device reset: it is copied into the
// shadow before the reset and recreated from it after. Writers fill the buffer through
// Lock; the shadow is filled only when a default-pool buffer is invalidated.
#pragma once

#include <cstdint>

#include "graphics/deviceresource.h"
#include "platform/d3d8/d3d8.h"

class VertexBuffer : public CDeviceResource {
public:
    IDirect3DVertexBuffer8* buffer = nullptr;
    uint8_t* shadow = nullptr; // count x stride bytes (tracked heap)
    uint32_t count = 0;        // vertices
    uint32_t usage = 0;        // D3DUSAGE_*
    uint32_t fvf = 0;
    uint32_t pool = D3DPOOL_MANAGED;
    uint32_t stride = 0; // bytes per vertex

    VertexBuffer();
    ~VertexBuffer() override;

    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT InvalidateDeviceObjects() override;
    HRESULT DeleteDeviceObjects() override;

    // A dynamic buffer asked for in the managed pool goes to the default pool. A buffer
    // the device refuses is fatal.
    HRESULT Create(uint32_t vertexCount, uint32_t vertexFvf, uint32_t vertexStride,
                   uint32_t usageFlags = 0, uint32_t bufferPool = D3DPOOL_MANAGED);
    // The whole buffer locked with D3DLOCK_DISCARD; null when there is no buffer or the
    // lock fails.
    void* Lock();
    void Unlock();
    // The FVF as the vertex shader, the buffer as stream 0.
    void Bind();

    // Bytes of the buffer: count x stride.
    uint32_t Size() const { return count * stride; }
    IDirect3DVertexBuffer8* GetBuffer() const { return buffer; }
};
