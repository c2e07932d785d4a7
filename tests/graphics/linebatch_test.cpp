// The line batch headless: the band a closed and an open outline make (vertex count,
// triangles, where each pair lies and what it carries), the bound on the points a level
// file can push into it, and outlines too short or degenerate to make a band.
#include "graphics/linebatch.h"

#include "core/d3dapp.h"
#include "graphics/matstack.h"
#include "graphics/vertices.h"
#include "platform/d3d8/d3d8record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kHalfWidth = LINEBATCH_BAND_WIDTH * 0.5f;

class LineBatchTest : public ::testing::Test {
protected:
    IDirect3DDevice8* device = nullptr;
    IDirect3DDevice8* savedDevice = nullptr;
    int savedWidth = 0, savedHeight = 0;
    D3DMATRIX savedViewProj, savedCurrent;

    void SetUp() override {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        savedDevice = gD3DDevice;
        gD3DDevice = device;
        savedWidth = gScreenWidth;
        savedHeight = gScreenHeight;
        gScreenWidth = 64;
        gScreenHeight = 64;
        savedViewProj = gMatViewProj;
        savedCurrent = gMatCurrent;
        // World x, y are screen pixels: x / 32 - 1 and 1 - y / 32 before the screen mapping.
        Mat_Identity(&gMatViewProj);
        gMatViewProj._11 = 1.0f / 32.0f;
        gMatViewProj._41 = -1.0f;
        gMatViewProj._22 = -1.0f / 32.0f;
        gMatViewProj._42 = 1.0f;
        Mat_Identity(&gMatCurrent);
        LineBatch_Begin();
        D3D8Record_Recorder(device)->ClearCalls();
    }

    void TearDown() override {
        LineBatch_Begin();
        gD3DDevice = savedDevice;
        gScreenWidth = savedWidth;
        gScreenHeight = savedHeight;
        gMatViewProj = savedViewProj;
        gMatCurrent = savedCurrent;
        if (device) {
            device->EndScene();
            EXPECT_EQ(device->Release(), 0u);
        }
    }

    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : D3D8Record_Recorder(device)->Calls())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // The draws from user memory since the fixture started, with their vertices.
    const std::vector<SRecordedUserDraw>& UserDraws() {
        return D3D8Record_Recorder(device)->UserDraws();
    }

    // The one band drawn since the fixture started.
    const SRecordedUserDraw& OnlyBand() {
        EXPECT_EQ(UserDraws().size(), 1u);
        return UserDraws().front();
    }
};

std::vector<ScreenVertex> VerticesOf(const SRecordedUserDraw& draw) {
    std::vector<ScreenVertex> vertices;
    for (UINT i = 0; i < draw.VertexCount(); ++i)
        vertices.push_back(draw.At<ScreenVertex>(i));
    return vertices;
}

// A pair of band vertices straddles its point at the band's half width, v 0 then v 1,
// both in the point's colour.
void ExpectPair(const ScreenVertex& first, const ScreenVertex& second, float x, float y,
                D3DCOLOR colour) {
    EXPECT_NEAR((first.x + second.x) * 0.5f, x, 1e-4f);
    EXPECT_NEAR((first.y + second.y) * 0.5f, y, 1e-4f);
    EXPECT_NEAR(std::hypot(first.x - x, first.y - y), kHalfWidth, 1e-4f);
    for (const ScreenVertex* v : {&first, &second}) {
        EXPECT_EQ(v->z, 0.0f);
        EXPECT_EQ(v->rhw, 1.0f);
        EXPECT_EQ(v->diffuse, colour);
        EXPECT_EQ(v->specular, 0xFF000000u);
        EXPECT_EQ(v->u, 0.5f);
    }
    EXPECT_EQ(first.v, 0.0f);
    EXPECT_EQ(second.v, 1.0f);
}

