// The game screen drawn by the OpenGL device at 800 x 600 and checked at chosen pixels:
// the board lies where the camera puts it, the camera's mirror of x, a ball's reflection
// kept inside the board, overlapping shadows darkening the board once, and a wall hiding
// what stands behind it; with and without stencil bits. Every shipped level is drawn too,
// and each frame is kept as a PNG under artifacts/render/ in the test's working folder.
//
// The checks compare frames that differ in one thing (a ball there or not, a tint, a wall),
// so they hold whatever the textures look like.
#include "tests/gamescreen/renderharness.h"

#include "graphics/image.h"
#include "graphics/primitives.h"
#include "tests/support/pngwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using renderharness::kHeight;
using renderharness::kWidth;

typedef std::vector<uint32_t> Frame;

int Channel(uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFFu);
}

// The largest channel difference of two colours.
int Difference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
    return most;
}

int Brightness(uint32_t colour) {
    return Channel(colour, 0) + Channel(colour, 8) + Channel(colour, 16);
}

uint32_t At(const Frame& frame, int x, int y) {
    return frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

bool OnScreen(float x, float y) {
    return x >= 0.0f && y >= 0.0f && x < static_cast<float>(kWidth) &&
           y < static_cast<float>(kHeight);
}

// Where the camera of the last frame puts a point of the (level) board.
Vec3 Project(float x, float y, float z) {
    Vec3 screen;
    ProjectToScreen(&screen, Vec3{x, y, z});
    return screen;
}

// Half the side of the square a ball's billboard covers on the screen.
float BillboardHalfSide(const Vec3& centre, float radius) {
    Vec3 view = centre;
    Mat_TransformPoint(&view, &gMatView);
    return static_cast<float>(kHeight) / (std::tan(gCameraFovY * 0.5f) * view.z) * radius * 0.5f;
}

struct SScreenSquare {
    float x, y, half;
    bool Contains(int px, int py) const {
        return std::fabs(static_cast<float>(px) + 0.5f - x) <= half &&
               std::fabs(static_cast<float>(py) + 0.5f - y) <= half;
    }
};

SScreenSquare BallSquare(float x, float y, float radius, float margin) {
    const Vec3 centre = {x, y, radius};
    const Vec3 screen = Project(x, y, radius);
    return SScreenSquare{screen.x, screen.y, BillboardHalfSide(centre, radius) * margin + 2.0f};
}

// The board's quad on the screen, for inside tests with a margin in pixels.
struct SScreenQuad {
    Vec3 corner[4];
    bool Contains(int px, int py, float margin) const {
        const float x = static_cast<float>(px) + 0.5f;
        const float y = static_cast<float>(py) + 0.5f;
        int sign = 0;
        for (int i = 0; i < 4; ++i) {
            const Vec3& a = corner[i];
            const Vec3& b = corner[(i + 1) % 4];
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float length = std::sqrt(ex * ex + ey * ey);
            const float side = (ex * (y - a.y) - ey * (x - a.x)) / length;
            if (side > margin || side < -margin) {
                const int s = side > 0.0f ? 1 : -1;
                if (sign == 0)
                    sign = s;
                else if (s != sign)
                    return false;
            }
        }
        return true;
    }
};

SScreenQuad BoardQuad() {
    return SScreenQuad{{Project(-5.0f, -5.0f, 0.0f), Project(5.0f, -5.0f, 0.0f),
                        Project(5.0f, 5.0f, 0.0f), Project(-5.0f, 5.0f, 0.0f)}};
}

std::string ArtifactFolder(const renderharness::CRenderHarness& harness) {
    return (harness.startFolder / "artifacts" / "render").string();
}

void SavePng(const renderharness::CRenderHarness& harness, const std::string& name,
             const Frame& frame) {
    std::vector<uint8_t> rgb;
    rgb.reserve(frame.size() * 3);
    for (uint32_t pixel : frame) {
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel));
    }
    const std::string path = ArtifactFolder(harness) + "/" + name + ".png";
    EXPECT_TRUE(testsupport::WritePngRgb(path, kWidth, kHeight, rgb)) << path;
}

std::string Ball(float x, float y, float radius, float magnetism = 0.0f) {
    char line[96];
    std::snprintf(line, sizeof(line), "ball %g %g %g 1 %g\n", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(radius),
                  static_cast<double>(magnetism));
    return line;
}

