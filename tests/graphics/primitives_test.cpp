// The drawing primitives headless: the geometry helpers (arc segment counts for every
// radius and angle a level file can hold, texture coordinates, projection), the depth
// passes read back from the device, and the vertices and states of each draw on the
// recording device.
#include "graphics/primitives.h"

#include "graphics/matstack.h"
#include "graphics/meshdetail.h"
#include "graphics/sharedbuffers.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "tests/graphics/resourcetestdevice.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const float kPi = 3.14159265f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// ---- Geometry ------------------------------------------------------------------------

class ArcSegmentCountTest : public ::testing::Test {
protected:
    // The mesh step is a global that ArcSegmentCount reads, so it is saved here and put back after
    // each test, even one that failed.
    float savedStep = 0.0f;
    void SetUp() override { savedStep = gMeshStep; }
    void TearDown() override { gMeshStep = savedStep; }
};

// The expected counts agree with a * r / ((0.08 r + 0.04) * step), taken up to the next whole
// number. For r = 0.5 and half a circle, 1.571 / (0.08 * 1.5) = 13.09 gives 14, and step 3.5 gives
// 5.61, so 6. For large radii the quotient nears a / (0.08 * step), hence 53 for a full circle and
// 27 for half of one. A divisor of exactly 0, a NaN or a negative quotient gives 1; a quotient
// that is too large gives ARC_SEGMENTS_MAX.
TEST_F(ArcSegmentCountTest, FiniteCountsForEveryRadiusAndAngle) {
    struct SCase {
        const char* name;
        float r, a, step;
        int expected;
    } cases[] = {
        {"half-unit half circle, full detail", 0.5f, kPi, 1.5f, 14},
        {"half-unit half circle, no detail", 0.5f, kPi, 3.5f, 6},
        {"large full circle", 1000.0f, 2.0f * kPi, 1.5f, 53},
        {"tiny radius", 1e-6f, kPi, 1.5f, 1},
        {"tiny angle", 0.5f, 1e-6f, 1.5f, 1},
        {"zero radius", 0.0f, kPi, 1.5f, 1},
        {"zero angle", 0.5f, 0.0f, 1.5f, 1},
        {"negative angle", 0.5f, -kPi, 1.5f, 1},
        {"negative radius", -0.25f, kPi, 1.5f, 1},
        // 0.08 r + 0.04 is exactly 0 here.
        {"radius -0.5", -0.5f, kPi, 1.5f, 1},
        {"radius -0.5, negative angle", -0.5f, -kPi, 1.5f, 1},
        {"radius -0.5, zero angle", -0.5f, 0.0f, 1.5f, 1},
        {"just past -0.5", -0.50000006f, kPi, 1.5f, ARC_SEGMENTS_MAX},
        {"mesh step 0", 0.5f, kPi, 0.0f, 1},
        {"NaN radius", kNaN, kPi, 1.5f, 1},
        {"NaN angle", 0.5f, kNaN, 1.5f, 1},
        {"infinite radius", kInfinity, kPi, 1.5f, 1},
        {"infinite angle", 0.5f, kInfinity, 1.5f, ARC_SEGMENTS_MAX},
        {"huge angle", 0.5f, 1e30f, 1.5f, ARC_SEGMENTS_MAX},
        {"huge radius", FLT_MAX, kPi, 1.5f, 27},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        gMeshStep = c.step;
        EXPECT_EQ(ArcSegmentCount(c.r, c.a), c.expected);
    }
}

// Runs 5 * 13 * 13 combinations and checks only the bounds, since signs, zeros and NaN mix here in
// ways the table above does not list. Converting a NaN or an out-of-range float to int is
// undefined in C++, so the value has to be limited before it becomes a count.
TEST_F(ArcSegmentCountTest, ASweepNeverLeavesTheBounds) {
    const float values[] = {-1e30f, -100.0f, -0.5f, -0.4999999f, -1e-30f, 0.0f,      1e-30f,
                            0.01f,  3.0f,    1e6f,  FLT_MAX,     kNaN,    -kInfinity};
    const float steps[] = {1.5f, 3.5f, 0.0f, -1.0f, kNaN};
    for (float step : steps) {
        gMeshStep = step;
        for (float r : values) {
            for (float a : values) {
                const int n = ArcSegmentCount(r, a);
                EXPECT_GE(n, 1) << r << ", " << a << ", step " << step;
                EXPECT_LE(n, ARC_SEGMENTS_MAX) << r << ", " << a << ", step " << step;
            }
        }
    }
}

