// The recording device: Direct3D's documented defaults (the OpenGL device starts from the
// same shadow), scene rules, reference counts, its memory back buffer, and what both
// devices share: textures and buffers in memory, draw checks, state blocks, reset rules.
#include "platform/d3d8/d3d8record.h"
#include "platform/d3d8/d3d8test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Gives each test a fresh recording device with a 16 x 8 back buffer and a depth buffer. TearDown
// expects its release to be the last one, so a test has to release the surfaces, textures and
// buffers it holds, or clear the device pointer when its own releases have already destroyed the
// device.
class D3D8RecordTest : public ::testing::Test {
protected:
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters = {};

    void SetUp() override {
        // Reset both here and in TearDown, so that caps forced by one test, even one that stopped
        // at a failed assertion, do not reach the next device.
        D3D8Test_ResetControls();
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = 16;
        parameters.BackBufferHeight = 8;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // The automatic depth buffer is also why the depth test is expected to start switched on
        // in the table of defaults.
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        device = D3D8Record_CreateDevice(nullptr, &parameters);
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override {
        // Null when SetUp failed or when the test has already let the device go.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        D3D8Test_ResetControls();
    }

    // The device's count, left as it was.
    ULONG DeviceReferences() {
        // Release returns the count after its decrement, so the pair reads the count without
        // changing it.
        device->AddRef();
        return device->Release();
    }

    // Returns the recorder's own list, not a copy, so later calls on the device show up in it and
    // ClearCalls empties it.
    const std::vector<std::string>& Calls() { return D3D8Record_Recorder(device)->Calls(); }

    // Matches a whole recorded line, arguments and resource numbers included, wherever it stands
    // in the list.
    bool Recorded(const std::string& line) {
        return std::find(Calls().begin(), Calls().end(), line) != Calls().end();
    }

    DWORD RenderState(D3DRENDERSTATETYPE state) {
        // A recognisable start value: if the getter refuses the state or writes nothing, the
        // comparison in the test fails on this number instead of passing by chance on a 0.
        DWORD value = 0xDEADBEEF;
        device->GetRenderState(state, &value);
        return value;
    }
};

// Reads the states of an untouched device through its getters. No setter runs before the tables
// are compared, so what comes back is the shadow's starting content.
TEST_F(D3D8RecordTest, StatesStartAtDirect3DDefaults) {
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    };
    for (const auto& r : renderStates) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(r.state, &value), D3D_OK);
        EXPECT_EQ(value, r.value) << "render state " << r.state;
    }
    // Stage 0 starts as the one working stage and stage 1 starts disabled, so a single texture
    // shows without any setup. Stage 1 takes coordinate set 1, which means that a vertex with one
    // set needs the index changed before a second stage can share it.
    struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},   {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},   {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {1, D3DTSS_TEXCOORDINDEX, 1},           {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    };
    for (const auto& s : stageStates) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetTextureStageState(s.stage, s.type, &value), D3D_OK);
        EXPECT_EQ(value, s.value) << "stage " << s.stage << " state " << s.type;
    }
    // Nobody set a viewport: its width of 16 comes from the back buffer of the presentation
    // parameters.
    D3DVIEWPORT8 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    DWORD value;
    // Numbers outside the tables are refused rather than used as an index. The stages run from 0
    // to 7, so 8 is the first one past the end.
    EXPECT_EQ(device->GetRenderState((D3DRENDERSTATETYPE)500, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
}

// Walks through the scene states in order: closed, where ending and drawing fail; open, where
// beginning again and presenting fail; then closed again by an EndScene that succeeds.
TEST_F(D3D8RecordTest, RecordsCallsAndKeepsSceneRules) {
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    // The parameters serve merely as a non-null address here; the draw is expected to fail before
    // it takes any vertices from them.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &parameters, 28),
              D3DERR_INVALIDCALL); // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const auto& calls = D3D8Record_Recorder(device)->Calls();
    // Keeps the indexing from the end below within the list. It is a lower bound, so the test does
    // not depend on exactly how many lines the earlier calls left.
    ASSERT_GE(calls.size(), 6u);
    // States are recorded by number: 137 is D3DRS_LIGHTING, and FALSE is written as 0.
    EXPECT_EQ(calls[calls.size() - 2], "SetRenderState(137, 0)");
    EXPECT_EQ(calls.back(), "EndScene()");
}