class GameRenderGlTest : public ::testing::TestWithParam<int> {
protected:
    renderharness::CRenderHarness harness;

    void SetUp() override {
        ASSERT_TRUE(harness.Open(TILTORA_GAME_DIR, GetParam())) << harness.error;
    }
    void TearDown() override { harness.Close(); }

    int StencilBits() const { return GetParam(); }
    const char* Mode() const { return GetParam() ? "stencil" : "nostencil"; }

    Frame Render(const std::string& levelText) {
        harness.LoadLevelText(levelText.c_str());
        harness.Frame();
        return harness.ReadBack();
    }
};

INSTANTIATE_TEST_SUITE_P(StencilBits, GameRenderGlTest, ::testing::Values(8, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? std::string("Stencil") : std::string("NoStencil");
                         });

TEST_P(GameRenderGlTest, StencilEffectsFollowTheDepthBuffer) {
    Render("");
    EXPECT_EQ(gStencilEffects, StencilBits() ? 1 : 0);
    EXPECT_EQ(gShadowClamp, StencilBits() ? 0 : 1);
}

// The board covers the screen where the camera projects it; beyond its frame the
// background picture shows unchanged.
TEST_P(GameRenderGlTest, TheBoardIsWhereTheCameraPutsIt) {
    const Frame frame = Render("");
    SavePng(harness, std::string("fixture/board_") + Mode(), frame);
    ASSERT_NE(gBackground, nullptr) << "the fallback background is part of the game data";
    ASSERT_EQ(gBackground->Lock(), D3D_OK);

    // Inside the board: nearly every point differs from the picture behind the table (a
    // plank may happen to match its colour).
    int boardPoints = 0, differing = 0;
    for (float by = -4.5f; by <= 4.5f; by += 1.5f)
        for (float bx = -4.5f; bx <= 4.5f; bx += 1.5f) {
            const Vec3 screen = Project(bx, by, 0.0f);
            ASSERT_TRUE(OnScreen(screen.x, screen.y));
            const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
            ++boardPoints;
            if (Difference(At(frame, x, y), gBackground->GetPixel(x, y) & 0xFFFFFFu) > 12)
                ++differing;
        }
    EXPECT_GE(differing * 10, boardPoints * 9) << differing << " of " << boardPoints;
    // Beyond the frame around the board (5.6 out) and below the HUD.
    const float outside[][2] = {{-6.8f, 0.0f}, {6.8f, 0.0f},  {0.0f, 7.5f},
                                {-6.6f, 3.0f}, {6.6f, 3.0f},  {-6.6f, -2.0f},
                                {6.6f, -2.0f}, {-5.0f, 7.2f}, {5.0f, 7.2f}};
    int checked = 0;
    for (const auto& point : outside) {
        const Vec3 screen = Project(point[0], point[1], 0.0f);
        if (!OnScreen(screen.x, screen.y) || screen.y < 70.0f)
            continue;
        const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
        EXPECT_LE(Difference(At(frame, x, y), gBackground->GetPixel(x, y) & 0xFFFFFFu), 1)
            << "outside point " << point[0] << ", " << point[1] << " at " << x << ", " << y;
        ++checked;
    }
    gBackground->Unlock();
    EXPECT_GE(checked, 8);

    // The camera stands in front of the board: its near edge is wider on the screen and
    // lower than its far edge.
    const SScreenQuad board = BoardQuad();
    EXPECT_GT(board.corner[0].y, board.corner[3].y);
    EXPECT_GT(board.corner[1].x - board.corner[0].x, board.corner[2].x - board.corner[3].x);
}

// The view mirrors x after its left-handed look-at, so the board's +x shows on the right
// as seen from its near edge.
TEST_P(GameRenderGlTest, TheMirrorOfXPutsPositiveXOnTheRight) {
    const Frame empty = Render("");
    const Frame withBall = Render(Ball(3.0f, 0.0f, 0.4f));
    SavePng(harness, std::string("fixture/mirror_") + Mode(), withBall);
    const Vec3 ball = Project(3.0f, 0.0f, 0.4f);
    ASSERT_GT(ball.x, static_cast<float>(kWidth) * 0.5f + 60.0f);
    const int x = static_cast<int>(ball.x), y = static_cast<int>(ball.y);
    EXPECT_GT(Difference(At(withBall, x, y), At(empty, x, y)), 30) << "the ball is drawn there";
    const int mirroredX = kWidth - 1 - x;
    EXPECT_EQ(At(withBall, mirroredX, y), At(empty, mirroredX, y)) << "nothing on the other side";
}

