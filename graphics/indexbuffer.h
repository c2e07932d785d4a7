// IndexBuffer: a Direct3D index buffer with a CPU shadow copy, kept like VertexBuffer's
// so that a default-pool buffer survives a device reset.
#pragma once

#include <cstdint>

#include "graphics/deviceresource.h"
#include "platform/d3d8/d3d8.h"

class IndexBuffer : public CDeviceResource {
public:
    IDirect3DIndexBuffer8* buffer = nullptr;
    uint8_t* shadow = nullptr; // size bytes (tracked heap)
    uint32_t count = 0;        // indices
    uint32_t size = 0;         // count x 2 (INDEX16) or count x 4 (INDEX32)
    uint32_t usage = 0;
    D3DFORMAT format = D3DFMT_INDEX16;
    uint32_t pool = D3DPOOL_MANAGED;

    IndexBuffer();
    ~IndexBuffer() override;

    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT InvalidateDeviceObjects() override;
    HRESULT DeleteDeviceObjects() override;

    // A buffer the device refuses is fatal.
    HRESULT Create(uint32_t indexCount, D3DFORMAT indexFormat = D3DFMT_INDEX16,
                   uint32_t usageFlags = 0, uint32_t bufferPool = D3DPOOL_MANAGED);
    // The whole buffer locked with D3DLOCK_DISCARD; null when there is none.
    void* Lock();
    void Unlock();
    // Makes the buffer the device's index buffer; a failure is fatal.
    HRESULT SetIndices(uint32_t baseVertexIndex);
    // A new buffer of newCount indices (write-only, managed) keeping the first indices of
    // the old one and zeroing the rest.
    HRESULT Resize(uint32_t newCount);

    IDirect3DIndexBuffer8* GetBuffer() const { return buffer; }
};