TEST_F(D3D8RecordTest, ClearAndCopyRectsWorkOnTheMemoryBackBuffer) {
    // Covers x 4 to 11 and y 2 to 5. Clear is given no rectangles, yet it stays inside this
    // viewport, which the copied row shows.
    D3DVIEWPORT8 viewport = {4, 2, 8, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_X8R8G8B8, &image), D3D_OK);
    // Right and bottom are exclusive, so this is a 4 x 4 block from x 3, y 2, the size of the
    // image. It starts one column left of the viewport, which puts an untouched and a cleared
    // pixel side by side in the first row.
    RECT source = {3, 2, 7, 6};
    POINT at = {0, 0};
    ASSERT_EQ(device->CopyRects(back, &source, 1, image, &at), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    const DWORD* row = static_cast<const DWORD*>(locked.pBits);
    EXPECT_EQ(row[0], 0u);          // x 3 lies left of the viewport
    EXPECT_EQ(row[1], 0xFF112233u); // x 4 is inside
    image->UnlockRect();
    // Rectangles outside either surface copy nothing.
    RECT tooWide = {0, 0, 17, 1};
    // The right edge of 17 passes the 16 pixel width by one. The copy is refused as a whole, not
    // clipped.
    EXPECT_EQ(device->CopyRects(back, &tooWide, 1, image, &at), D3DERR_INVALIDCALL);
    RECT fits = {0, 0, 4, 4};
    // The source fits this time, but the target does not: 1 + 4 = 5 columns in a surface 4 wide.
    POINT off = {1, 0};
    EXPECT_EQ(device->CopyRects(back, &fits, 1, image, &off), D3DERR_INVALIDCALL);
    // Formats must match.
    IDirect3DSurface8* other = nullptr;
    // The same rectangle between the same sizes, so that only the format differs from a copy that
    // works.
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &other), D3D_OK);
    EXPECT_EQ(device->CopyRects(back, &fits, 1, other, nullptr), D3DERR_INVALIDCALL);
    // Neither the back buffer nor a locked surface locks (again).
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    // The surfaces hold the device, so they have to go before TearDown checks that its own release
    // is the last.
    other->Release();
    image->Release();
    back->Release();
}

// Follows the device's count from 3 (the test, the image, the back buffer) down to 0. Dropping the
// test's reference first shows that the surfaces alone keep the device alive.
TEST_F(D3D8RecordTest, SurfacesHoldTheDevice) {
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &image), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    // A second reference to a surface raises the surface's own count, not the device's: the
    // release of the device below still finds one reference per surface.
    EXPECT_EQ(back->AddRef(), 2u);
    EXPECT_EQ(back->Release(), 1u);
    // The device's own reference and one per surface held.
    EXPECT_EQ(device->Release(), 2u);
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(image->Release(), 0u); // the last one: the device goes too
    // The device is already destroyed; without this TearDown would release it once more.
    device = nullptr;
}

} // namespace