// Tinting a ball (its magnetism) changes only the ball and its reflection. Outside the
// ball's own square every changed pixel is reflection, and lies on the board: a ball off
// the board has none. Without stencil bits there is no reflection at all.
TEST_P(GameRenderGlTest, AReflectionStaysInsideTheBoard) {
    struct Case {
        float x, y, radius;
        bool onBoard;
    } cases[] = {{0.0f, 0.0f, 0.6f, true}, {-3.0f, 3.0f, 0.6f, true}, {0.0f, -6.3f, 0.4f, false}};
    for (const Case& c : cases) {
        const Frame plain = Render(Ball(c.x, c.y, c.radius, 0.0f));
        const Frame tinted = Render(Ball(c.x, c.y, c.radius, 3.0f));
        char name[64];
        std::snprintf(name, sizeof(name), "fixture/reflection_%s_%g_%g", Mode(),
                      static_cast<double>(c.x), static_cast<double>(c.y));
        SavePng(harness, name, tinted);
        const SScreenSquare ball = BallSquare(c.x, c.y, c.radius, 1.05f);
        const SScreenQuad board = BoardQuad();
        int reflected = 0, leaked = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                if (Difference(At(plain, px, py), At(tinted, px, py)) <= 8 || ball.Contains(px, py))
                    continue;
                if (board.Contains(px, py, 1.5f))
                    ++reflected;
                else
                    ++leaked;
            }
        EXPECT_EQ(leaked, 0) << "reflection off the board for a ball at " << c.x << ", " << c.y;
        if (StencilBits() && c.onBoard)
            EXPECT_GT(reflected, 50) << "the reflection of a ball at " << c.x << ", " << c.y;
        else
            EXPECT_EQ(reflected, 0) << "no reflection of a ball at " << c.x << ", " << c.y;
    }
}

// Two balls whose shadows overlap: where both shadows fall the board is as dark as where
// one falls, and darker than without balls.
TEST_P(GameRenderGlTest, OverlappingShadowsDarkenTheBoardOnce) {
    gOptions.mirror = 0; // only the shadows differ between the frames
    const float radius = 0.6f, y = 0.0f, left = -0.4f, right = 0.4f;
    const Frame none = Render("");
    const Frame first = Render(Ball(left, y, radius));
    const Frame second = Render(Ball(right, y, radius));
    const Frame both = Render(Ball(left, y, radius) + Ball(right, y, radius));
    SavePng(harness, std::string("fixture/shadows_") + Mode(), both);
    const SScreenSquare balls[2] = {BallSquare(left, y, radius, 1.05f),
                                    BallSquare(right, y, radius, 1.05f)};
    int overlap = 0, darkenedTwice = 0, notDarker = 0;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            if (balls[0].Contains(px, py) || balls[1].Contains(px, py))
                continue;
            const uint32_t board = At(none, px, py);
            if (Difference(At(first, px, py), board) <= 8 ||
                Difference(At(second, px, py), board) <= 8)
                continue;
            ++overlap;
            if (Difference(At(both, px, py), At(first, px, py)) > 2 ||
                Difference(At(both, px, py), At(second, px, py)) > 2)
                ++darkenedTwice;
            if (Brightness(At(both, px, py)) >= Brightness(board))
                ++notDarker;
        }
    EXPECT_GT(overlap, 30) << "the shadows overlap";
    EXPECT_EQ(darkenedTwice, 0);
    EXPECT_EQ(notDarker, 0);
}