TEST(PrimitivesGeometry, PointsAnglesAndPolarForm) {
    const Vec3 centre = {1.0f, 2.0f, 3.0f};
    Vec3 p;
    // Angles run from +x towards +y, so a quarter turn at radius 2 lifts y from 2 to 4. The cosine
    // of a rounded pi / 2 is not quite 0, hence the tolerance on x and y; z is taken from the
    // centre unchanged and compared exactly.
    ArcPoint(&p, &centre, 2.0f, kPi / 2.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 4.0f, 1e-6f);
    EXPECT_EQ(p.z, 3.0f);

    // The offset is (3, 4), so the length is 5.
    const Vec3 from = {1.0f, 1.0f, 0.0f}, to = {4.0f, 5.0f, 0.0f};
    SPolar polar;
    ToPolar(&polar, &from, &to);
    EXPECT_FLOAT_EQ(polar.length, 5.0f);
    EXPECT_NEAR(polar.angle, std::atan2(4.0f, 3.0f), 1e-6f);
    // With the arguments swapped the direction is (-3, -4). Both signs have to reach atan2: a
    // plain quotient 4 / 3 would give the same angle for both directions.
    EXPECT_NEAR(AngleOf(to, from), std::atan2(-4.0f, -3.0f), 1e-6f);

    EXPECT_NEAR(DegToRad(180.0f), kPi, 1e-6f);
    EXPECT_NEAR(RadToDeg(kPi), 180.0f, 1e-4f);

    // Halves go up, as with floor(v + 0.5): 2.5 becomes 3 and -2.5 becomes -2. Rounding away from
    // zero would give -3, and rounding to even would give 2 for the first. z is not rounded.
    RoundPointXY(&p, Vec3{2.5f, -2.5f, 7.25f});
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, -2.0f);
    EXPECT_EQ(p.z, 7.25f);
}