namespace {

// Separates two kinds of hold on a resource. References of the caller are what AddRef and Release
// report, and while there are any the resource holds the device. Bindings and state blocks keep
// the resource alive too, but do not show in its count and do not hold the device, so device and
// resource never keep each other alive in a circle.
TEST_F(D3D8RecordTest, TexturesAndBuffersHoldTheDeviceWhileTheCallerHoldsThem) {
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    EXPECT_EQ(DeviceReferences(), 4u); // the test's and one per resource
    // A texture level counts with its texture.
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // One reference from CreateTexture, one from the level surface and this one make 3.
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    level->Release();
    IDirect3DDevice8* owner = nullptr;
    // GetDevice adds a reference to the device it hands out, hence the release of the owner below.
    ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();

    // Bound, each outlives the caller's release but no longer counts for it nor holds the
    // device; the device still draws from it.
    device->SetTexture(0, texture);
    device->SetStreamSource(0, vertices, 16);
    device->SetIndices(indices, 0);
    // A result of 0 says that the caller has no references left, not that the object is gone. The
    // pointer may still be compared further down because stage 0 keeps the texture.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
    EXPECT_EQ(DeviceReferences(), 1u);
    device->SetVertexShader(D3DFVF_XYZ);
    device->BeginScene();
    // Two triangles read 6 indices of 2 bytes, all 12 bytes of the index buffer, and 4 vertices at
    // stride 16 are all 64 bytes of the vertex buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    device->EndScene();
    // Resources are named by number in order of creation. The stream is written as number and
    // stride, the indices as number and base vertex, and the leading 4 is the triangle list.
    EXPECT_TRUE(Recorded(
        "DrawIndexedPrimitive(4, 0, 4, 0, 2, fvf 0x2, stream #2/16, texture0 #1, indices #3+0)"));
    // Taken up again, the texture holds the device again.
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    // The caller's count went from 0 back to 1, and with it the device's from 1 to 2. The release
    // below undoes both, while the binding stays.
    EXPECT_EQ(DeviceReferences(), 2u);
    EXPECT_EQ(bound->Release(), 0u);
    // Unbinding lets them go.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    // Still 1, not lower: the resources had given back their hold on the device at the caller's
    // last release, so destroying them takes nothing more off.
    EXPECT_EQ(DeviceReferences(), 1u);

    // A texture the caller holds keeps the device alive past the caller's last release of
    // the device, a state block's binding does not.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    // While a block is being recorded, SetTexture puts the texture into the block instead of
    // binding it to the stage.
    device->BeginStateBlock();
    device->SetTexture(1, texture);
    DWORD block = 0;
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    EXPECT_EQ(DeviceReferences(), 2u);
    EXPECT_EQ(texture->Release(), 0u);
    // The block still keeps the texture, but the device counts the test's reference alone.
    EXPECT_EQ(DeviceReferences(), 1u);
    EXPECT_EQ(device->DeleteStateBlock(block), D3D_OK);

    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    device->SetTexture(0, texture);
    // From 2 to 1: the texture in the caller's hand now carries the device by itself.
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u); // the last one: the device goes too, bound or not
    device = nullptr;
}

// Checks the layout of a texture's levels, then writes one texel and looks for it again through a
// partial lock and after a reset.
TEST_F(D3D8RecordTest, TexturesKeepEveryLevelInMemory) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Recorded with the arguments as given: 0 levels, not the 4 that were made. 23 is
    // D3DFMT_R5G6B5 and 1 is the managed pool.
    EXPECT_TRUE(Recorded("CreateTexture(8, 4, 0, 0x0, 23, 1) = #1"));
    // Levels 0: the full chain 8 x 4, 4 x 2, 2 x 1, 1 x 1.
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    // Each side halves from level to level and stops at 1, so the longer side decides the number
    // of levels.
    const UINT sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (UINT level = 0; level < 4; ++level) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, sizes[level][0]);
        EXPECT_EQ(desc.Height, sizes[level][1]);
        EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
    }
    D3DSURFACE_DESC desc;
    // Levels count from 0, so 4 is the first one past the chain.
    EXPECT_EQ(texture->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
    // A rectangle lock points into the level, in the format's own layout.
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    // 8 texels of 2 bytes, with no padding at the end of a row.
    EXPECT_EQ(whole.Pitch, 16);
    // A texture level takes one lock at a time, unlike the buffers, whose locks nest. The refused
    // call leaves the first lock in place, so a single unlock ends it.
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL); // locked already
    static_cast<WORD*>(whole.pBits)[8 + 3] = 0xF800;                        // row 1, column 3
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    // Starts at column 3, row 1, so the pointer from the lock lands exactly on the texel written
    // above.
    RECT rect = {3, 1, 5, 3};
    ASSERT_EQ(texture->LockRect(0, &part, &rect, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<WORD*>(part.pBits), 0xF800);
    texture->UnlockRect(0);
    // The right edge of 9 passes the width of 8; a lock is refused rather than cut to fit.
    RECT outside = {6, 0, 9, 1};
    EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(4, &part, nullptr, 0), D3DERR_INVALIDCALL);
    // The managed pool's texels survive a reset.
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    ASSERT_EQ(texture->LockRect(0, &part, &rect, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<WORD*>(part.pBits), 0xF800);
    texture->UnlockRect(0);
    EXPECT_EQ(texture->Release(), 0u);
}

