// Image strips headless: how a strip is cut into frames, the nine-slice grid of a frame
// (positions and texture coordinates, a rectangle smaller than the frame included), and
// what a frame draw writes into the shared frame buffers and records.
#include "graphics/imagestrip.h"

#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "tests/graphics/resourcetestdevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using resourcetest::Tga24;

// A texture with only the device size set: enough for the grid, which reads nothing else.
struct SSizedTexture {
    Texture texture;
    SSizedTexture(uint32_t width, uint32_t height) {
        texture.width = width;
        texture.height = height;
    }
};

RECT Rect(LONG left, LONG top, LONG right, LONG bottom) {
    return RECT{left, top, right, bottom};
}

// ---- Frames --------------------------------------------------------------------------

TEST(ImageStripFrames, SplitCutsEqualFramesAlongTheStrip) {
    SSizedTexture atlas(256, 256);
    struct SCase {
        const char* name;
        int count, vertical, k;
        RECT expected;
    } cases[] = {
        {"first frame", 3, 1, 0, {10, 20, 40, 36}},
        {"stacked downward", 3, 1, 1, {10, 36, 40, 52}},
        {"third frame", 3, 1, 2, {10, 52, 40, 68}},
        {"past the last: the last", 3, 1, 7, {10, 52, 40, 68}},
        {"negative: the first", 3, 1, -2, {10, 20, 40, 36}},
        {"side by side", 4, 0, 3, {100, 20, 130, 36}},
        {"one frame", 1, 1, 1, {10, 20, 40, 36}},
        {"no count: one frame", 0, 0, 2, {10, 20, 40, 36}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImageStrip strip;
        strip.Split(&atlas.texture, Rect(10, 20, 40, 36), c.count, c.vertical);
        const CImageStrip* frame = strip.Frame(c.k);
        EXPECT_EQ(frame->texture, &atlas.texture);
        EXPECT_EQ(frame->left, c.expected.left);
        EXPECT_EQ(frame->top, c.expected.top);
        EXPECT_EQ(frame->right, c.expected.right);
        EXPECT_EQ(frame->bottom, c.expected.bottom);
        EXPECT_EQ(frame->width, 30);
        EXPECT_EQ(frame->height, 16);
        EXPECT_EQ(
            frame->stretchLeft + frame->stretchRight + frame->stretchTop + frame->stretchBottom, 0);
    }
}

TEST(ImageStripFrames, SplitBordersGivesEveryFrameItsStretchPositions) {
    SSizedTexture atlas(128, 128);
    CImageStrip strip;
    strip.SplitBorders(&atlas.texture, Rect(0, 0, 60, 48), 30, 30, 0, 48, 2, 1);
    for (int k = 0; k < 2; ++k) {
        const CImageStrip* frame = strip.Frame(k);
        EXPECT_EQ(frame->stretchLeft, 30);
        EXPECT_EQ(frame->stretchRight, 30);
        EXPECT_EQ(frame->stretchTop, 0);
        EXPECT_EQ(frame->stretchBottom, 48);
    }

    // Positions outside the frame or out of order would fold the grid over itself; they are
    // held inside the frame and in order.
    CImageStrip folded;
    folded.SplitBorders(&atlas.texture, Rect(0, 0, 20, 10), -4, 50, 8, 3, 1, 0);
    EXPECT_EQ(folded.stretchLeft, 0);
    EXPECT_EQ(folded.stretchRight, 20);
    EXPECT_EQ(folded.stretchTop, 8);
    EXPECT_EQ(folded.stretchBottom, 8);
}

TEST(ImageStripFrames, DefiningAStripAgainReplacesItsFrames) {
    SSizedTexture first(64, 64), second(128, 128);
    CImageStrip strip;
    strip.SplitBorders(&first.texture, Rect(0, 0, 8, 8), 2, 6, 2, 6, 5, 0);
    strip.Split(&second.texture, Rect(16, 16, 48, 32), 2, 1);
    EXPECT_EQ(strip.texture, &second.texture);
    EXPECT_EQ(strip.stretchRight, 0) << "a strip without stretch positions has none";
    ASSERT_NE(strip.next, nullptr);
    EXPECT_EQ(strip.next->top, 32);
    EXPECT_EQ(strip.next->next, nullptr) << "the older, longer chain is gone";
}

// ---- The nine-slice grid -------------------------------------------------------------

struct SGrid {
    float x[4], y[4], u[4], v[4];
};

// The grid as columns and rows, checked to be a grid (every row has the same columns).
SGrid GridOf(const CImageStrip& frame, float left, float top, float right, float bottom) {
    ScreenVertex vertices[IMAGESTRIP_VERTICES];
    std::memset(vertices, 0xCD, sizeof(vertices));
    SGrid grid = {};
    EXPECT_EQ(frame.BuildGrid(left, top, right, bottom, vertices), 1);
    for (int i = 0; i < 4; ++i) {
        grid.x[i] = vertices[i].x;
        grid.u[i] = vertices[i].u;
        grid.y[i] = vertices[i * 4].y;
        grid.v[i] = vertices[i * 4].v;
    }
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const ScreenVertex& vertex = vertices[row * 4 + column];
            EXPECT_EQ(vertex.x, grid.x[column]);
            EXPECT_EQ(vertex.y, grid.y[row]);
            EXPECT_EQ(vertex.u, grid.u[column]);
            EXPECT_EQ(vertex.v, grid.v[row]);
            EXPECT_EQ(vertex.z, 0.0f);
            EXPECT_EQ(vertex.rhw, 1.0f);
            EXPECT_EQ(vertex.diffuse, gSpriteDiffuse);
            EXPECT_EQ(vertex.specular, gSpriteSpecular);
        }
    }
    return grid;
}