// The table mapping fits u = (x + 5) / 10 and v = (5 - y) / 10. The wall mapping fits u = 0.5 +
// 0.11 x + 0.05 z and v = 0.5 - 0.11 y - 0.05 z: at x = -5 that is 0.5 - 0.55 = -0.05, a little
// outside the texture.
TEST(PrimitivesGeometry, TableAndWallTextureCoordinates) {
    struct SCase {
        const char* name;
        float x, y, z;
        float tableU, tableV, wallU, wallV;
    } cases[] = {
        // The board's corners are the texture's corners, v growing downwards.
        {"top-left corner", -5.0f, 5.0f, 0.0f, 0.0f, 0.0f, -0.05f, -0.05f},
        {"bottom-right corner", 5.0f, -5.0f, 0.0f, 1.0f, 1.0f, 1.05f, 1.05f},
        {"centre", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f},
        // Wall tops slide across the texture with their height.
        {"centre, one unit up", 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.55f, 0.45f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshVertex vertex;
        // The starting u and v of 9 match none of the expected values, so a setter that left one
        // unwritten would show. MakeVertex returns the vertex it was given, which lets calls be
        // nested.
        EXPECT_EQ(MakeVertex(&vertex, c.x, c.y, c.z, 0.0f, 0.0f, 1.0f, 9.0f, 9.0f), &vertex);
        EXPECT_EQ(vertex.nz, 1.0f);
        SetTableUV(&vertex);
        EXPECT_NEAR(vertex.u, c.tableU, 1e-6f);
        EXPECT_NEAR(vertex.v, c.tableV, 1e-6f);
        SetWallUV(&vertex);
        EXPECT_NEAR(vertex.u, c.wallU, 1e-6f);
        EXPECT_NEAR(vertex.v, c.wallV, 1e-6f);
    }
}

// The camera of the draw tests: 10 units in front of the origin, a 90-degree view, on the
// 64 x 48 screen of the resource fixture.
void SetUpCamera() {
    MatStack_SetMode(MATMODE_VIEW);
    MatStack_ResetMode();
    const Vec3 eye = {0.0f, 0.0f, -10.0f}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
    Camera_LookAt(&eye, &target, &up);
    MatStack_SetMode(MATMODE_PROJECTION);
    MatStack_ResetMode();
    // The 90 degrees are the vertical angle, and the second argument is height over width. At
    // depth 10, 10 units fill the half height of 24 pixels; across, 0.75 * 32 = 24 pixels too. So
    // one unit is 2.4 pixels both ways at the origin, the scale behind the expected numbers below.
    Camera_SetPerspective(kPi / 2.0f, 48.0f / 64.0f, 1.0f, 100.0f);
    // World mode is left selected, so a later MatStack_Translate in a test moves the world matrix
    // and not the camera.
    MatStack_SetMode(MATMODE_WORLD);
    MatStack_ResetMode();
}

class ProjectToScreenTest : public ::testing::Test {
protected:
    int savedWidth = 0, savedHeight = 0;
    void SetUp() override {
        savedWidth = gScreenWidth;
        savedHeight = gScreenHeight;
        gScreenWidth = 64;
        gScreenHeight = 48;
        // The matrix stacks have to exist before SetUpCamera selects and resets them. The screen
        // size is set first as well, as the expected pixels are those of a 64 x 48 screen.
        MatStack_Init(64);
        Camera_SetDeviceHooks(nullptr);
        SetUpCamera();
    }
    void TearDown() override {
        MatStack_Free();
        gScreenWidth = savedWidth;
        gScreenHeight = savedHeight;
    }
};

// The origin lies at depth 10. A y of 5 gives 5 / 10 * 24 = 12 pixels up from row 24, so 12; an x
// of 2.5 gives 6 pixels left of column 32, so 26. A z of 90 is at depth 100, the far plane itself,
// which already counts as out of view. On the camera plane the depth is 0 and there is nothing to
// divide by.
TEST_F(ProjectToScreenTest, PointsInViewAndPointsWithoutAPlace) {
    struct SCase {
        const char* name;
        Vec3 p;
        int visible;
        float x, y; // when visible
    } cases[] = {
        {"the origin: screen centre", {0.0f, 0.0f, 0.0f}, 1, 32.0f, 24.0f},
        // Up is up on the screen; the view mirrors x, so +x goes left.
        {"up the screen", {0.0f, 5.0f, 0.0f}, 1, 32.0f, 12.0f},
        {"mirrored x", {2.5f, 0.0f, 0.0f}, 1, 26.0f, 24.0f},
        {"behind the far plane", {0.0f, 0.0f, 200.0f}, 0, 0.0f, 0.0f},
        {"on the far plane", {0.0f, 0.0f, 90.0f}, 0, 0.0f, 0.0f},
        {"behind the camera", {0.0f, 0.0f, -20.0f}, 0, 0.0f, 0.0f},
        {"on the camera plane", {1.0f, 1.0f, -10.0f}, 0, 0.0f, 0.0f},
        {"no number", {kNaN, 0.0f, 0.0f}, 0, 0.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results start at 7, so the zeros expected for an invisible point must have been
        // written.
        Vec3 out = {7.0f, 7.0f, 7.0f};
        EXPECT_EQ(ProjectToScreenIfVisible(&out, c.p), c.visible);
        Vec3 plain = {7.0f, 7.0f, 7.0f};
        ProjectToScreen(&plain, c.p);
        // The two functions have to agree bit for bit, for hidden points too; they differ in that
        // one also reports visibility. A caller of the plain one can still tell a hidden point by
        // its z of 0, as visible points here have z strictly between 0 and 1.
        EXPECT_EQ(std::memcmp(&out, &plain, sizeof(Vec3)), 0);
        if (c.visible) {
            EXPECT_NEAR(out.x, c.x, 1e-4f);
            EXPECT_NEAR(out.y, c.y, 1e-4f);
            EXPECT_GT(out.z, 0.0f);
            EXPECT_LT(out.z, 1.0f);
        } else {
            EXPECT_EQ(out.x, 0.0f);
            EXPECT_EQ(out.y, 0.0f);
            EXPECT_EQ(out.z, 0.0f);
        }
    }
}

// ---- Depth passes --------------------------------------------------------------------

TEST(PrimitivesDepthPass, EachPassSetsItsStatesWhateverCameBefore) {
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    IDirect3DDevice8* device = D3D8Record_CreateDevice(nullptr, &parameters);
    ASSERT_NE(device, nullptr);
    IDirect3DDevice8* savedDevice = gD3DDevice;
    // SetDepthPass takes no device and works on this global, so the recording device stands in for
    // it until the end of the test. The checks in the loop are EXPECTs, which do not leave the
    // function, so a failed one still lets the old device be put back.
    gD3DDevice = device;
    struct SCase {
        const char* name;
        int pass;
        // The colour value is the mask of writable channels: 0xF lets all four through, 0 none.
        // Pass 3 uses 0 so that its draws leave the picture alone.
        DWORD depthTest, depthWrites, colourWrites;
    } cases[] = {
        {"normal drawing", 0, D3DZB_TRUE, TRUE, 0xF},
        {"the board surface", 1, D3DZB_TRUE, TRUE, 0xF},
        {"decals", 2, D3DZB_FALSE, FALSE, 0xF},
        {"stencil marks only", 3, D3DZB_FALSE, FALSE, 0},
        {"unknown pass: normal", 9, D3DZB_TRUE, TRUE, 0xF},
        {"negative pass: normal", -1, D3DZB_TRUE, TRUE, 0xF},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The opposite of every pass, and a function and bias no pass uses.
        device->SetRenderState(D3DRS_ZENABLE, c.depthTest == D3DZB_TRUE ? D3DZB_FALSE : D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, !c.depthWrites);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, c.colourWrites ? 0 : 0xF);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_ZBIAS, 5);
        // The height offset is a global beside the device states, and a pass has to clear it too;
        // a value left from earlier drawing would otherwise carry over.
        gHeightOffset = 0.25f;

        SetDepthPass(c.pass);
        DWORD value = 0;
        EXPECT_EQ(gHeightOffset, 0.0f);
        device->GetRenderState(D3DRS_ZENABLE, &value);
        EXPECT_EQ(value, c.depthTest);
        device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
        EXPECT_EQ(value, c.depthWrites);
        device->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
        EXPECT_EQ(value, c.colourWrites);
        device->GetRenderState(D3DRS_ZFUNC, &value);
        EXPECT_EQ(value, (DWORD)D3DCMP_LESSEQUAL);
        device->GetRenderState(D3DRS_ZBIAS, &value);
        EXPECT_EQ(value, 0u);
    }
    // The global goes back before the release, so it does not point at a destroyed device. Release
    // returns the references still held; 0 means nothing kept one.
    gD3DDevice = savedDevice;
    EXPECT_EQ(device->Release(), 0u);
}

