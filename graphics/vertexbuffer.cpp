/*
 * Passes the device-resource hooks of one vertex buffer to the shared BufferShadow helpers, along
 * with its own buffer and shadow pointers. Create records size, format, usage and pool before it
 * has the buffer made, because the hooks read those fields. A writer then calls Lock, fills the
 * memory and calls Unlock, and Bind selects the buffer for drawing.
 */
#include "graphics/vertexbuffer.h"

#include "core/appstate.h"
#include "graphics/buffershadow.h"

VertexBuffer::VertexBuffer() {
    SetName("VertexBuffer");
}

VertexBuffer::~VertexBuffer() {
    // Here, not in the base destructor, the hooks still reach this class's own versions.
    CDeviceResource::Release();
    BufferShadow_Destroy(buffer, shadow);
}

HRESULT VertexBuffer::InitDeviceObjects() {
    return BufferShadow_InitDeviceObjects(buffer, shadow, Size(), usage, fvf, pool);
}

HRESULT VertexBuffer::RestoreDeviceObjects() {
    return BufferShadow_RestoreDeviceObjects(buffer, shadow, Size(), usage, fvf, pool);
}

HRESULT VertexBuffer::InvalidateDeviceObjects() {
    return BufferShadow_InvalidateDeviceObjects(buffer, shadow, Size(), pool);
}

HRESULT VertexBuffer::DeleteDeviceObjects() {
    return BufferShadow_DeleteDeviceObjects(buffer, shadow, pool);
}

HRESULT VertexBuffer::Create(uint32_t vertexCount, uint32_t vertexFvf, uint32_t vertexStride,
                             uint32_t usageFlags, uint32_t bufferPool) {
    // A buffer made again replaces the old one instead of leaking it.
    InvalidateDeviceObjects();
    // Both calls stay ahead of the assignments below: they must see the old count, stride and
    // pool, which describe the buffer being given up.
    DeleteDeviceObjects();
    BeginCreate();
    SetName("VertexBuffer(%i)", (int)vertexCount);
    count = vertexCount;
    fvf = vertexFvf;
    stride = vertexStride;
    usage = usageFlags;
    pool = BufferShadow_Pool(usageFlags, bufferPool);
    return CreateDeviceObjects(1);
}

void* VertexBuffer::Lock() {
    return BufferShadow_Lock(buffer, D3DLOCK_DISCARD);
}

void VertexBuffer::Unlock() {
    // Lock returns null when there is no buffer, so an Unlock paired with it has to accept that
    // case.
    if (buffer)
        buffer->Unlock();
}

void VertexBuffer::Bind() {
    if (!gD3DDevice)
        return;
    gD3DDevice->SetVertexShader(fvf);
    gD3DDevice->SetStreamSource(0, buffer, stride);
}