void ExpectFour(const float (&got)[4], const float (&expected)[4], const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << what << " " << i;
}

TEST(ImageStripGrid, CornersKeepTheirSizeAndTheMiddleStretches) {
    // The box frame of the loading screen: (32, 72)-(116, 130) of a 256 x 256 atlas,
    // stretch 42, 42, 27, 27.
    SSizedTexture atlas(256, 256);
    CImageStrip box;
    box.SplitBorders(&atlas.texture, Rect(32, 72, 116, 130), 42, 42, 27, 27, 1, 0);
    const float t = 256.0f, h = 0.5f / 256.0f;
    struct SCase {
        const char* name;
        float left, top, right, bottom;
        float x[4], y[4];
    } cases[] = {
        {"larger", 100, 50, 400, 250, {100, 142, 358, 400}, {50, 77, 219, 250}},
        {"its own size", 10, 20, 94, 78, {10, 52, 52, 94}, {20, 47, 47, 78}},
        // Smaller than the frame: drawn at its own size from the top-left corner.
        {"smaller", 10, 20, 30, 25, {10, 52, 52, 94}, {20, 47, 47, 78}},
        {"narrower only", 10, 20, 30, 300, {10, 52, 52, 94}, {20, 47, 269, 300}},
        {"upside down", 10, 20, 0, 0, {10, 52, 52, 94}, {20, 47, 47, 78}},
        {"fractional",
         0.5f,
         0.25f,
         200.5f,
         100.25f,
         {0.5f, 42.5f, 158.5f, 200.5f},
         {0.25f, 27.25f, 69.25f, 100.25f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SGrid grid = GridOf(box, c.left, c.top, c.right, c.bottom);
        ExpectFour(grid.x, c.x, "x");
        ExpectFour(grid.y, c.y, "y");
        // Texture coordinates do not depend on the rectangle: the frame's texels, moved to
        // their centres.
        ExpectFour(grid.u, {32 / t + h, 74 / t + h, 74 / t + h, 116 / t + h}, "u");
        ExpectFour(grid.v, {72 / t + h, 99 / t + h, 99 / t + h, 130 / t + h}, "v");
        for (int i = 0; i < 3; ++i) {
            EXPECT_LE(grid.x[i], grid.x[i + 1]) << "columns in order";
            EXPECT_LE(grid.y[i], grid.y[i + 1]) << "rows in order";
        }
        EXPECT_FLOAT_EQ(grid.x[1] - grid.x[0], 42.0f) << "the left corner keeps its width";
        EXPECT_FLOAT_EQ(grid.x[3] - grid.x[2], 42.0f) << "the right corner keeps its width";
        EXPECT_FLOAT_EQ(grid.y[3] - grid.y[2], 31.0f) << "the bottom corner keeps its height";
    }
}

TEST(ImageStripGrid, AStripWithoutStretchPositionsRepeatsItsFirstTexels) {
    SSizedTexture atlas(128, 64);
    const float h = 0.5f / 128.0f, hv = 0.5f / 64.0f;
    // Drawn larger, the frame lies whole in the bottom-right cell; the first texel column
    // and row cover the rest.
    CImageStrip button;
    button.Split(&atlas.texture, Rect(16, 8, 48, 24), 1, 0);
    SGrid grid = GridOf(button, 0, 0, 100, 40);
    ExpectFour(grid.x, {0, 0, 68, 100}, "x");
    ExpectFour(grid.y, {0, 0, 24, 40}, "y");
    ExpectFour(grid.u, {16 / 128.0f + h, 16 / 128.0f + h, 16 / 128.0f + h, 48 / 128.0f + h}, "u");
    ExpectFour(grid.v, {8 / 64.0f + hv, 8 / 64.0f + hv, 8 / 64.0f + hv, 24 / 64.0f + hv}, "v");

    // A strip one texel column wide (width 0) stretched over a span: every column samples
    // the centre of that texel column.
    CImageStrip column;
    column.Split(&atlas.texture, Rect(78, 0, 78, 40), 1, 0);
    grid = GridOf(column, 10, 5, 250, 45);
    ExpectFour(grid.x, {10, 10, 250, 250}, "x");
    for (float u : grid.u)
        EXPECT_FLOAT_EQ(u, 78 / 128.0f + h);
}

TEST(ImageStripGrid, TheCellsAreEighteenTrianglesInsideTheGrid) {
    uint16_t indices[IMAGESTRIP_INDICES];
    CImageStrip::BuildIndices(indices);
    const uint16_t firstRow[18] = {0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(indices[i], firstRow[i]) << i;
        EXPECT_EQ(indices[18 + i], firstRow[i] + 4) << "row 1, " << i;
        EXPECT_EQ(indices[36 + i], firstRow[i] + 8) << "row 2, " << i;
    }
    // Every cell is covered by its two triangles, each vertex inside the 16 of the grid.
    int uses[IMAGESTRIP_VERTICES] = {};
    for (uint16_t index : indices) {
        ASSERT_LT(index, IMAGESTRIP_VERTICES);
        ++uses[index];
    }
    EXPECT_EQ(uses[0], 2);  // top-left corner: one cell
    EXPECT_EQ(uses[5], 6);  // inner vertex: four cells
    EXPECT_EQ(uses[3], 1);  // top-right corner: beside the diagonal
    EXPECT_EQ(uses[15], 2); // bottom-right corner: on the diagonal
    static_assert(IMAGESTRIP_VERTICES <= FRAMEVB_VERTICES, "the grid fits the frame buffer");
    static_assert(IMAGESTRIP_INDICES <= FRAMEIB_INDICES, "the triangles fit the index buffer");
}

TEST(ImageStripGrid, NoGridWithoutTextureSize) {
    Texture unsized;
    CImageStrip strip;
    strip.Split(&unsized, Rect(0, 0, 8, 8), 1, 0);
    ScreenVertex vertices[IMAGESTRIP_VERTICES];
    EXPECT_EQ(strip.BuildGrid(0, 0, 10, 10, vertices), 0);
    CImageStrip undefined;
    EXPECT_EQ(undefined.BuildGrid(0, 0, 10, 10, vertices), 0);
}

// ---- Drawing -------------------------------------------------------------------------

class ImageStripDrawTest : public resourcetest::ResourceDeviceTest {
protected:
    Texture atlas; // 64 x 64
    std::string atlasId;

    void SetUp() override {
        ResourceDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SharedBuffers_Create(), S_OK);
        const std::vector<uint8_t> tga =
            Tga24(64, 64, [](uint32_t x, uint32_t y) { return (x * 4) << 16 | (y * 4); });
        ASSERT_EQ(atlas.CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_UNKNOWN), S_OK);
        atlasId = MadeId("CreateTexture(64, 64");
        ASSERT_FALSE(atlasId.empty());
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        Recorder()->ClearCalls();
    }

    void TearDown() override {
        if (device)
            device->EndScene();
        atlas.Release();
        SharedBuffers_Release();
        ResourceDeviceTest::TearDown();
    }

    std::vector<ScreenVertex> FrameVertices() {
        std::vector<ScreenVertex> vertices(IMAGESTRIP_VERTICES);
        BYTE* data = nullptr;
        if (gFrameVB->buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK)
            return {};
        std::memcpy(vertices.data(), data, sizeof(ScreenVertex) * IMAGESTRIP_VERTICES);
        gFrameVB->buffer->Unlock();
        return vertices;
    }

    std::vector<uint16_t> FrameIndices() {
        std::vector<uint16_t> indices(FRAMEIB_INDICES);
        BYTE* data = nullptr;
        if (gFrameIB->buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK)
            return {};
        std::memcpy(indices.data(), data, sizeof(uint16_t) * FRAMEIB_INDICES);
        gFrameIB->buffer->Unlock();
        return indices;
    }

    int Draws() { return (int)Calls("Draw").size(); }
};

