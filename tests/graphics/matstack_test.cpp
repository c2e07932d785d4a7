/*
 * Exercises the matrix stack, the camera matrices and the viewport layouts by calling them and
 * reading back the globals they write. The fixture sets the stack up afresh and leaves the world
 * mode selected and reset. Tests that select another mode return to the world mode at their end,
 * because the selection and the matrices are globals that outlive a test. Some tests also push
 * points through the results, so that the order of multiplication and the signs are checked as
 * well as single elements.
 */
#include "graphics/matstack.h"
#include "platform/d3d8/d3dx8math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class MatStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        MatStack_Init(64);
        MatStack_SetMode(MATMODE_WORLD);
        MatStack_ResetMode();
    }
};

// The point (0, 0, 1) goes to z -1 under the mirror and then to 2 with the translation of 3. After
// the pop the mirror is gone: 1 + 3 = 4.
TEST_F(MatStackTest, ScaleAfterPushMirrorsUntilThePop) {
    MatStack_Translate(1.0f, 2.0f, 3.0f);
    MatStack_Push();
    MatStack_Scale(1.0f, 1.0f, -1.0f);
    Vec3 p = {0.0f, 0.0f, 1.0f};
    Mat_TransformPoint(&p, &gMatCurrent);
    // The scale applies first, then the translation pushed before it.
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 2.0f);
    MatStack_Pop();
    Vec3 q = {0.0f, 0.0f, 1.0f};
    Mat_TransformPoint(&q, &gMatCurrent);
    EXPECT_EQ(q.z, 4.0f);
}

TEST_F(MatStackTest, RotationAboutTheZeroAxisChangesNothing) {
    MatStack_Translate(5.0f, 0.0f, 0.0f);
    D3DMATRIX before = gMatCurrent;
    MatStack_Rotate(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::memcmp(&before, &gMatCurrent, sizeof(before)), 0);
    D3DMATRIX untouched = before;
    // An axis this short counts as zero: the call returns 0 and must leave the output matrix as it
    // was, byte for byte.
    EXPECT_EQ(Mat_RotationAxis(&untouched, 1.0f, 0.0f, 0.0f, 1.0e-8f), 0);
    EXPECT_EQ(std::memcmp(&before, &untouched, sizeof(before)), 0);
}

TEST_F(MatStackTest, RotationAndItsInverse) {
    D3DMATRIX r;
    // The axis has length 2, so it must be normalised or the matrix would not be a pure rotation.
    // A quarter turn about z takes +x to +y, and Mat_RotateVector undoes the turn.
    ASSERT_EQ(Mat_RotationAxis(&r, 1.5707964f, 0.0f, 0.0f, 2.0f), 1);
    Vec3 x = {1.0f, 0.0f, 0.0f};
    Mat_TransformPoint(&x, &r);
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);
    Vec3 back;
    Mat_RotateVector(&r, &x, &back);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.y, 0.0f, 1e-6f);
}

TEST_F(MatStackTest, ModesKeepTheirOwnMatrices) {
    MatStack_Translate(1.0f, 0.0f, 0.0f);
    MatStack_SetMode(MATMODE_VIEW);
    MatStack_ResetMode();
    EXPECT_EQ(gMatCurrent._41, 0.0f);
    MatStack_Translate(0.0f, 7.0f, 0.0f);
    MatStack_SetMode(MATMODE_WORLD);
    EXPECT_EQ(gMatCurrent._41, 1.0f);
    MatStack_SetMode(MATMODE_VIEW);
    EXPECT_EQ(gMatCurrent._42, 7.0f);
    MatStack_SetMode(MATMODE_WORLD);
}

TEST_F(MatStackTest, PerspectiveOfTheGameScreen) {
    MatStack_SetMode(MATMODE_PROJECTION);
    MatStack_ResetMode();
    // 0.9 is the full vertical angle, hence the half angle 0.45 in the tangents, and 0.75 is
    // height over width. Near 2 and far 50 give 50 / (50 - 2) for _33 and -2 times that for _43.
    Camera_SetPerspective(0.9f, 0.75f, 2.0f, 50.0f);
    EXPECT_EQ(gMatProj._33, 50.0f / 48.0f);
    EXPECT_FLOAT_EQ(gMatProj._43, -100.0f / 48.0f);
    EXPECT_EQ(gMatProj._34, 1.0f);
    EXPECT_EQ(gMatProj._44, 0.0f);
    EXPECT_FLOAT_EQ(gMatProj._22, 1.0f / std::tan(0.45f));
    EXPECT_FLOAT_EQ(gMatProj._11, 0.75f / std::tan(0.45f));
    EXPECT_FLOAT_EQ(gCameraFovX, 2.0f * std::atan(std::tan(0.45f) / 0.75f));
    MatStack_SetMode(MATMODE_WORLD);
}

// The view is the left-handed look-at followed by a mirror of x: a point to the right of
// the viewer (+x seen from above, up +y) lands at negative view x.
TEST_F(MatStackTest, LookAtMirrorsX) {
    MatStack_SetMode(MATMODE_VIEW);
    MatStack_ResetMode();
    Vec3 eye = {0.0f, 0.0f, 10.0f}, target = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
    Camera_LookAt(&eye, &target, &up);
    Vec3 p = {1.0f, 0.0f, 0.0f};
    Mat_TransformPoint(&p, &gMatView);
    D3DXVECTOR3 deye(0.0f, 0.0f, 10.0f), dat(0.0f, 0.0f, 0.0f), dup(0.0f, 1.0f, 0.0f);
    D3DXMATRIX reference;
    D3DXMatrixLookAtLH(&reference, &deye, &dat, &dup);
    Vec3 q = {1.0f, 0.0f, 0.0f};
    Mat_TransformPoint(&q, &reference);
    EXPECT_FLOAT_EQ(p.x, -q.x);
    EXPECT_FLOAT_EQ(p.y, q.y);
    EXPECT_FLOAT_EQ(p.z, 10.0f);
    EXPECT_FLOAT_EQ(q.z, 10.0f);
    MatStack_SetMode(MATMODE_WORLD);
}

TEST_F(MatStackTest, BoardLookAtOfALevelBoardIsTheIdentityRotation) {
    D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f), at(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    D3DMATRIX identity;
    Mat_Identity(&identity);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], identity.m[i][j]) << i << j; // -0 equals 0
}

TEST_F(MatStackTest, ViewportLayouts) {
    struct Case {
        int k, x, y, w, h;
    } cases[] = {{0, 0, 0, 801, 601},   {1, 0, 0, 400, 601},   {2, 400, 0, 400, 601},
                 {3, 0, 0, 801, 300},   {4, 0, 300, 801, 300}, {5, 0, 0, 400, 300},
                 {6, 400, 0, 400, 300}, {7, 0, 300, 400, 300}, {8, 400, 300, 400, 300}};
    // Both sizes are odd, so halves round down: 801 gives 400 and 601 gives 300. The right half
    // starts at 400 and is 400 wide, which leaves the last column outside it.
    for (const Case& c : cases) {
        EXPECT_EQ(View_SetLayout(c.k, 801, 601), 1);
        EXPECT_EQ(gViewRect.x, c.x) << c.k;
        EXPECT_EQ(gViewRect.y, c.y) << c.k;
        EXPECT_EQ(gViewRect.width, c.w) << c.k;
        EXPECT_EQ(gViewRect.height, c.h) << c.k;
        EXPECT_EQ(gViewport.MaxZ, 1.0f);
    }
    EXPECT_EQ(View_SetLayout(9, 801, 601), 0);
    EXPECT_EQ(gViewRect.x, 400); // unchanged
}

} // namespace
