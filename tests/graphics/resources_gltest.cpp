// A forced device loss and reset over OpenGL: every kind of device resource (texture,
// vertex and index buffer, image) is invalidated and restored through the framework, and
// the same frame renders the same pixels afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/d3dapp.h"
#include "graphics/image.h"
#include "graphics/indexbuffer.h"
#include "graphics/texture.h"
#include "graphics/vertexbuffer.h"
#include "graphics/vertices.h"
#include "platform/d3d8/d3d8test.h"
#include "tests/graphics/gldevicefixture.h"
#include "tests/support/testsupport.h"

namespace {

// Draws one small scene twice with a reset between, and compares the whole read-back frame. The
// fixture brings up the device and a scratch folder, and the test then writes its picture files
// there, loads them and fills the two buffers once. RenderFrame sets its own render states and
// clears the target, so the second frame owes nothing to the first. The first frame is also
// checked at known points, so two equally blank frames cannot pass.
const int kSize = 64;

// 2 x 2: red, green / blue, white.
std::vector<uint8_t> QuarterTga() {
    const uint32_t quarters[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    return resourcetest::Tga24(2, 2, [&](uint32_t x, uint32_t y) { return quarters[y][x]; });
}

class ResourcesGlTest : public gldevicetest::GlDeviceTest {
protected:
    ResourcesGlTest() : GlDeviceTest(kSize, kSize, D3DFMT_UNKNOWN) {}

    void SetUp() override {
        GlDeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the setup would carry on with no usable device.
        if (HasFatalFailure())
            return;
        WorkInScratchFolder("glresources");
        ASSERT_EQ(App_RestoreDeviceObjects(), 0);
    }
};

// The textured quad through the vertex and index buffers over the left 32 x 32 pixels,
// then the image copied onto the right half.
void RenderFrame(Texture* texture, VertexBuffer& vertices, IndexBuffer& indices, Image& image) {
    IDirect3DDevice8* d = gD3DDevice;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    // The device texture is read from the wrapper at each call, so the second frame binds whatever
    // the restore put there.
    d->SetTexture(0, texture->deviceTexture);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    vertices.Bind();
    indices.SetIndices(0);
    EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // The device keeps references to whatever is bound, and a default-pool object still referenced
    // makes a Direct3D 8 reset fail.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    image.Draw(kSize / 2, 0);
}

TEST_F(ResourcesGlTest, ADeviceResetRestoresEveryResource) {
    testsupport::WriteFileBytes("quarters.tga", QuarterTga());
    testsupport::WriteFileBytes(
        "panel.tga", resourcetest::Tga24(32, 32, [](uint32_t, uint32_t) { return 0x3090C0u; }));

    Texture* texture = LoadTexture("quarters.tga");
    ASSERT_NE(texture, nullptr);
    VertexBuffer vertices;
    ASSERT_EQ(vertices.Create(4, SCREENVERTEX_FVF, sizeof(ScreenVertex),
                              D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY),
              0);
    // Default-pool memory does not survive a reset, whereas a managed buffer would come through
    // without being created again.
    ASSERT_EQ(vertices.pool, (uint32_t)D3DPOOL_DEFAULT);
    ScreenVertex* v = static_cast<ScreenVertex*>(vertices.Lock());
    ASSERT_NE(v, nullptr);
    const float side = kSize / 2;
    // Texture coordinates 0 to 1 span 32 pixels, so each of the two texels per axis covers 16:
    // with point sampling, x = 8 reads the first and x = 24 the second.
    v[0] = {0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0};
    v[1] = {side, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0};
    v[2] = {0, side, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 1};
    v[3] = {side, side, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 1};
    vertices.Unlock();
    IndexBuffer indices;
    ASSERT_EQ(indices.Create(6, D3DFMT_INDEX16, D3DUSAGE_DYNAMIC), 0);
    uint16_t* index = static_cast<uint16_t*>(indices.Lock());
    ASSERT_NE(index, nullptr);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::copy(quad, quad + 6, index);
    indices.Unlock();
    Image image;
    ASSERT_EQ(image.Load("panel.tga", 0, 0, D3DFMT_UNKNOWN), S_OK);

    RenderFrame(texture, vertices, indices, image);
    const std::vector<DWORD> before = ReadBack();
    EXPECT_EQ(Pixel(before, 8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(before, 24, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(before, 8, 24), 0x0000FFu);
    EXPECT_EQ(Pixel(before, 24, 24), 0xFFFFFFu);
    EXPECT_EQ(Pixel(before, 48, 16), 0x3090C0u) << "the image";
    // Both the quad and the image end at y = 32, so this point shows the clear colour.
    EXPECT_EQ(Pixel(before, 16, 48), 0x000000u);

    D3D8Test_SetDeviceLoss(D3DERR_DEVICENOTRESET);
    ASSERT_EQ(gD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(App_Reset3dEnv(), 0);
    D3D8Test_SetDeviceLoss(D3D_OK);
    ASSERT_EQ(gD3DDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(texture->deviceTexture, nullptr);

    // Neither buffer is locked again after the reset, so equal pixels mean their contents came
    // back too.
    RenderFrame(texture, vertices, indices, image);
    EXPECT_EQ(ReadBack(), before);

    image.Release();
    indices.Release();
    vertices.Release();
    ReleaseTexture(texture);
    EXPECT_EQ(gTextureCount, 0u);
}

} // namespace