// ---- Drawing -------------------------------------------------------------------------

int gKeyQueries = 0;
int gLastKeyAsked = 0;
// Stands in for the keyboard. It reports only scan code 0x1E as held, and records how often it was
// asked and for which code, so a test can check the question as well as its effect. The counters
// outlive a test and have to be zeroed before use.
int HoldA(int scanCode) {
    ++gKeyQueries;
    gLastKeyAsked = scanCode;
    return scanCode == 0x1E;
}

// Runs the real drawing code on a recording device and offers three views of the outcome: the text
// of each call, the vertices of draws from user memory, and the contents of the shared quad and
// sprite buffers. The camera is the one of SetUpCamera, so the origin falls on pixel (32, 24).
class PrimitivesDrawTest : public resourcetest::ResourceDeviceTest {
protected:
    Texture texture; // 8 x 8
    std::string textureId;

    void SetUp() override {
        ResourceDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the device is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SharedBuffers_Create(), S_OK);
        ASSERT_EQ(Sprite_Create(), S_OK);
        const std::vector<uint8_t> tga =
            resourcetest::Tga24(8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFu; });
        ASSERT_EQ(texture.CreateFromMemory(tga.data(), (uint32_t)tga.size(), D3DFMT_UNKNOWN), S_OK);
        // The recorder names a texture by an id, found here from the call that created it. Later
        // draws carry it after "texture0", with "#0" where no texture is bound.
        textureId = MadeId("CreateTexture(8, 8");
        ASSERT_FALSE(textureId.empty());
        MatStack_Init(64);
        Camera_SetDeviceHooks(nullptr);
        SetUpCamera();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Drops the calls made by the setup, so that the searches in a test see only its own. It
        // has to come after MadeId, which looks through those calls.
        Recorder()->ClearCalls();
    }

    void TearDown() override {
        // Without this the stub would stay installed, and world lines in later tests would turn
        // into bands.
        Primitives_SetKeyQuery(nullptr);
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so there may be no device
        // yet. The releases go in the reverse order of their creation, ahead of the base fixture's
        // own tear-down.
        if (device)
            device->EndScene();
        MatStack_Free();
        texture.Release();
        Sprite_Release();
        SharedBuffers_Release();
        ResourceDeviceTest::TearDown();
    }

    // Copies what the last quad draw wrote into the shared vertex buffer, which must exist. A
    // failed lock gives an empty vector, so callers assert the size before they index.
    std::vector<TableQuadVertex> QuadVertices() {
        std::vector<TableQuadVertex> vertices(QUADVB_VERTICES);
        BYTE* data = nullptr;
        if (gQuadVB->buffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK)
            return {};
        std::memcpy(vertices.data(), data, sizeof(TableQuadVertex) * QUADVB_VERTICES);
        gQuadVB->buffer->Unlock();
        return vertices;
    }

    // As above for the sprite buffer. Each sprite draw overwrites it, so a result must be copied
    // out before the next draw.
    std::vector<ScreenVertex> SpriteVertices() {
        std::vector<ScreenVertex> vertices(4);
        BYTE* data = nullptr;
        if (gSpriteVB->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK)
            return {};
        std::memcpy(vertices.data(), data, sizeof(ScreenVertex) * 4);
        gSpriteVB->Unlock();
        return vertices;
    }

    // The draws from user memory since the fixture started, with their vertices.
    const std::vector<SRecordedUserDraw>& UserDraws() { return Recorder()->UserDraws(); }

    DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    }

    // The index of the first recorded call that begins with `prefix`, -1 when none.
    int IndexOf(const std::string& prefix) {
        const std::vector<std::string>& calls = Recorder()->Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return (int)i;
        // -1 is less than any real index, so an order check such as "state before draw" also needs
        // a check that the state was found.
        return -1;
    }
};

// Checks a 2D vertex at z 0 and rhw 1, already in screen space, with the default specular. u and v
// are left out, as nothing textured is compared through it.
void ExpectScreenVertex(const ScreenVertex& v, float x, float y, D3DCOLOR diffuse) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.diffuse, diffuse);
    EXPECT_EQ(v.specular, 0xFF000000u);
}