TEST_F(ImageStripDrawTest, TheSharedBuffersAreMadeAsTheLoadingScreenMakesThem) {
    // Made once, in the managed pool: the table quad, the frame grid and its indices.
    SharedBuffers_Release();
    Recorder()->ClearCalls();
    ASSERT_EQ(SharedBuffers_Create(), S_OK);
    EXPECT_EQ(Calls("CreateVertexBuffer(128, 0x0, 0x1c6, 1)").size(), 1u);
    EXPECT_EQ(Calls("CreateVertexBuffer(512, 0x0, 0x1c4, 1)").size(), 1u);
    EXPECT_EQ(Calls("CreateIndexBuffer(512, 0x0, 101, 1)").size(), 1u);
    EXPECT_EQ(gQuadVB->stride, 32u);
    EXPECT_EQ(gFrameVB->count, 16u);
    EXPECT_EQ(gFrameIB->count, 256u);
    // A second call keeps what exists.
    VertexBuffer* quad = gQuadVB;
    ASSERT_EQ(SharedBuffers_Create(), S_OK);
    EXPECT_EQ(gQuadVB, quad);
    EXPECT_EQ(Calls("Create").size(), 3u);

    // In the game they belong to the start-up scope, and are released before it is freed.
    SharedBuffers_Release();
    EXPECT_EQ(gQuadVB, nullptr);
    const ResourceScope scope = Resources_NewScope();
    ASSERT_EQ(SharedBuffers_Create(), S_OK);
    EXPECT_EQ(gFrameIB->owned, RESOURCE_OWNED);
    SharedBuffers_Release();
    EXPECT_EQ(gFrameIB, nullptr);
    Resources_FreeScope(scope, 1);
    ASSERT_EQ(SharedBuffers_Create(), S_OK); // for the fixture's release
}

