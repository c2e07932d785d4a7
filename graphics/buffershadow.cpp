/*
 * Creates Direct3D vertex and index buffers and manages the zero-filled CPU memory that shadows
 * them. Both creation overloads pass the device's result and the out pointer through one check,
 * which sends failures to App_Fatal. They use gD3DDevice without testing it, so callers must do
 * that first.
 */
#include "graphics/buffershadow.h"

#include "core/d3dapp.h"
#include "core/memtrack.h"

namespace {

// A creation the device refused, or one that gave no buffer, goes to the fatal report.
template <class TBuffer>
HRESULT CheckCreated(HRESULT result, TBuffer** buffer) {
    if (FAILED(result) || !*buffer) {
        *buffer = nullptr;
        // A success code that came without a buffer is replaced by E_FAIL, so that the fatal
        // report gets a failure code.
        return App_Fatal(FAILED(result) ? result : E_FAIL);
    }
    return result;
}

} // namespace

uint32_t BufferShadow_Pool(uint32_t usage, uint32_t pool) {
    return ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) ? (uint32_t)D3DPOOL_DEFAULT
                                                                   : pool;
}

uint8_t* BufferShadow_Alloc(uint32_t size) {
    const size_t bytes = size ? size : 1;
    uint8_t* shadow = static_cast<uint8_t*>(MemTrack_Alloc(bytes));
    if (shadow)
        std::memset(shadow, 0, bytes);
    return shadow;
}

void BufferShadow_Free(uint8_t*& shadow) {
    MemTrack_Free(shadow);
    shadow = nullptr;
}

HRESULT BufferShadow_CreateBuffer(IDirect3DVertexBuffer8** buffer, uint32_t size, uint32_t usage,
                                  uint32_t fvf, D3DPOOL pool) {
    return CheckCreated(gD3DDevice->CreateVertexBuffer(size, usage, fvf, pool, buffer), buffer);
}

HRESULT BufferShadow_CreateBuffer(IDirect3DIndexBuffer8** buffer, uint32_t size, uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool) {
    return CheckCreated(gD3DDevice->CreateIndexBuffer(size, usage, format, pool, buffer), buffer);
}
