// Vertex and index buffers on the recording device: the pool each lands in, the shadow
// copy that carries a default-pool buffer across a device reset, resizing an index
// buffer, and the fatal report of a buffer the device refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/indexbuffer.h"
#include "graphics/vertexbuffer.h"
#include "graphics/vertices.h"
#include "tests/graphics/resourcetestdevice.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads through the device buffer itself rather than the wrapper's own Lock, so callers compare
// what the device holds and not the shadow. An offset and size of 0 lock the whole buffer; `size`
// must not exceed its length. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void.
template <typename Buffer>
Bytes Contents(Buffer* buffer, uint32_t size) {
    BYTE* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    Bytes bytes(data, data + size);
    buffer->Unlock();
    return bytes;
}

class BuffersTest : public resourcetest::ResourceDeviceTest {};

TEST_F(BuffersTest, VertexBuffersSurviveAResetInEveryPool) {
    struct Case {
        const char* name;
        uint32_t usage, pool;
        uint32_t landsIn;
        bool madeAgain; // recreated from the shadow at the reset
    } cases[] = {
        {"managed", D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, D3DPOOL_MANAGED, false},
        {"dynamic asked for managed", D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED,
         D3DPOOL_DEFAULT, true},
        {"default", D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, true},
    };
    for (const Case& c : cases) {
        // Starts the call count again for this case, so the later totals read as one creation,
        // plus a second if the reset made the buffer anew.
        Recorder()->ClearCalls();
        VertexBuffer buffer;
        ASSERT_EQ(buffer.Create(6, SCREENVERTEX_FVF, sizeof(ScreenVertex), c.usage, c.pool), 0)
            << c.name;
        EXPECT_EQ(buffer.pool, c.landsIn) << c.name;
        EXPECT_STREQ(buffer.name, "VertexBuffer(6)") << c.name;
        ASSERT_NE(buffer.buffer, nullptr) << c.name;
        ASSERT_NE(buffer.shadow, nullptr) << c.name;
        const std::vector<std::string> made = Calls("CreateVertexBuffer");
        ASSERT_EQ(made.size(), 1u) << c.name;
        // The pool is the last argument in the recorded call, so searching for it together with
        // the closing ") = #" keeps another argument of the same value from matching.
        EXPECT_NE(made[0].find(", " + std::to_string(c.landsIn) + ") = #"), std::string::npos)
            << made[0];

        ScreenVertex* vertices = static_cast<ScreenVertex*>(buffer.Lock());
        ASSERT_NE(vertices, nullptr) << c.name;
        // Gives the vertices different bytes: vertex 3 starts 3.0, 6.0 and has 0xFF000003 as its
        // fifth field. A vertex lost or moved by the reset would then show in the comparison.
        for (int i = 0; i < 6; ++i)
            vertices[i] = {float(i), float(2 * i), 0.5f, 1.0f, 0xFF000000u + i, 0, 0.25f, 0.75f};
        buffer.Unlock();
        // Taken after Unlock and before the reset, as the reference for what the device must hold
        // again afterwards.
        const Bytes written = Contents(buffer.buffer, buffer.Size());

        ResetDevice();
        ASSERT_NE(buffer.buffer, nullptr) << c.name;
        EXPECT_EQ(Calls("CreateVertexBuffer").size(), c.madeAgain ? 2u : 1u) << c.name;
        EXPECT_EQ(Contents(buffer.buffer, buffer.Size()), written) << c.name;

        Recorder()->ClearCalls();
        buffer.Bind();
        // Direct3D 8 takes a fixed vertex format through SetVertexShader, so this is where Bind's
        // choice of format is recorded.
        EXPECT_EQ(Calls("SetVertexShader"), (std::vector<std::string>{"SetVertexShader(0x1c4)"}))
            << c.name;
        IDirect3DVertexBuffer8* bound = nullptr;
        UINT stride = 0;
        ASSERT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
        EXPECT_EQ(bound, buffer.buffer) << c.name;
        // Eight fields of 4 bytes each make the 32.
        EXPECT_EQ(stride, 32u) << c.name;
        // GetStreamSource adds a reference to the buffer it returns. Without this Release the
        // count would stay one too high.
        if (bound)
            bound->Release();
        // Unbinds the stream before `buffer` is destroyed at the end of this pass.
        device->SetStreamSource(0, nullptr, 0);
    }
}