TEST_F(PrimitivesDrawTest, RectanglesLinesAndCrossesAreUntexturedScreenVertices) {
    const SRect2D rect = {10, 12, 30, 20};
    DrawRect2D(&rect, 0x80FF0000);
    DrawLine2D(1.5f, 2.5f, 40.0f, 41.0f, 0xFF00FF00);
    DrawCross2D(20.0f, 30.0f, 0xFF0000FF);
    DrawRect2D(nullptr, 0xFFFFFFFF); // nothing

    // Four draws come from three calls, as a cross takes two lines and the null rectangle none.
    // The count is asserted because the code below indexes the list.
    ASSERT_EQ(UserDraws().size(), 4u);
    const SRecordedUserDraw& fan = UserDraws()[0];
    EXPECT_EQ(fan.type, D3DPT_TRIANGLEFAN);
    ASSERT_EQ(fan.VertexCount(), 4u);
    // The fan runs round the rectangle from the bottom left, so its two triangles share the
    // diagonal from there to the top right. The edges are used as given, with no half-pixel shift.
    ExpectScreenVertex(fan.At<ScreenVertex>(0), 10.0f, 20.0f, 0x80FF0000); // left, bottom
    ExpectScreenVertex(fan.At<ScreenVertex>(1), 30.0f, 20.0f, 0x80FF0000); // right, bottom
    ExpectScreenVertex(fan.At<ScreenVertex>(2), 30.0f, 12.0f, 0x80FF0000); // right, top
    ExpectScreenVertex(fan.At<ScreenVertex>(3), 10.0f, 12.0f, 0x80FF0000); // left, top

    const SRecordedUserDraw& line = UserDraws()[1];
    EXPECT_EQ(line.type, D3DPT_LINELIST);
    ASSERT_EQ(line.VertexCount(), 2u);
    ExpectScreenVertex(line.At<ScreenVertex>(0), 1.5f, 2.5f, 0xFF00FF00);
    ExpectScreenVertex(line.At<ScreenVertex>(1), 40.0f, 41.0f, 0xFF00FF00);

    const ScreenVertex across[2] = {UserDraws()[2].At<ScreenVertex>(0),
                                    UserDraws()[2].At<ScreenVertex>(1)};
    const ScreenVertex down[2] = {UserDraws()[3].At<ScreenVertex>(0),
                                  UserDraws()[3].At<ScreenVertex>(1)};
    // Each arm reaches 2 pixels from the centre, 18 to 22 across and 28 to 32 down, and the
    // horizontal one is drawn first.
    ExpectScreenVertex(across[0], 18.0f, 30.0f, 0xFF0000FF);
    ExpectScreenVertex(across[1], 22.0f, 30.0f, 0xFF0000FF);
    ExpectScreenVertex(down[0], 20.0f, 28.0f, 0xFF0000FF);
    ExpectScreenVertex(down[1], 20.0f, 32.0f, 0xFF0000FF);

    // Every one untextured, pre-transformed.
    EXPECT_EQ(Calls("DrawPrimitiveUP(6, 2, stride 32, fvf 0x1c4, texture0 #0)").size(), 1u);
    // Three line draws: the single line and the two arms of the cross.
    EXPECT_EQ(Calls("DrawPrimitiveUP(2, 1, stride 32, fvf 0x1c4, texture0 #0)").size(), 3u);
}

TEST_F(PrimitivesDrawTest, ACrossAtAWorldPoint) {
    // The point projects to (32, 12), and the arm starts 2 pixels to its left, at 30.
    DrawCross3D(Vec3{0.0f, 5.0f, 0.0f}, 0xFFFFFFFF);
    ASSERT_EQ(UserDraws().size(), 2u);
    const ScreenVertex left = UserDraws()[0].At<ScreenVertex>(0);
    EXPECT_NEAR(left.x, 30.0f, 1e-4f);
    EXPECT_NEAR(left.y, 12.0f, 1e-4f);
    // On the camera plane there is no screen point: nothing is drawn.
    DrawCross3D(Vec3{1.0f, 1.0f, -10.0f}, 0xFFFFFFFF);
    EXPECT_EQ(UserDraws().size(), 2u);
}