// Tries sizes twice, under the layer's own caps and under stricter ones, then goes through the
// other arguments of CreateTexture one case at a time.
TEST_F(D3D8RecordTest, CreateTextureRefusesWhatTheDeviceCannotHold) {
    struct {
        const char* name;
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    } cases[] = {
        {"managed A8R8G8B8", 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {"not a power of two", 24, 10, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, D3D_OK},
        {"24-bit texels", 32, 32, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"palette", 32, 32, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"compressed", 32, 32, 1, 0, (D3DFORMAT)0x31545844, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"depth", 32, 32, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"empty", 0, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"wider than the caps", 4096, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"more levels than the chain", 4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"default pool without render target", 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
         D3DERR_INVALIDCALL},
        {"render target", 32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
         D3D_OK},
        {"render target with levels", 32, 32, 2, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
         D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {"system memory", 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
    };
    // The forced caps start from the real ones and tighten three fields, so nothing else about the
    // device changes between the passes.
    D3DCAPS8 caps;
    device->GetDeviceCaps(&caps);
    for (int forced = 0; forced < 2; ++forced) {
        SCOPED_TRACE(forced ? "a card that wants square powers of two" : "the layer's caps");
        if (forced) {
            caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
            caps.MaxTextureWidth = caps.MaxTextureHeight = 256;
            D3D8Test_SetCaps(&caps);
        }
        struct {
            UINT width, height;
            // With the caps forced, 48 x 48 fails as no power of two, 64 x 32 as not square and
            // 512 x 512 as larger than 256. 64 x 64 breaks none of these and is made in both
            // passes.
            bool made;
        } sizes[] = {{64, 64, true}, {48, 48, !forced}, {64, 32, !forced}, {512, 512, !forced}};
        for (const auto& size : sizes) {
            IDirect3DTexture8* texture = nullptr;
            EXPECT_EQ(SUCCEEDED(device->CreateTexture(size.width, size.height, 1, 0,
                                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)),
                      size.made)
                << size.width << " x " << size.height;
            if (texture)
                texture->Release();
        }
    }
    // Back to the layer's own caps before the table runs; under the forced ones its 24 x 10 case
    // would be refused.
    D3D8Test_SetCaps(nullptr);
    for (const auto& c : cases) {
        // Starts as a non-null address that is never followed. A refused call has to overwrite it
        // with null, which the last branch checks.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(
            device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture),
            c.expected)
            << c.name;
        if (SUCCEEDED(c.expected) && texture)
            texture->Release();
        else
            EXPECT_EQ(texture, nullptr) << c.name;
    }
}

// Covers the range checks and nesting of buffer locks, then the combinations of pool, usage,
// format and length that creation refuses.
TEST_F(D3D8RecordTest, BufferLocksStayInsideAndNest) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0x1C4, D3DPOOL_MANAGED, &buffer),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 64u);
    EXPECT_EQ(desc.FVF, 0x1C4u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    BYTE* whole = nullptr;
    BYTE* part = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &whole, D3DLOCK_DISCARD), D3D_OK);
    whole[20] = 0x5A;
    // Locks nest; each needs its unlock.
    ASSERT_EQ(buffer->Lock(16, 16, &part, D3DLOCK_NOOVERWRITE), D3D_OK);
    // Both locks point into the same memory, so an inner lock sees what was written through the
    // outer one.
    EXPECT_EQ(part, whole + 16);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    // Two locks allow two unlocks; the third finds the buffer unlocked and fails.
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    // A discard keeps the bytes (the platform allows either), and a read sees them.
    ASSERT_EQ(buffer->Lock(0, 0, &whole, D3DLOCK_DISCARD | D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(whole[20], 0x5A);
    buffer->Unlock();
    // Size 0 locks to the end; nothing reaches past it.
    ASSERT_EQ(buffer->Lock(48, 0, &part, 0), D3D_OK);
    buffer->Unlock();
    // 60 + 8 = 68 runs 4 bytes past the end. The failed lock also clears the pointer, so the
    // address from the previous lock does not linger in it.
    EXPECT_EQ(buffer->Lock(60, 8, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(part, nullptr);
    // Size 0 does not excuse an offset beyond the end, and the largest possible size is refused
    // rather than cut to what the buffer has.
    EXPECT_EQ(buffer->Lock(65, 0, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0xFFFFFFFF, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Release(), 0u);

    // A dynamic buffer is accepted in the default pool and refused in the managed one, and a
    // length of 1 cannot hold a 2-byte index.
    struct {
        const char* name;
        UINT length;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    } indexCases[] = {
        {"16-bit", 12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, D3D_OK},
        {"dynamic in the default pool", 12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
         D3D_OK},
        {"dynamic in the managed pool", 12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"32-bit", 12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"shorter than one index", 1, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
    };
    for (const auto& c : indexCases) {
        IDirect3DIndexBuffer8* indices = nullptr;
        EXPECT_EQ(device->CreateIndexBuffer(c.length, c.usage, c.format, c.pool, &indices),
                  c.expected)
            << c.name;
        if (indices)
            indices->Release();
    }
    EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &buffer),
              D3DERR_INVALIDCALL);
    // Format 0x1C4 takes 32 bytes a vertex, so 8 bytes hold none.
    EXPECT_EQ(device->CreateVertexBuffer(8, 0, 0x1C4, D3DPOOL_MANAGED, &buffer),
              D3DERR_INVALIDCALL); // shorter than one vertex
}

// A quad of the game's screen vertices (32 bytes each) in a buffer, with six indices.
class D3D8RecordDrawTest : public D3D8RecordTest {
protected:
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    IDirect3DTexture8* texture = nullptr;

    // Runs after the base class has made the device. The order of creation matters: it makes the
    // texture #1, the vertices #2 and the indices #3, the numbers that the recorded lines are
    // compared with. The scene is left open so that tests can draw at once.
    void SetUp() override {
        D3D8RecordTest::SetUp();
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        ASSERT_EQ(device->CreateVertexBuffer(4 * 32, 0, 0x1C4, D3DPOOL_MANAGED, &vertices), D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices),
                  D3D_OK);
        // Two triangles sharing the edge between vertices 1 and 2. The highest index is 3, the
        // last of the four vertices in the buffer.
        const WORD quad[6] = {0, 1, 2, 2, 1, 3};
        BYTE* bytes = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, quad, sizeof(quad));
        indices->Unlock();
        device->SetVertexShader(0x1C4);
        device->SetStreamSource(0, vertices, 32);
        device->SetIndices(indices, 0);
        device->SetTexture(0, texture);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    // Closes the scene that SetUp opened and takes the bindings off, then releases the resources
    // before the base class runs, since each of them holds the device and would keep its last
    // release from reaching 0.
    void TearDown() override {
        device->EndScene();
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        EXPECT_EQ(texture->Release(), 0u);
        EXPECT_EQ(indices->Release(), 0u);
        EXPECT_EQ(vertices->Release(), 0u);
        D3D8RecordTest::TearDown();
    }
};

// Compares the complete list of calls, so an extra or missing line fails too, and then looks at
// what a draw from user memory leaves bound.
TEST_F(D3D8RecordDrawTest, DrawsAreRecordedWithWhatTheyDrawFrom) {
    // Drops the lines SetUp caused; the list below holds the three draws alone.
    D3D8Record_Recorder(device)->ClearCalls();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    const BYTE memory[4 * 32] = {};
    const WORD quad[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, quad, D3DFMT_INDEX16,
                                             memory, 32),
              D3D_OK);
    const std::vector<std::string> expected = {
        "DrawPrimitive(5, 0, 2, fvf 0x1c4, stream #2/32, texture0 #1)",
        "DrawIndexedPrimitive(4, 0, 4, 0, 2, fvf 0x1c4, stream #2/32, texture0 #1, indices #3+0)",
        "DrawIndexedPrimitiveUP(4, 0, 4, 2, stride 32, fvf 0x1c4, texture0 #1)",
    };
    EXPECT_EQ(Calls(), expected);
    // As on the platform, drawing from user memory unset the stream and the indices.
    IDirect3DVertexBuffer8* stream = nullptr;
    IDirect3DIndexBuffer8* bound = nullptr;
    UINT stride = 7, base = 7;
    ASSERT_EQ(device->GetStreamSource(0, &stream, &stride), D3D_OK);
    ASSERT_EQ(device->GetIndices(&bound, &base), D3D_OK);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(bound, nullptr);
    // The same draw succeeded at the top of the test. It fails now because no stream is left to
    // read from.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
}

// Checks that a draw from user memory stores its vertices and indices with the recorder, and that
// the copy covers just the vertices the draw names.
TEST_F(D3D8RecordDrawTest, UserMemoryDrawsKeepACopyOfWhatTheyRead) {
    ID3D8Recorder* recorder = D3D8Record_Recorder(device);
    // Six vertices whose every byte tells where it lies.
    BYTE memory[6 * 32];
    // 6 * 32 = 192 stays below 256, so no value repeats and a byte identifies its own offset.
    for (size_t i = 0; i < sizeof(memory); ++i)
        memory[i] = (BYTE)i;
    // Uses vertices 2 to 5 and leaves the first two out, so the copy has to begin inside the
    // caller's array.
    const WORD upper[6] = {2, 3, 4, 4, 3, 5};
    recorder->ClearCalls();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, memory, 32), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 4, 2, upper, D3DFMT_INDEX16,
                                             memory, 32),
              D3D_OK);
    // Stride 16 is shorter than the 32 bytes of the format. The call is refused, so it must not
    // add a third entry.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, memory, 16), D3DERR_INVALIDCALL);
    // The caller's memory may change once the call has returned.
    std::memset(memory, 0xEE, sizeof(memory));

    const std::vector<SRecordedUserDraw>& draws = recorder->UserDraws();
    ASSERT_EQ(draws.size(), 2u) << "buffer draws and refused draws keep nothing";
    const SRecordedUserDraw& strip = draws[0];
    EXPECT_EQ(strip.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(strip.primitiveCount, 2u);
    EXPECT_EQ(strip.stride, 32u);
    EXPECT_EQ(strip.fvf, 0x1C4u);
    EXPECT_EQ(strip.minIndex, 0u);
    // A strip of 2 triangles reads 2 + 2 = 4 vertices, so 128 of the 192 bytes are copied.
    ASSERT_EQ(strip.VertexCount(), 4u);
    for (size_t i = 0; i < strip.vertices.size(); ++i)
        ASSERT_EQ(strip.vertices[i], (BYTE)i) << "byte " << i;
    EXPECT_TRUE(strip.indices.empty());

    const SRecordedUserDraw& list = draws[1];
    EXPECT_EQ(list.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(list.minIndex, 2u);
    ASSERT_EQ(list.VertexCount(), 4u) << "vertices 2 to 5";
    // The copy runs from byte 64, the start of vertex 2, to byte 191, the end of vertex 5.
    EXPECT_EQ(list.vertices.front(), 2 * 32);
    EXPECT_EQ(list.vertices.back(), 6 * 32 - 1);
    // Indices are kept as the caller gave them, not shifted to the start of the copy.
    EXPECT_EQ(list.indices, std::vector<uint16_t>(upper, upper + 6));
    // At counts as the caller does.
    EXPECT_EQ(list.At<BYTE>(5), 5 * 32);
    EXPECT_EQ(list.At<BYTE>(1), 0) << "outside the copy";

    // Clears the stored draws along with the lines, so the references taken from the list above
    // are not used after this.
    recorder->ClearCalls();
    EXPECT_TRUE(recorder->UserDraws().empty());
}

// Each case breaks one limit of the quad from SetUp: 4 vertices, 6 indices. A strip of 2 triangles
// from vertex 1 needs vertices 1 to 4, and 2 triangles from index 3 need indices 3 to 8.
// 0x40000000 points of 32 bytes would wrap to 0 in 32-bit arithmetic, so that count also guards
// against a size check that overflows.
TEST_F(D3D8RecordDrawTest, DrawsThatWouldReadOutsideTheirDataAreRefused) {
    struct {
        const char* name;
        // The lambdas capture nothing, which lets them convert to plain function pointers; the
        // device comes in as the argument.
        HRESULT (*draw)(IDirect3DDevice8*);
    } cases[] = {
        {"vertices past the buffer's end",
         [](IDirect3DDevice8* d) { return d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2); }},
        {"indices past the buffer's end",
         [](IDirect3DDevice8* d) {
             return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2);
         }},
        {"an unknown primitive type",
         [](IDirect3DDevice8* d) { return d->DrawPrimitive((D3DPRIMITIVETYPE)9, 0, 1); }},
        {"no primitives",
         [](IDirect3DDevice8* d) { return d->DrawPrimitive(D3DPT_POINTLIST, 0, 0); }},
        {"too many primitives",
         [](IDirect3DDevice8* d) { return d->DrawPrimitive(D3DPT_POINTLIST, 0, 0x40000000); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.draw(device), D3DERR_INVALIDCALL) << c.name;
    device->SetIndices(indices, 1); // index 3 + 1 names a fifth vertex of four
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // With base 0 the same draw passes, so it was the base that made it fail.
    device->SetIndices(indices, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // From user memory the vertices end at minIndex + vertexCount.
    const BYTE memory[4 * 32] = {};
    const WORD quad[6] = {0, 1, 2, 2, 1, 3};
    // Vertices 0 to 2 are declared but the quad also uses index 3. The memory does hold that
    // vertex; the declared range is what counts.
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 2, quad, D3DFMT_INDEX16,
                                             memory, 32),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, quad, D3DFMT_INDEX32,
                                             memory, 32),
              D3DERR_INVALIDCALL);
    // ...and start at minIndex: index 0 lies before vertices 1 to 3.
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 3, 2, quad, D3DFMT_INDEX16,
                                             memory, 32),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, memory, 16), D3DERR_INVALIDCALL)
        << "a stride shorter than the vertex";
}