TEST_F(LineBatchTest, AClosedSquareIsTenVerticesAsEightTriangles) {
    const float square[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const D3DCOLOR colours[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    for (int i = 0; i < 4; ++i)
        LineBatch_Add(square[i][0], square[i][1], 0.0f, colours[i]);
    LineBatch_Flush(1);

    const SRecordedUserDraw& band = OnlyBand();
    EXPECT_EQ(band.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(band.primitiveCount, 8u);
    const std::vector<ScreenVertex> v = VerticesOf(band);
    ASSERT_EQ(v.size(), 10u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectPair(v[2 * i], v[2 * i + 1], square[i][0], square[i][1], colours[i]);
    }
    // The closing copy of the first point, then the first two vertices again.
    EXPECT_EQ(std::memcmp(&v[8], &v[0], 2 * sizeof(ScreenVertex)), 0);
    // At the first corner the band comes in from the last point: the offset lies along
    // the corner's bisector, outwards.
    EXPECT_NEAR(v[0].x, 10.0f - kHalfWidth / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(v[0].y, 10.0f - kHalfWidth / std::sqrt(2.0f), 1e-4f);

    // Untextured without the line texture, drawn without depth writes.
    EXPECT_EQ(Calls("DrawPrimitiveUP(5, 8, stride 32, fvf 0x1c4, texture0 #0)").size(), 1u);
    const std::vector<std::string> depthWrites = Calls("SetRenderState(14,");
    ASSERT_EQ(depthWrites.size(), 2u);
    EXPECT_EQ(depthWrites[0], "SetRenderState(14, 0)");
    EXPECT_EQ(depthWrites[1], "SetRenderState(14, 1)");
}

TEST_F(LineBatchTest, AnOpenLineEndsAtItsLastPointThroughTheCurrentMatrix) {
    MatStack_Init(64);
    MatStack_Translate(2.0f, 0.0f, 0.0f);
    LineBatch_Add(5.0f, 30.0f, 0.0f, 0xFF0000AA);
    LineBatch_Add(15.0f, 30.0f, 0.0f, 0xFF0000BB);
    LineBatch_Add(25.0f, 30.0f, 0.0f, 0xFF0000CC);
    MatStack_Free();
    LineBatch_Flush(0);

    const SRecordedUserDraw& band = OnlyBand();
    EXPECT_EQ(band.primitiveCount, 4u);
    const std::vector<ScreenVertex> v = VerticesOf(band);
    ASSERT_EQ(v.size(), 6u);
    const D3DCOLOR colours[3] = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectPair(v[2 * i], v[2 * i + 1], 7.0f + 10.0f * (float)i, 30.0f, colours[i]);
        // Straight along x: the band's edges lie 1.1 pixels above and below.
        EXPECT_NEAR(v[2 * i].y, 30.0f - kHalfWidth, 1e-4f);
    }

    // A single segment outside the batch leaves the batch as it was.
    LineBatch_DrawSegment(0.0f, 0.0f, 10.0f, 0.0f, 0xFFFFFFFF);
    EXPECT_EQ(LineBatch_Count(), 3);
    ASSERT_EQ(UserDraws().size(), 2u);
    EXPECT_EQ(UserDraws()[1].primitiveCount, 2u);
}

TEST_F(LineBatchTest, ABatchOfThreeThousandPointsStaysWithinItsBound) {
    // A zigzag, so that every joint has its own offset.
    for (int i = 0; i < 3000; ++i)
        LineBatch_Add((float)(i % 50), (i & 1) ? 5.0f : 0.0f, 0.0f, 0xFF000000u + (D3DCOLOR)i);
    EXPECT_EQ(LineBatch_Count(), LINEBATCH_MAX_POINTS);

    LineBatch_Flush(0);
    LineBatch_Flush(1);
    ASSERT_EQ(UserDraws().size(), 2u);
    const SRecordedUserDraw& open = UserDraws()[0];
    const SRecordedUserDraw& closed = UserDraws()[1];
    // At most 500 points, the closing copy included: 1000 vertices either way.
    EXPECT_EQ(open.VertexCount(), 2u * LINEBATCH_MAX_POINTS);
    EXPECT_EQ(open.primitiveCount, 2u * LINEBATCH_MAX_POINTS - 2u);
    EXPECT_EQ(closed.VertexCount(), 2u * LINEBATCH_MAX_POINTS);
    EXPECT_EQ(closed.primitiveCount, 2u * LINEBATCH_MAX_POINTS - 2u);

    const std::vector<ScreenVertex> o = VerticesOf(open);
    EXPECT_EQ(o.back().diffuse, 0xFF000000u + 499u) << "the open band ends at the 500th point";
    const std::vector<ScreenVertex> c = VerticesOf(closed);
    // The closed band gives up its 500th point for the closing copy.
    EXPECT_EQ(c[2 * 498].diffuse, 0xFF000000u + 498u);
    EXPECT_EQ(c[2 * 499].diffuse, 0xFF000000u);
    EXPECT_EQ(std::memcmp(&c[c.size() - 2], &c[0], 2 * sizeof(ScreenVertex)), 0);
    for (const ScreenVertex& vertex : c)
        ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));

    // The batch is kept until Begin.
    EXPECT_EQ(LineBatch_Count(), LINEBATCH_MAX_POINTS);
    LineBatch_Begin();
    EXPECT_EQ(LineBatch_Count(), 0);
}

TEST_F(LineBatchTest, ShortAndDegenerateOutlines) {
    // Nothing to draw without two points, open or closed.
    LineBatch_Flush(0);
    LineBatch_Flush(1);
    LineBatch_Add(3.0f, 3.0f, 0.0f, 0xFFFFFFFF);
    LineBatch_Flush(0);
    LineBatch_Flush(1);
    EXPECT_TRUE(UserDraws().empty());
    EXPECT_TRUE(Calls("SetRenderState").empty());

    // A repeated point keeps the band's heading: no NaN, full width across it.
    LineBatch_Begin();
    LineBatch_Add(10.0f, 10.0f, 0.0f, 0xFF0000FF);
    LineBatch_Add(10.0f, 10.0f, 0.0f, 0xFF0000FF);
    LineBatch_Add(20.0f, 10.0f, 0.0f, 0xFF0000FF);
    LineBatch_Flush(0);
    ASSERT_EQ(UserDraws().size(), 1u);
    const std::vector<ScreenVertex> v = VerticesOf(UserDraws()[0]);
    ASSERT_EQ(v.size(), 6u);
    for (int i = 0; i < 3; ++i)
        ExpectPair(v[2 * i], v[2 * i + 1], i < 2 ? 10.0f : 20.0f, 10.0f, 0xFF0000FF);

    // Two points on top of each other: a band of no width, but every vertex a number.
    LineBatch_Begin();
    LineBatch_Add(10.0f, 10.0f, 0.0f, 0xFF0000FF);
    LineBatch_Add(10.0f, 10.0f, 0.0f, 0xFF0000FF);
    LineBatch_Flush(1);
    ASSERT_EQ(UserDraws().size(), 2u);
    for (const ScreenVertex& vertex : VerticesOf(UserDraws()[1]))
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
}

} // namespace