TEST_F(PrimitivesDrawTest, AFlatQuadLiesOnTheTableWithCullingPutBack) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // The quad takes its specular colour from this global, not from an argument. It is set back
    // right after the draw so that other tests find the default again.
    gSpriteSpecular = 0xFF102030;
    // Moves the world matrix off identity. The vertices are still expected around (1, 2), so the
    // shift must reach the device through the transform compared below.
    MatStack_Translate(1.0f, 2.0f, 3.0f);
    Recorder()->ClearCalls();
    // The size is the full side: 0.5 reaches 0.25 each way from (1, 2). The last argument is added
    // to the height, so z is 0.5 + 0.125 = 0.625.
    DrawFlatQuad(1.0f, 2.0f, 0.5f, 0.25f, &texture, 0xFFAABBCC, 0.125f);
    gSpriteSpecular = 0xFF000000;

    const std::vector<TableQuadVertex> quad = QuadVertices();
    ASSERT_EQ(quad.size(), 4u);
    const struct {
        float x, y, u, v;
    } expected[4] = {
        {0.75f, 1.75f, 0, 1}, {1.25f, 1.75f, 1, 1}, {0.75f, 2.25f, 0, 0}, {1.25f, 2.25f, 1, 0}};
    // The corners go bottom left, bottom right, top left, top right, the zigzag a triangle strip
    // needs. Walked as a fan, they would not cover the square.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(quad[k].x, expected[k].x);
        EXPECT_FLOAT_EQ(quad[k].y, expected[k].y);
        EXPECT_FLOAT_EQ(quad[k].z, 0.625f);
        EXPECT_EQ(quad[k].blendWeight, 0.0f);
        EXPECT_EQ(quad[k].diffuse, 0xFFAABBCCu);
        EXPECT_EQ(quad[k].specular, 0xFF102030u);
        EXPECT_EQ(quad[k].u, expected[k].u);
        EXPECT_EQ(quad[k].v, expected[k].v);
    }
    D3DMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(std::memcmp(&world, &gMatCurrent, sizeof(world)), 0);
    // Culling has to be off before the draw, so that the quad shows from either side, and be back
    // at the game's clockwise setting afterwards.
    const int cullOff = IndexOf("SetRenderState(22, 1)");
    const int draw = IndexOf("DrawPrimitive(5, 0, 2");
    ASSERT_GE(draw, 0);
    EXPECT_GE(cullOff, 0);
    EXPECT_LT(cullOff, draw);
    EXPECT_NE(Recorder()->Calls()[draw].find("fvf 0x1c6"), std::string::npos);
    EXPECT_NE(Recorder()->Calls()[draw].find("texture0 " + textureId), std::string::npos);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);
}

TEST_F(PrimitivesDrawTest, ARotatedQuadTurnsItsCornersAndLeavesTheGameStates) {
    // Both states start at values the game does not use. They end at clockwise culling and
    // lighting on, so the function sets these fixed values rather than restoring what it found.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The size here is about half the side, unlike in DrawFlatQuad: corners 1 from the centre make
    // a square of side 1.41 for a size of 0.7. With angle 0 the first corner lies straight along
    // +x, at (3, 3).
    DrawRotatedQuad(2.0f, 3.0f, 0.0f, 0.7f, nullptr, 0.0f, 0xFFFFFFFF, 0.01f);

    const std::vector<TableQuadVertex> quad = QuadVertices();
    ASSERT_EQ(quad.size(), 4u);
    // Corners size / 0.7 = 1 from the centre, a quarter turn apart.
    const float expected[4][4] = {
        {3.0f, 3.0f, 1, 0}, {2.0f, 4.0f, 0, 0}, {1.0f, 3.0f, 0, 1}, {2.0f, 2.0f, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(quad[k].x, expected[k][0], 1e-5f);
        EXPECT_NEAR(quad[k].y, expected[k][1], 1e-5f);
        EXPECT_FLOAT_EQ(quad[k].z, 0.01f);
        EXPECT_EQ(quad[k].u, expected[k][2]);
        EXPECT_EQ(quad[k].v, expected[k][3]);
    }
    EXPECT_EQ(Calls("DrawPrimitive(6, 0, 2, fvf 0x1c6").size(), 1u);
    // A null texture is bound as "no texture" instead of leaving the previous one in place.
    EXPECT_EQ(Calls("SetTexture(0, #0)").size(), 1u);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)TRUE);
}

TEST_F(PrimitivesDrawTest, QuadsWithoutTheSharedBufferDrawNothing) {
    // TearDown releases the shared buffers once more, so a second release has to be harmless. The
    // quads must give up before their first state change; otherwise culling or lighting would be
    // altered with no draw to follow.
    SharedBuffers_Release();
    DrawFlatQuad(0.0f, 0.0f, 0.0f, 1.0f, &texture, 0xFFFFFFFF, 0.0f);
    DrawRotatedQuad(0.0f, 0.0f, 0.0f, 1.0f, &texture, 0.5f, 0xFFFFFFFF, 0.0f);
    EXPECT_TRUE(Calls("Draw").empty());
    EXPECT_TRUE(Calls("SetRenderState").empty());
}