// Takes blocks through recording, applying and capturing, then compares the three ready-made
// groups, and ends with deletion and reset. The device's getters show after each step what reached
// the shadow.
TEST_F(D3D8RecordTest, StateBlocksRecordCaptureAndApplyOverTheShadow) {
    // Recording stores the states without setting them.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 2.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    DWORD block = 0;
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    EXPECT_EQ(device->EndStateBlock(&block), D3DERR_INVALIDCALL);
    // Still the defaults, although both states were set while recording.
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), (DWORD)FALSE);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);

    // Apply sets what the block holds and nothing else.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), (DWORD)TRUE);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), (DWORD)D3DCMP_ALWAYS);
    DWORD address = 0;
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &address);
    EXPECT_EQ(address, (DWORD)D3DTADDRESS_CLAMP);
    D3DMATRIX got;
    device->GetTransform(D3DTS_WORLD, &got);
    EXPECT_EQ(got._11, 2.0f);

    // Capture refreshes the held states from the device: the saved/draw pair of a text
    // draw puts the caller's states back.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Replaces the values in the block, not the choice of states: TRUE and NONE from the recording
    // become FALSE and CW, which the next apply brings back over the values set in between.
    ASSERT_EQ(device->CaptureStateBlock(block), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), (DWORD)FALSE);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);

    // Whole groups: all, the pixel pipeline's, the vertex pipeline's.
    DWORD all = 0, pixel = 0, vertex = 0;
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
    // The refused call is given the variable of the pixel block and must leave it alone, since
    // that block is still applied below.
    EXPECT_EQ(device->CreateStateBlock((D3DSTATEBLOCKTYPE)9, &pixel), D3DERR_INVALIDCALL);
    // The source blend belongs to the pixel group and lighting to the vertex group, so one state
    // of each tells the three blocks apart.
    struct {
        DWORD block;
        DWORD srcBlend, lighting; // after applying it over ONE / TRUE
    } groups[] = {{all, D3DBLEND_SRCALPHA, FALSE},
                  {pixel, D3DBLEND_SRCALPHA, TRUE},
                  {vertex, D3DBLEND_ONE, FALSE}};
    for (const auto& g : groups) {
        // Both states go back to the baseline before each apply; otherwise the values of the
        // previous block would show through.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        ASSERT_EQ(device->ApplyStateBlock(g.block), D3D_OK);
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), g.srcBlend) << "block " << g.block;
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), g.lighting) << "block " << g.block;
    }
    // The 2 is D3DSBT_PIXELSTATE; the number after the equals sign is the block handed out.
    EXPECT_TRUE(Recorded("CreateStateBlock(2) = " + std::to_string(pixel)));
    EXPECT_TRUE(Recorded("ApplyStateBlock(" + std::to_string(vertex) + ")"));

    // A reset loses every block.
    EXPECT_EQ(device->DeleteStateBlock(all), D3D_OK);
    // A deleted block's number is no longer valid, so deleting it twice fails.
    EXPECT_EQ(device->DeleteStateBlock(all), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->ApplyStateBlock(block), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DeleteStateBlock(pixel), D3DERR_INVALIDCALL);
}