// A ball behind a thick wall: inside the ball's picture each pixel of the frame is either
// the wall's (hidden) or the ball's (shown), never a mix; the hidden ones lie below the
// shown ones on the screen, where the wall stands in front.
TEST_P(GameRenderGlTest, AWallHidesWhatIsBehindIt) {
    const std::string wall = "lineex -2.5 1.8 2.5 1.8 0.3\n";
    const std::string ball = Ball(0.0f, 2.3f, 0.6f);
    const Frame none = Render("");
    const Frame wallOnly = Render(wall);
    const Frame ballOnly = Render(ball);
    const Frame both = Render(wall + ball);
    SavePng(harness, std::string("fixture/occlusion_") + Mode(), both);
    const Vec3 centre = Project(0.0f, 2.3f, 0.6f);
    const float disc = BillboardHalfSide(Vec3{0.0f, 2.3f, 0.6f}, 0.6f) * 0.8f;
    int hidden = 0, shown = 0, mixed = 0;
    int lowestShown = -1, highestHidden = kHeight;
    for (int py = static_cast<int>(centre.y - disc); py <= static_cast<int>(centre.y + disc); ++py)
        for (int px = static_cast<int>(centre.x - disc); px <= static_cast<int>(centre.x + disc);
             ++px) {
            const float dx = static_cast<float>(px) + 0.5f - centre.x;
            const float dy = static_cast<float>(py) + 0.5f - centre.y;
            const uint32_t withBall = At(ballOnly, px, py);
            const uint32_t withWall = At(wallOnly, px, py);
            if (dx * dx + dy * dy > disc * disc || Difference(withBall, At(none, px, py)) <= 8 ||
                Difference(withBall, withWall) <= 8)
                continue;
            if (Difference(At(both, px, py), withWall) <= 2) {
                ++hidden;
                highestHidden = std::min(highestHidden, py);
            } else if (Difference(At(both, px, py), withBall) <= 2) {
                ++shown;
                lowestShown = std::max(lowestShown, py);
            } else {
                ++mixed;
            }
        }
    EXPECT_GT(hidden, 50) << "the wall covers the ball's lower part";
    EXPECT_GT(shown, 50) << "the ball's upper part shows above the wall";
    EXPECT_EQ(mixed, 0);
    EXPECT_LE(lowestShown, highestHidden + 1) << "the wall's edge runs across the ball";
}

// Every level the game ships, as the game state starts it; each frame is kept.
TEST_P(GameRenderGlTest, EveryShippedLevel) {
    const fs::path levels = fs::path(TILTORA_GAME_DIR) / "Levels";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(levels))
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".lev" || entry.path().extension() == ".txt"))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 30u);
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, TILTORA_GAME_DIR).string();
        harness.LoadLevelFile(relative);
        harness.Frame();
        const Frame frame = harness.ReadBack();
        std::string name = fs::relative(file, levels).replace_extension().string();
        std::replace(name.begin(), name.end(), '/', '_');
        SavePng(harness, std::string(Mode()) + "/" + name, frame);

        // The board fills the middle of the screen: most of its points differ from the
        // background, and the picture is no flat fill.
        ASSERT_NE(gBackground, nullptr) << relative;
        ASSERT_EQ(gBackground->Lock(), D3D_OK);
        int boardPixels = 0, samples = 0;
        for (float by = -4.0f; by <= 4.0f; by += 2.0f)
            for (float bx = -4.0f; bx <= 4.0f; bx += 2.0f) {
                const Vec3 screen = Project(bx, by, 0.0f);
                const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
                ++samples;
                if (Difference(At(frame, x, y), gBackground->GetPixel(x, y) & 0xFFFFFFu) > 12)
                    ++boardPixels;
            }
        gBackground->Unlock();
        EXPECT_GE(boardPixels * 4, samples * 3) << relative;
        EXPECT_EQ(gWallMeshes.count, gWalls.count + gMushrooms.count) << relative;
    }
}

// The end of a level: the end camera has moved and the frame's copies rise above the board.
TEST_P(GameRenderGlTest, TheFinishedLevelFrame) {
    harness.LoadLevelFile("Levels/04 First Roll.lev");
    gLevelOver = 1;
    gFinalTime = 5.0f;
    gLevelTime = 5.3f;
    harness.Hold();
    harness.Frame();
    const Frame frame = harness.ReadBack();
    SavePng(harness, std::string("fixture/finished_") + Mode(), frame);
    EXPECT_GT(gCameraEye.x, 1.0f) << "the end camera moves towards (6, 2.5, 18)";
}

} // namespace