TEST_F(PrimitivesDrawTest, ABillboardIsTheSquareAWorldSquareMakesAtItsDepth) {
    // At depth 10 with tan(45 degrees) = 1, a square of side 2 is 48 / 10 pixels high.
    DrawBillboard(&texture, Vec3{0.0f, 0.0f, 0.0f}, 2.0f, 0xFF808080, 0xFF010203);
    ASSERT_EQ(UserDraws().size(), 1u);
    const SRecordedUserDraw& fan = UserDraws()[0];
    EXPECT_EQ(fan.type, D3DPT_TRIANGLEFAN);
    ASSERT_EQ(fan.VertexCount(), 4u);
    // One unit is 2.4 pixels at depth 10, and the corners lie 2 * 2.4 = 4.8 pixels from the centre
    // (32, 24): 27.2 to 36.8 across and 19.2 to 28.8 down. The size thus reaches out in each
    // direction from the centre.
    const float expected[4][4] = {
        {27.2f, 28.8f, 0, 1}, {36.8f, 28.8f, 1, 1}, {36.8f, 19.2f, 1, 0}, {27.2f, 19.2f, 0, 0}};
    Vec3 centre;
    ProjectToScreen(&centre, Vec3{0.0f, 0.0f, 0.0f});
    for (UINT k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const ScreenVertex v = fan.At<ScreenVertex>(k);
        EXPECT_NEAR(v.x, expected[k][0], 1e-4f);
        EXPECT_NEAR(v.y, expected[k][1], 1e-4f);
        // All four corners share the depth of the projected centre, so the square faces the screen
        // and is hidden or shown by that one depth.
        EXPECT_EQ(v.z, centre.z);
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.u, expected[k][2]);
        EXPECT_EQ(v.v, expected[k][3]);
        EXPECT_EQ(v.diffuse, 0xFF808080u);
        EXPECT_EQ(v.specular, 0xFF010203u);
    }
    EXPECT_EQ(
        Calls("DrawPrimitiveUP(6, 2, stride 32, fvf 0x1c4, texture0 " + textureId + ")").size(),
        1u);

    // Nothing without a texture, beyond the far plane, or on the camera plane.
    DrawBillboard(nullptr, Vec3{0.0f, 0.0f, 0.0f}, 2.0f, 0xFFFFFFFF, 0xFF000000);
    DrawBillboard(&texture, Vec3{0.0f, 0.0f, 500.0f}, 2.0f, 0xFFFFFFFF, 0xFF000000);
    DrawBillboard(&texture, Vec3{1.0f, 0.0f, -10.0f}, 2.0f, 0xFFFFFFFF, 0xFF000000);
    DrawRotatedBillboard(nullptr, Vec3{0.0f, 0.0f, 0.0f}, 2.0f, 0.3f, 0xFFFFFFFF, 0xFF000000);
    // The count is still the 1 of the first draw, so none of the four calls above reached the
    // device.
    EXPECT_EQ(UserDraws().size(), 1u);
}

TEST_F(PrimitivesDrawTest, ARotatedBillboardTurnsThePictureWithClampedAddressing) {
    DrawRotatedBillboard(&texture, Vec3{0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0xFFFFFFFF, 0xFF000000);
    ASSERT_EQ(UserDraws().size(), 1u);
    const SRecordedUserDraw& fan = UserDraws()[0];
    ASSERT_EQ(fan.VertexCount(), 4u);
    // The same square as the plain billboard; the texture coordinates run round a circle.
    const float uv[4][2] = {{1.2071f, 0.5f}, {0.5f, 1.2071f}, {-0.2071f, 0.5f}, {0.5f, -0.2071f}};
    for (UINT k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(fan.At<ScreenVertex>(k).u, uv[k][0], 1e-5f);
        EXPECT_NEAR(fan.At<ScreenVertex>(k).v, uv[k][1], 1e-5f);
    }
    EXPECT_NEAR(fan.At<ScreenVertex>(0).x, 27.2f, 1e-4f);
    // Clamped during the draw, wrapped again after it.
    const int clampU = IndexOf("SetTextureStageState(0, 13, 3)");
    const int clampV = IndexOf("SetTextureStageState(0, 14, 3)");
    const int draw =
        IndexOf("DrawPrimitiveUP(6, 2, stride 32, fvf 0x1c4, texture0 " + textureId + ")");
    EXPECT_GE(clampU, 0);
    EXPECT_GE(clampV, 0);
    // With the clamp indices known to be at least 0, these comparisons also prove that the draw
    // itself was found.
    EXPECT_LT(clampU, draw);
    EXPECT_LT(clampV, draw);
    DWORD address = 0;
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &address);
    EXPECT_EQ(address, (DWORD)D3DTADDRESS_WRAP);
    device->GetTextureStageState(0, D3DTSS_ADDRESSV, &address);
    EXPECT_EQ(address, (DWORD)D3DTADDRESS_WRAP);
}

