// A Direct3D 8 device without OpenGL for headless tests of code that draws. It keeps the
// same state shadow, reference counts, scene rules and test controls (platform/d3d8/d3d8test.h)
// as the OpenGL device, holds its back buffer in memory (Clear fills it, CopyRects reads
// and writes it), and records every call as one line of text, for example
// "SetRenderState(137, 0)" or "Clear(0, 3, 0xffed9d54, 1, 0)". Textures, buffers and render
// targets are numbered per device: "CreateTexture(32, 32, 1, 0x0, 21, 1) = #3", then
// "SetTexture(0, #3)" (#0 is none). Draws are recorded, not rasterised, with what they
// draw from: "DrawPrimitive(4, 0, 2, fvf 0x1c4, stream #4/32, texture0 #3)",
// "DrawIndexedPrimitive(4, 0, 24, 0, 12, fvf 0x112, stream #5/32, texture0 #0, indices #6+0)",
// "DrawPrimitiveUP(5, 2, stride 28, fvf 0x1c4, texture0 #0)"; a second stage's texture is
// added when one is bound. State blocks: "EndStateBlock() = 1", "ApplyStateBlock(1)".
// The lines cannot hold the vertices that draws from user memory pass, so the recorder
// keeps a copy of those beside them (UserDraws).
#pragma once

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One DrawPrimitiveUP or DrawIndexedPrimitiveUP that passed the device's checks.
struct SRecordedUserDraw {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT stride;
    DWORD fvf;
    // The caller's vertices the primitives read, stride bytes each: for the indexed form
    // the call's vertexCount vertices from minIndex on.
    UINT minIndex; // 0 unless indexed
    std::vector<uint8_t> vertices;
    // The indexed form's indices, as passed (vertex numbers from the caller's vertex 0).
    std::vector<uint16_t> indices;

    UINT VertexCount() const { return stride ? (UINT)(vertices.size() / stride) : 0; }
    // The caller's vertex `number` (minIndex first); a zeroed vertex outside the copy.
    template <typename Vertex>
    Vertex At(UINT number) const {
        Vertex vertex{};
        if (number >= minIndex && number - minIndex < VertexCount())
            std::memcpy(&vertex, vertices.data() + (size_t)(number - minIndex) * stride,
                        sizeof(Vertex) < stride ? sizeof(Vertex) : stride);
        return vertex;
    }
};

class ID3D8Recorder {
public:
    virtual const std::vector<std::string>& Calls() const = 0;
    // The user-memory draws, oldest first.
    virtual const std::vector<SRecordedUserDraw>& UserDraws() const = 0;
    // Forgets the recorded lines and user draws.
    virtual void ClearCalls() = 0;
    // The image of the last SetCursorProperties, row by row.
    virtual const std::vector<DWORD>& CursorPixels() const = 0;

protected:
    ~ID3D8Recorder() = default;
};

// A device with one reference; it holds a reference on owner when one is given. The
// parameters are completed as CreateDevice completes them (a window of 0 x 0 gets 800 x 600).
IDirect3DDevice8* D3D8Record_CreateDevice(IDirect3D8* owner, D3DPRESENT_PARAMETERS* parameters);
// The recorder of a recording device, NULL for any other device.
ID3D8Recorder* D3D8Record_Recorder(IDirect3DDevice8* device);
