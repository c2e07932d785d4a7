// The byte layouts of the flexible vertex formats the game draws with.
#include "platform/d3d8/d3d8fvf.h"

#include <gtest/gtest.h>

namespace {

// A row pairs a format code with the byte offsets expected from the decoder, added up in the order
// position, blend weight, normal, diffuse, specular, texture sets. The screen format takes 16
// bytes of position with rhw, 4 of diffuse, 4 of specular and 8 for a set of two floats: 32 in
// all, with the set at 24.
TEST(D3D8VertexFormat, LayoutsOfTheGamesFormats) {
    struct {
        const char* name;
        DWORD fvf;
        bool valid, pretransformed;
        // An offset of 0 means the element is absent, since the position takes the first bytes.
        UINT size, normal, diffuse, specular, textureCount, texture0;
    } cases[] = {
        {"mesh: position, normal, one set", 0x112, true, false, 32, 12, 0, 0, 1, 24},
        {"screen: rhw, diffuse, specular, one set", 0x1C4, true, true, 32, 0, 16, 20, 1, 24},
        {"one blend weight, diffuse, specular, one set", 0x1C6, true, false, 32, 0, 16, 20, 1, 24},
        {"position, diffuse, one set", 0x142, true, false, 24, 0, 12, 0, 1, 16},
        {"position and diffuse", 0x042, true, false, 16, 0, 12, 0, 0, 0},
        {"rhw and one set", 0x104, true, true, 24, 0, 0, 0, 1, 16},
        {"rhw and diffuse", 0x044, true, true, 20, 0, 16, 0, 0, 0},
        {"a set of three floats", 0x10102, true, false, 24, 0, 0, 0, 1, 12},
        {"no position", 0x140, false, false, 0, 0, 0, 0, 0, 0},
        {"nine sets", 0x902, false, false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SD3D8VertexLayout layout;
        ASSERT_EQ(D3D8_DecodeVertexFormat(c.fvf, &layout), c.valid);
        // For a refused format the return value is the whole result; the zeros in its row are not
        // compared.
        if (!c.valid)
            continue;
        EXPECT_EQ(layout.pretransformed, c.pretransformed);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.normal, c.normal);
        EXPECT_EQ(layout.diffuse, c.diffuse);
        EXPECT_EQ(layout.specular, c.specular);
        EXPECT_EQ(layout.textureCount, c.textureCount);
        if (c.textureCount) {
            EXPECT_EQ(layout.texture[0], c.texture0);
        }
    }
}

// Lists multiply, strips and fans add: five triangles take 5 * 3 = 15 vertices as a list but 5 + 2
// = 7 as a strip or fan. An unknown type counts 0.
TEST(D3D8VertexFormat, VerticesOfEachPrimitiveType) {
    EXPECT_EQ(D3D8_VertexCount(D3DPT_POINTLIST, 5), 5u);
    EXPECT_EQ(D3D8_VertexCount(D3DPT_LINELIST, 5), 10u);
    EXPECT_EQ(D3D8_VertexCount(D3DPT_LINESTRIP, 5), 6u);
    EXPECT_EQ(D3D8_VertexCount(D3DPT_TRIANGLELIST, 5), 15u);
    EXPECT_EQ(D3D8_VertexCount(D3DPT_TRIANGLESTRIP, 5), 7u);
    EXPECT_EQ(D3D8_VertexCount(D3DPT_TRIANGLEFAN, 5), 7u);
    EXPECT_EQ(D3D8_VertexCount((D3DPRIMITIVETYPE)0, 5), 0u);
}

} // namespace