TEST_F(PrimitivesDrawTest, ASnappedSpriteSitsOnAPixelCentre) {
    Sprite_DrawRotated(&texture, 9.5f, 20.5f, 11.0f, 0.25f);
    const std::vector<ScreenVertex> direct = SpriteVertices();
    // Overwrites the sprite buffer with other vertices. Without it, a snapped draw that wrote
    // nothing would still compare equal to the first one.
    Sprite_DrawRotated(&texture, 0.0f, 0.0f, 1.0f, 0.0f);
    // The position is rounded to whole pixels and moved back by a half: 10.3 becomes 10 - 0.5 =
    // 9.5, and 20.7 becomes 21 - 0.5 = 20.5. The 99 has no effect on the vertices, which must
    // match the direct draw byte for byte.
    Sprite_DrawRotatedSnapped(&texture, 10.3f, 20.7f, 99.0f, 11.0f, 0.25f);
    const std::vector<ScreenVertex> snapped = SpriteVertices();
    ASSERT_EQ(direct.size(), 4u);
    ASSERT_EQ(snapped.size(), 4u);
    EXPECT_EQ(std::memcmp(direct.data(), snapped.data(), 4 * sizeof(ScreenVertex)), 0);
}

TEST_F(PrimitivesDrawTest, AWorldLineIsAnUnlitColouredLine) {
    // Lighting starts on, as the draw has to switch it off itself: these vertices carry a colour
    // but no normal. It must be on again afterwards.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    MatStack_Translate(0.0f, 0.0f, 1.0f);
    DrawWorldLine(Vec3{1.0f, 2.0f, 3.0f}, Vec3{4.0f, 5.0f, 6.0f}, 0xFF112233, 0xFF445566);
    DrawWorldLine(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 0xFF778899, 1);

    ASSERT_EQ(UserDraws().size(), 2u);
    // Mirrors the 16 bytes of a world line's vertex, three floats and a colour. The stride check
    // below makes sure that reading through it is meaningful.
    struct SColourVertex {
        float x, y, z;
        D3DCOLOR diffuse;
    };
    const SRecordedUserDraw& first = UserDraws()[0];
    EXPECT_EQ(first.type, D3DPT_LINELIST);
    EXPECT_EQ(first.stride, 16u);
    ASSERT_EQ(first.VertexCount(), 2u);
    // The ends are passed on as given, without the translation by 1 in z; that shift is in the
    // world matrix checked at the end.
    EXPECT_EQ(first.At<SColourVertex>(0).x, 1.0f);
    EXPECT_EQ(first.At<SColourVertex>(1).z, 6.0f);
    EXPECT_EQ(first.At<SColourVertex>(0).diffuse, 0xFF112233u);
    EXPECT_EQ(first.At<SColourVertex>(1).diffuse, 0xFF445566u);
    // Colour 1 stands for "the same as the first end".
    EXPECT_EQ(UserDraws()[1].At<SColourVertex>(1).diffuse, 0xFF778899u);

    EXPECT_EQ(Calls("DrawPrimitiveUP(2, 1, stride 16, fvf 0x42, texture0 #0)").size(), 2u);
    const int unlit = IndexOf("SetRenderState(137, 0)");
    EXPECT_GE(unlit, 0);
    EXPECT_LT(unlit, IndexOf("DrawPrimitiveUP(2, 1, stride 16, fvf 0x42, texture0 #0)"));
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)TRUE);
    D3DMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._43, 1.0f);
}

// The key is asked for once per line. While it is held, the ends are projected first and the band
// is built in screen space, so its width is in pixels and does not shrink with distance.
TEST_F(PrimitivesDrawTest, WhileTheBandKeyIsHeldAWorldLineIsABand) {
    gKeyQueries = 0;
    Primitives_SetKeyQuery(HoldA);
    // Along the screen's x from the centre, 2.5 world units = 6 pixels (leftwards: the
    // view mirrors x).
    DrawWorldLine(Vec3{0.0f, 0.0f, 0.0f}, Vec3{2.5f, 0.0f, 0.0f}, 0xFF00FF00, 0xFFFF0000);
    EXPECT_EQ(gKeyQueries, 1);
    EXPECT_EQ(gLastKeyAsked, 0x1E);
    ASSERT_EQ(UserDraws().size(), 1u);
    const SRecordedUserDraw& band = UserDraws()[0];
    EXPECT_EQ(band.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(band.primitiveCount, 2u);
    ASSERT_EQ(band.VertexCount(), 4u);
    // Two vertices belong to each end: column 32 for the origin, and 32 - 6 = 26 for the other.
    const float ends[4] = {32.0f, 32.0f, 26.0f, 26.0f};
    for (UINT k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const ScreenVertex v = band.At<ScreenVertex>(k);
        EXPECT_NEAR(v.x, ends[k], 1e-4f);
        // The line is level on row 24, so half the band's width shows up in y alone: 22.9 and
        // 25.1. The absolute value leaves open which side comes first.
        EXPECT_NEAR(std::fabs(v.y - 24.0f), 1.1f, 1e-4f);
        EXPECT_EQ(v.diffuse, 0xFF00FF00u) << "the band takes the first colour";
    }
    // The band replaces the line; it is not drawn on top of it.
    EXPECT_TRUE(Calls("DrawPrimitiveUP(2,").empty());
}

} // namespace