TEST_F(ImageStripDrawTest, DrawFrameWritesTheGridAndDrawsItIndexed) {
    CImageStrip strip;
    strip.SplitBorders(&atlas, Rect(8, 16, 40, 48), 8, 24, 4, 28, 1, 0);
    Sprite_SetColors(0xC0FFFFFF, 0xFF202020);
    strip.DrawFrame(100, 200, 300, 260, 0);
    Sprite_SetColors(0xFFFFFFFF, 0xFF000000);

    const std::vector<ScreenVertex> vertices = FrameVertices();
    ASSERT_EQ(vertices.size(), 16u);
    const float x[4] = {100, 108, 292, 300}, y[4] = {200, 204, 256, 260};
    const float u[4] = {8.5f / 64, 16.5f / 64, 32.5f / 64, 40.5f / 64};
    const float v[4] = {16.5f / 64, 20.5f / 64, 44.5f / 64, 48.5f / 64};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_FLOAT_EQ(vertices[i].x, x[i % 4]);
        EXPECT_FLOAT_EQ(vertices[i].y, y[i / 4]);
        EXPECT_FLOAT_EQ(vertices[i].u, u[i % 4]);
        EXPECT_FLOAT_EQ(vertices[i].v, v[i / 4]);
        EXPECT_EQ(vertices[i].diffuse, 0xC0FFFFFFu);
        EXPECT_EQ(vertices[i].specular, 0xFF202020u);
    }
    const std::vector<uint16_t> indices = FrameIndices();
    ASSERT_EQ(indices.size(), 256u);
    uint16_t expected[IMAGESTRIP_INDICES];
    CImageStrip::BuildIndices(expected);
    for (int i = 0; i < IMAGESTRIP_INDICES; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;

    const std::vector<std::string> draws = Calls("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rfind("DrawIndexedPrimitive(4, 0, 16, 0, 18, fvf 0x1c4, stream #", 0), 0u)
        << draws[0];
    EXPECT_NE(draws[0].find("/32, texture0 " + atlasId + ", indices #"), std::string::npos)
        << draws[0];
    // The texture goes again; the depth state is the caller's.
    EXPECT_EQ(Recorder()->Calls().back(), "SetTexture(0, #0)");
    EXPECT_TRUE(Calls("SetRenderState(7").empty());
}

TEST_F(ImageStripDrawTest, DrawFrameAtPicksTheFrameAndItsSize) {
    CImageStrip faces;
    faces.Split(&atlas, Rect(0, 0, 16, 8), 3, 1);
    struct SCase {
        const char* name;
        int k;
        float v0, v3;
    } cases[] = {
        {"frame 0", 0, 0.5f / 64, 8.5f / 64},
        {"frame 2", 2, 16.5f / 64, 24.5f / 64},
        {"past the last", 9, 16.5f / 64, 24.5f / 64},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        faces.DrawFrameAt(20.0f, 30.0f, c.k);
        const std::vector<ScreenVertex> vertices = FrameVertices();
        ASSERT_EQ(vertices.size(), 16u);
        EXPECT_FLOAT_EQ(vertices[0].x, 20.0f);
        EXPECT_FLOAT_EQ(vertices[0].y, 30.0f);
        EXPECT_FLOAT_EQ(vertices[15].x, 36.0f);
        EXPECT_FLOAT_EQ(vertices[15].y, 38.0f);
        EXPECT_FLOAT_EQ(vertices[0].v, c.v0);
        EXPECT_FLOAT_EQ(vertices[15].v, c.v3);
    }
    EXPECT_EQ(Calls("DrawIndexedPrimitive(4, 0, 16, 0, 18").size(), 3u);
}

TEST_F(ImageStripDrawTest, NothingIsDrawnFromMissingTexturesOrBuffers) {
    CImageStrip undefined;
    undefined.DrawFrame(0, 0, 100, 100, 0);
    undefined.DrawFrameAt(0, 0, 1);

    // A strip whose texture did not load (LoadTexture gave null).
    CImageStrip unloaded;
    unloaded.Split(nullptr, Rect(0, 0, 16, 16), 2, 0);
    unloaded.DrawFrame(0, 0, 100, 100, 1);

    // A texture without its device texture (released, or not made yet).
    Texture pending;
    pending.width = pending.height = 64;
    CImageStrip waiting;
    waiting.Split(&pending, Rect(0, 0, 16, 16), 1, 0);
    waiting.DrawFrame(0, 0, 100, 100, 0);
    EXPECT_EQ(Draws(), 0);

    // Without the shared buffers (before the loading screen made them, after shutdown).
    CImageStrip strip;
    strip.Split(&atlas, Rect(0, 0, 16, 16), 1, 0);
    SharedBuffers_Release();
    strip.DrawFrame(0, 0, 100, 100, 0);
    EXPECT_EQ(Draws(), 0);
    ASSERT_EQ(SharedBuffers_Create(), S_OK);
    strip.DrawFrame(0, 0, 100, 100, 0);
    EXPECT_EQ(Draws(), 1);
}

} // namespace