TEST_F(BuffersTest, AnIndexBufferInTheDefaultPoolSurvivesAReset) {
    IndexBuffer indices;
    // Asks for the managed pool with dynamic usage, the same combination that sends a vertex
    // buffer to the default pool. Four 16-bit indices give the size of 8 bytes checked below.
    ASSERT_EQ(indices.Create(4, D3DFMT_INDEX16, D3DUSAGE_DYNAMIC, D3DPOOL_MANAGED), 0);
    EXPECT_EQ(indices.pool, (uint32_t)D3DPOOL_DEFAULT);
    EXPECT_EQ(indices.size, 8u);
    uint16_t* data = static_cast<uint16_t*>(indices.Lock());
    ASSERT_NE(data, nullptr);
    const uint16_t values[4] = {3, 1, 4, 1};
    std::memcpy(data, values, sizeof(values));
    indices.Unlock();
    ResetDevice();
    const Bytes after = Contents(indices.buffer, indices.size);
    EXPECT_EQ(std::memcmp(after.data(), values, sizeof(values)), 0);
    EXPECT_EQ(indices.SetIndices(2), D3D_OK);
    // Takes the buffer off the device before `indices` goes out of scope.
    device->SetIndices(nullptr, 0);
}

TEST_F(BuffersTest, ResizeKeepsTheFirstIndicesAndZeroesTheRest) {
    struct Case {
        const char* name;
        uint32_t from, to;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"grow", 6, 10, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
        {"shrink", 10, 6, {1, 2, 3, 4, 5, 6}},
        {"same", 6, 6, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        IndexBuffer indices;
        ASSERT_EQ(indices.Create(c.from), 0) << c.name;
        uint16_t* data = static_cast<uint16_t*>(indices.Lock());
        ASSERT_NE(data, nullptr) << c.name;
        // Counts from 1, so a kept index can't be mistaken for the zeroes that fill a grown
        // buffer.
        for (uint32_t i = 0; i < c.from; ++i)
            data[i] = static_cast<uint16_t>(i + 1);
        indices.Unlock();
        IDirect3DIndexBuffer8* old = indices.buffer;
        // The extra reference keeps the old buffer alive through Resize. Its address can't be
        // reused by the new one, so the pointer comparison means something, and the Release below
        // returns 0 only if Resize gave up its own reference.
        old->AddRef();

        EXPECT_EQ(indices.Resize(c.to), 0) << c.name;
        // Holds for the "same" case too: resizing from 6 to 6 still makes a new buffer.
        EXPECT_NE(indices.buffer, old) << c.name;
        EXPECT_EQ(old->Release(), 0u) << c.name << ": the old buffer is released";
        EXPECT_EQ(indices.count, c.to) << c.name;
        EXPECT_EQ(indices.size, c.to * 2) << c.name;
        EXPECT_EQ(indices.usage, (uint32_t)D3DUSAGE_WRITEONLY) << c.name;
        EXPECT_STREQ(indices.name, ("IndexBuffer(" + std::to_string(c.to) + ")").c_str());
        const Bytes after = Contents(indices.buffer, indices.size);
        std::vector<uint16_t> got(c.to);
        std::memcpy(got.data(), after.data(), after.size());
        EXPECT_EQ(got, c.expected) << c.name;
        // The shadow has to follow the resize as well, since a later reset may refill the device
        // buffer from it.
        EXPECT_EQ(std::memcmp(indices.shadow, after.data(), after.size()), 0) << c.name;
    }
}

TEST_F(BuffersTest, ABufferTheDeviceRefusesIsFatal) {
    VertexBuffer vertices;
    // A buffer of no vertices is refused by the device.
    EXPECT_NE(vertices.Create(0, MESHVERTEX_FVF, sizeof(MeshVertex)), 0);
    EXPECT_EQ(vertices.buffer, nullptr);
    EXPECT_EQ(vertices.deviceState, 0u);
    EXPECT_EQ(resourcetest::FatalReports().size(), 1u);

    IndexBuffer indices;
    EXPECT_NE(indices.Create(3, D3DFMT_INDEX32), 0) << "the device takes 16-bit indices only";
    EXPECT_EQ(indices.buffer, nullptr);
    EXPECT_EQ(indices.shadow, nullptr);
    // The reports add up within the test: one from the vertex buffer above and one from this index
    // buffer.
    EXPECT_EQ(resourcetest::FatalReports().size(), 2u);
}

TEST_F(BuffersTest, ReleasingFreesBufferAndShadow) {
    VertexBuffer vertices;
    ASSERT_EQ(vertices.Create(3, MESHVERTEX_FVF, sizeof(MeshVertex), D3DUSAGE_DYNAMIC), 0);
    vertices.Release();
    EXPECT_EQ(vertices.buffer, nullptr);
    EXPECT_EQ(vertices.shadow, nullptr);
    EXPECT_EQ(vertices.deviceState, 0u);
    // Made again, it replaces what it held.
    ASSERT_EQ(vertices.Create(3, MESHVERTEX_FVF, sizeof(MeshVertex)), 0);
    // Called with no Release in between, so Create itself has to let go of the three-vertex
    // buffer.
    ASSERT_EQ(vertices.Create(4, MESHVERTEX_FVF, sizeof(MeshVertex)), 0);
    EXPECT_EQ(vertices.count, 4u);
}

} // namespace