// A reset is refused while the caller holds something in the default pool. What merely a binding
// keeps alive does not block it, because the reset drops the bindings itself.
TEST_F(D3D8RecordTest, ResetWaitsForTheDefaultPoolButNotForWhatOnlyBindingsHold) {
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(
        device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target),
        D3D_OK);
    EXPECT_EQ(DeviceReferences(), 2u);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Usage, (DWORD)D3DUSAGE_RENDERTARGET);
    // The refusal leaves the device usable: once the target is released, the same call succeeds.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    target->Release();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);

    // A dynamic buffer the caller released but left bound goes with the reset's bindings.
    IDirect3DVertexBuffer8* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    device->SetStreamSource(0, dynamic, 16);
    EXPECT_EQ(dynamic->Release(), 0u);
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    // The reset dropped the stream, and the buffer's end took nothing more from the device's
    // count, which the caller's release had already lowered.
    EXPECT_EQ(DeviceReferences(), 1u);
    // Render targets refuse formats no back buffer has.
    EXPECT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A4R4G4B4, D3DMULTISAMPLE_NONE, TRUE, &target),
              D3DERR_INVALIDCALL);
}

// Passes two colours between the surfaces: one goes from the back buffer into a texture level, the
// other from an image onto the back buffer. Image surfaces serve to read the results, because
// neither the back buffer nor the render-target texture can be locked.
TEST_F(D3D8RecordTest, CopyRectsBetweenTheBackBufferTexturesAndRenderTargets) {
    // No viewport has been set, so the clear fills the whole back buffer.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                    D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    RECT from = {0, 0, 4, 4};
    ASSERT_EQ(device->CopyRects(back, &from, 1, level, nullptr), D3D_OK);
    // An image surface drawn onto the back buffer.
    IDirect3DSurface8* image = nullptr;
    device->CreateImageSurface(2, 2, D3DFMT_X8R8G8B8, &image);
    D3DLOCKED_RECT locked;
    image->LockRect(&locked, nullptr, 0);
    // Row by row, because the pitch may be larger than the 8 bytes of two pixels. The bytes 01 02
    // 03 FF read back as 0xFF030201 on a little-endian machine.
    for (int i = 0; i < 2; ++i)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + i * locked.Pitch,
                    "\x01\x02\x03\xFF\x01\x02\x03\xFF", 8);
    image->UnlockRect();
    // The 2 x 2 image lands on x 10 to 11 and y 5 to 6. Row 5 therefore keeps the clear colour at
    // x 9 and 12, just outside it.
    POINT at = {10, 5};
    // No rectangles and a count of 0 mean the whole source surface.
    ASSERT_EQ(device->CopyRects(image, nullptr, 0, back, &at), D3D_OK);
    IDirect3DSurface8* copy = nullptr;
    device->CreateImageSurface(16, 8, D3DFMT_X8R8G8B8, &copy);
    ASSERT_EQ(device->CopyRects(back, nullptr, 0, copy, nullptr), D3D_OK);
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // The pitch is in bytes, so the step to row 5 is made on a byte pointer before the cast to
    // pixels.
    const DWORD* row5 =
        reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + 5 * locked.Pitch);
    EXPECT_EQ(row5[9], 0xFF445566u);
    EXPECT_EQ(row5[10], 0xFF030201u);
    EXPECT_EQ(row5[11], 0xFF030201u);
    EXPECT_EQ(row5[12], 0xFF445566u);
    copy->UnlockRect();
    // The level holds what was copied in (a render-target texture does not lock); the depth
    // buffer is no source.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CopyRects(level, nullptr, 0, image, nullptr), D3DERR_INVALIDCALL)
        << "4 x 4 into 2 x 2";
    RECT corner = {0, 0, 2, 2};
    ASSERT_EQ(device->CopyRects(level, &corner, 1, image, nullptr), D3D_OK);
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The image held the other colour until now, so this value can only have come from the level,
    // which received it from the first copy.
    EXPECT_EQ(*static_cast<DWORD*>(locked.pBits), 0xFF445566u);
    image->UnlockRect();
    IDirect3DSurface8* depth = nullptr;
    device->GetDepthStencilSurface(&depth);
    EXPECT_EQ(device->CopyRects(depth, nullptr, 0, copy, nullptr), D3DERR_INVALIDCALL);
    depth->Release();
    copy->Release();
    image->Release();
    level->Release();
    // Reaches 0 because the level, which counts with its texture, was released just before.
    EXPECT_EQ(texture->Release(), 0u);
    back->Release();
}

} // namespace
