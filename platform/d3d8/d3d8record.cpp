/*
 * Implements a Direct3D device that performs no rendering and instead keeps what a test may want
 * to inspect. The base class supplies the device behaviour and calls down into the protected
 * overrides here, which append text lines, complete the presentation parameters, move pixels in
 * the memory back buffer and copy vertices that come from user memory. The results gather in three
 * vectors that the recorder interface exposes by reference, so a test reads them after drawing and
 * clears them between cases. Code outside sees only the two free functions at the end, one
 * creating the device and the other finding the recorder behind it.
 */
#include "platform/d3d8/d3d8record.h"

#include "platform/d3d8/d3d8devicebase.h"

#include <cstring>
#include <utility>

namespace {

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
        return true;
    default:
        return false;
    }
}

class CD3D8RecordingDevice : public CD3D8DeviceBase, public ID3D8Recorder {
public:
    explicit CD3D8RecordingDevice(IDirect3D8* owner) : CD3D8DeviceBase(owner, 0, true) {}

    HRESULT Initialise(D3DPRESENT_PARAMETERS* parameters) { return ApplyParameters(parameters); }

    const std::vector<std::string>& Calls() const override { return m_calls; }
    const std::vector<SRecordedUserDraw>& UserDraws() const override { return m_userDraws; }
    void ClearCalls() override {
        m_calls.clear();
        m_userDraws.clear();
    }
    const std::vector<DWORD>& CursorPixels() const override { return m_cursorPixels; }

    // The display is reported as if it were exactly the size and format of the back buffer, at a
    // fixed refresh rate of 60.
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
        if (!mode)
            return D3DERR_INVALIDCALL;
        *mode = {m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 60,
                 m_parameters.BackBufferFormat};
        return D3D_OK;
    }

protected:
    void CheckThread(const char* /*call*/) override {}
    bool RecordsCalls() const override { return true; }
    void RecordCall(const char* line) override { m_calls.push_back(line); }

    HRESULT PrepareParameters(D3DPRESENT_PARAMETERS* parameters) override {
        // The recording device stands for any hardware: every depth format goes.
        if (parameters->EnableAutoDepthStencil &&
            !IsDepthFormat(parameters->AutoDepthStencilFormat))
            return D3DERR_INVALIDCALL;
        // Each missing field is filled on its own, in the structure passed in: a request of 0 x
        // 480 becomes 800 x 480.
        if (parameters->BackBufferWidth == 0)
            parameters->BackBufferWidth = 800;
        if (parameters->BackBufferHeight == 0)
            parameters->BackBufferHeight = 600;
        if (parameters->BackBufferFormat == D3DFMT_UNKNOWN)
            parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
        return D3D_OK;
    }

    HRESULT SetCursorImage(UINT /*hotSpotX*/, UINT /*hotSpotY*/, CD3D8Surface* surface) override {
        // The copy is packed without padding, so pixel (x, y) is at y * width + x. Rows are copied
        // one at a time because the surface's pitch may be larger than width * 4. The surface must
        // hold 4 bytes per pixel, and its size is widened before multiplying.
        m_cursorPixels.resize((size_t)surface->Width() * surface->Height());
        for (UINT row = 0; row < surface->Height(); ++row)
            std::memcpy(&m_cursorPixels[(size_t)row * surface->Width()],
                        surface->Pixels() + (size_t)row * surface->Pitch(),
                        (size_t)surface->Width() * 4);
        return D3D_OK;
    }

    bool ReadBackBuffer(const RECT& rect, CD3D8Surface* destination, POINT at) override {
        CopyMemoryRect(m_backBuffer, rect, destination, at);
        return true;
    }

    bool WriteBackBuffer(CD3D8Surface* source, const RECT& rect, POINT at) override {
        CopyMemoryRect(source, rect, m_backBuffer, at);
        return true;
    }

    void ClearRects(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float /*z*/,
                    DWORD /*stencil*/) override {
        // Only the colour buffer is kept, and only in 32-bit formats.
        if (!(flags & D3DCLEAR_TARGET) || D3D8_BytesPerPixel(m_backBuffer->Format()) != 4)
            return;
        // The right and bottom edges are exclusive: x1 = 0, x2 = 2 fills columns 0 and 1, and a
        // rectangle with x2 <= x1 fills nothing. Nothing is clipped here, so the rectangles must
        // already lie inside the back buffer.
        for (DWORD i = 0; i < count; ++i)
            for (LONG y = rects[i].y1; y < rects[i].y2; ++y)
                for (LONG x = rects[i].x1; x < rects[i].x2; ++x)
                    std::memcpy(m_backBuffer->Pixels() + (size_t)y * m_backBuffer->Pitch() +
                                    (size_t)x * 4,
                                &color, 4);
    }

    // Draws are recorded, not rasterised; those from user memory keep a copy of the
    // caller's vertices (and indices), which are gone once the call returns.
    HRESULT Draw(const SD3D8Draw& draw) override {
        if (!draw.userMemory)
            return D3D_OK;
        // The current vertex shader value is stored as the draw's fvf, since later state changes
        // would otherwise lose it.
        SRecordedUserDraw recorded{
            draw.type, draw.primitiveCount, draw.stride, m_state.vertexShader, draw.minIndex, {},
            {}};
        // Only the referenced range is copied. With minIndex 4, stride 32 and vertexRange 3, the
        // copy starts at byte 128 and takes 96 bytes. The indices below are not rebased, so index
        // 5 still means the caller's vertex 5, which At(5) finds as the second vertex of the copy.
        const BYTE* first = draw.vertices + (size_t)draw.minIndex * draw.stride;
        recorded.vertices.assign(first, first + (size_t)draw.vertexRange * draw.stride);
        // For an indexed draw vertexCount is the number of indices, while vertexRange above is the
        // number of vertices.
        if (draw.indices)
            recorded.indices.assign(draw.indices, draw.indices + draw.vertexCount);
        m_userDraws.push_back(std::move(recorded));
        return D3D_OK;
    }

private:
    std::vector<std::string> m_calls;
    std::vector<SRecordedUserDraw> m_userDraws;
    std::vector<DWORD> m_cursorPixels;
};

} // namespace

IDirect3DDevice8* D3D8Record_CreateDevice(IDirect3D8* owner, D3DPRESENT_PARAMETERS* parameters) {
    CD3D8RecordingDevice* device = new CD3D8RecordingDevice(owner);
    if (FAILED(device->Initialise(parameters))) {
        // A failed setup gives up the device's first reference through Release, so the object goes
        // the same way as any other device.
        device->Release();
        return nullptr;
    }
    return device;
}

ID3D8Recorder* D3D8Record_Recorder(IDirect3DDevice8* device) {
    // The cast is checked at run time, so a device of another class, or a null pointer, yields
    // null.
    return dynamic_cast<CD3D8RecordingDevice*>(device);
}
