// The game screen on the recording device: the order of its passes with and without
// stencil bits, balls and springs drawn back to front, every ball of a crowded level
// drawn, the camera's field of view on wide and tall screens, the time warning's tick,
// and the level icon taken from the captured frame.
#include "tests/gamescreen/scenetestdevice.h"

#include "core/dxloader.h"
#include "graphics/image.h"
#include "graphics/matstack.h"
#include "graphics/vertices.h"
#include "inputaudio/sound.h"
#include "platform/dsound/dsound.h"
#include "world/levelobject.h"
#include "world/physics.h"
#include "world/simevents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using scenetest::Count;
using scenetest::Find;

const char* const kBusyLevel = "lineex -2 1 2 1 0.3\n"
                               "hole 3 3 0.5\n"
                               "magnet -3 3 1\n"
                               "finish 0 3 0.8 2\n"
                               "mushroom 2 -2 0.4\n"
                               "ball 0 -3 0.28\n";

class GameRenderTest : public scenetest::SceneTest {
protected:
    // Walks the markers in order, each searched from the one before; reports the first
    // that is missing or out of order.
    void ExpectInOrder(const std::vector<std::string>& calls,
                       const std::vector<std::pair<const char*, std::string>>& markers) {
        int at = 0;
        for (const auto& marker : markers) {
            const int found = Find(calls, marker.second, at);
            ASSERT_GE(found, 0) << marker.first << " (" << marker.second << ") after call " << at;
            at = found + 1;
        }
    }

    // The textures set for drawing, in order, keeping only the given ones.
    std::vector<std::string> TexturesSet(const std::vector<std::string>& calls,
                                         const std::vector<std::string>& kept) {
        std::vector<std::string> sequence;
        for (const std::string& call : calls)
            for (const std::string& line : kept)
                if (call == line)
                    sequence.push_back(line);
        return sequence;
    }
};

TEST_F(GameRenderTest, PassesInOrderWithStencil) {
    OpenDevice(8);
    Load(kBusyLevel);
    const std::vector<std::string> calls = RenderFrame();
    ExpectInOrder(calls, {
                             {"depth and stencil cleared", "Clear(0, 6,"},
                             {"the background copied", "CopyRects("},
                             {"the board marked: stencil ALWAYS", "SetRenderState(56, 8)"},
                             {"the board quad painted black", "DrawIndexedPrimitive(5, 0, 4,"},
                             {"the reflection culls the other way", "SetRenderState(22, 3)"},
                             {"reflected balls", SetTextureLine(gBallTexture)},
                             {"shadows clear the mark", "SetRenderState(55, 2)"},
                             {"the board grid", "DrawIndexedPrimitive(5, 0, 289,"},
                             {"the shadowed board: stencil 0", "SetRenderState(57, 0)"},
                             {"holes", SetTextureLine(gHoleTexture)},
                             {"magnets", SetTextureLine(gMagnetTextures[1])},
                             {"finish circles", SetTextureLine(gFinishTexture)},
                             {"walls", SetTextureLine(gBoardTexture)},
                             {"the spring, farther back", SetTextureLine(gSpringTexture)},
                             {"the ball in front of it", SetTextureLine(gBallTexture)},
                             {"finish numbers", SetTextureLine(gNumberTextures[2])},
                             {"the frame around the board", SetTextureLine(gHelperTexture)},
                             {"the HUD panels", SetTextureLine(hudTexture)},
                         });
    // The frame ends with the stencil off.
    const int lastOn = [&] {
        int last = -1;
        for (int i = 0; i < static_cast<int>(calls.size()); ++i)
            if (calls[i] == "SetRenderState(52, 1)")
                last = i;
        return last;
    }();
    EXPECT_GE(Find(calls, "SetRenderState(52, 0)", lastOn), 0);
}

TEST_F(GameRenderTest, PassesInOrderWithoutStencil) {
    OpenDevice(0);
    Load(kBusyLevel);
    const std::vector<std::string> calls = RenderFrame();
    EXPECT_EQ(Count(calls, "SetRenderState(52, 1)"), 0) << "the stencil is never used";
    EXPECT_EQ(Count(calls, "SetRenderState(22, 3)"), 0) << "no reflection";
    ExpectInOrder(calls, {
                             {"depth cleared", "Clear(0, 2,"},
                             {"the background copied", "CopyRects("},
                             {"the board grid", "DrawIndexedPrimitive(5, 0, 289,"},
                             {"a ball's shadow over the board", "DrawIndexedPrimitive(6, 0, 21,"},
                             {"holes", SetTextureLine(gHoleTexture)},
                             {"finish circles", SetTextureLine(gFinishTexture)},
                             {"walls", SetTextureLine(gBoardTexture)},
                             {"balls", SetTextureLine(gBallTexture)},
                             {"finish numbers", SetTextureLine(gNumberTextures[2])},
                             {"the frame around the board", SetTextureLine(gHelperTexture)},
                             {"the HUD panels", SetTextureLine(hudTexture)},
                         });
}

// Balls and springs are billboards and see-through discs, drawn from the far side of the
// board (larger y) to the near side whatever their order in the level.
TEST_F(GameRenderTest, BallsAndSpringsDrawnBackToFront) {
    OpenDevice(0);
    Load("ball 0 -2 0.3\n"
         "ball 1 3 0.3\n"
         "mushroom -1 0.5 0.4\n");
    gBalls[1]->inFinish = 1; // its highlight follows it: it tells the two balls apart
    const std::string ball = SetTextureLine(gBallTexture);
    const std::string highlight = SetTextureLine(gFinishTexture);
    const std::string spring = SetTextureLine(gSpringTexture);
    const std::vector<std::string> drawn = TexturesSet(RenderFrame(), {ball, highlight, spring});
    EXPECT_EQ(drawn, (std::vector<std::string>{ball, highlight, spring, spring, ball}));
}

// The list of balls and springs takes its size from the level.
TEST_F(GameRenderTest, ACrowdedLevelDrawsEveryBall) {
    OpenDevice(0);
    std::string level;
    for (int i = 0; i < 200; ++i) {
        char line[64];
        std::snprintf(line, sizeof(line), "ball %d %d 0.1\n", i % 20 - 10, i / 20 - 5);
        level += line;
    }
    level += "mushroom 4 4 0.3\n";
    Load(level.c_str());
    const std::vector<std::string> calls = RenderFrame();
    // One billboard per ball, and one outline band per wall (the four border walls).
    EXPECT_EQ(Count(calls, "DrawPrimitiveUP("), 200 + static_cast<int>(gWalls.count));
    EXPECT_EQ(Count(calls, SetTextureLine(gSpringTexture)), 2);
}

// A ball's tint is its specular colour: f = magnetism / 3 held to -1..1, red trunc(f x 255)
// for f > 0, blue trunc(-f x 255) for f <= 0.
TEST_F(GameRenderTest, BallTintFollowsItsMagnetism) {
    OpenDevice(0);
    struct Case {
        float magnetism;
        D3DCOLOR specular;
    } cases[] = {
        {3.0f, 0xFFFF0000},  // full red
        {1.0f, 0xFF550000},  // a third: 85
        {6.0f, 0xFFFF0000},  // held to full
        {0.0f, 0xFF000000},  // no tint
        {-1.5f, 0xFF00007F}, // half blue: 127.5 truncated
        {-9.0f, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        char level[64];
        std::snprintf(level, sizeof(level), "ball 0 0 0.3 1 %f\n", c.magnetism);
        Load(level);
        recorder->ClearCalls();
        device->BeginScene();
        Ball_Draw(gBalls[0]);
        device->EndScene();
        const std::vector<SRecordedUserDraw>& draws = recorder->UserDraws();
        ASSERT_EQ(draws.size(), 1u) << c.magnetism;
        ASSERT_EQ(draws[0].stride, sizeof(ScreenVertex));
        const size_t corners = draws[0].vertices.size() / sizeof(ScreenVertex);
        ASSERT_GE(corners, 4u);
        for (size_t i = 0; i < corners; ++i) {
            ScreenVertex vertex;
            std::memcpy(&vertex, draws[0].vertices.data() + i * sizeof(ScreenVertex),
                        sizeof(vertex));
            EXPECT_EQ(vertex.specular, c.specular) << c.magnetism << " corner " << i;
            EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu) << c.magnetism;
        }
    }
}

// Without effects a ball's shadow is a yellow-tinted square 1.3 radii wide, without the
// specular that sprites may have been left with.
TEST_F(GameRenderTest, SquareBallShadowAtLowDetail) {
    OpenDevice(0);
    gOptions.detail = 0.0f;
    Load("ball 1 2 0.4\n");
    gSpriteSpecular = 0xFF404040;
    Game_DrawBallShadow(1.0f, 2.0f, 0.4f, 0.4f);
    EXPECT_EQ(gSpriteSpecular, 0xFF404040u) << "the sprites' specular is put back";
    gSpriteSpecular = 0xFF000000;

    std::vector<TableQuadVertex> quad(QUADVB_VERTICES);
    BYTE* data = nullptr;
    ASSERT_EQ(gQuadVB->buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(quad.data(), data, sizeof(TableQuadVertex) * QUADVB_VERTICES);
    gQuadVB->buffer->Unlock();
    for (int k = 0; k < QUADVB_VERTICES; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(quad[k].diffuse, 0xFFFFFF00u);
        EXPECT_EQ(quad[k].specular, 0xFF000000u);
        EXPECT_NEAR(std::fabs(quad[k].x - 1.0f), 0.52f, 1e-5f);
        EXPECT_NEAR(std::fabs(quad[k].y - 2.0f), 0.52f, 1e-5f);
    }
}

// 4:3 and wider screens keep the vertical field of 0.9 and see more to the sides; a
// taller screen widens the vertical field.
TEST_F(GameRenderTest, FieldOfViewFollowsTheScreenShape) {
    OpenDevice(8);
    struct Case {
        int width, height;
        float fovY;
    } cases[] = {{800, 600, 0.9f},
                 {1024, 768, 0.9f},
                 {1280, 720, 0.9f},
                 {1920, 1080, 0.9f},
                 {600, 800, (800.0f / 600.0f * 0.7f + 0.225f) * 1.2f}};
    for (const Case& c : cases) {
        gScreenWidth = c.width;
        gScreenHeight = c.height;
        Game_SetFrameCamera();
        MatStack_Pop();
        EXPECT_NEAR(gCameraFovY, c.fovY, 1e-6f) << c.width << " x " << c.height;
        const float aspect = static_cast<float>(c.height) / static_cast<float>(c.width);
        EXPECT_NEAR(gMatProj._11, aspect * gMatProj._22, 1e-5f) << "square pixels";
    }
    gScreenWidth = 800;
    gScreenHeight = 600;
}

// After 570 s the time blinks with a click each second, after 590 s each half second.
TEST_F(GameRenderTest, TimeWarningTicks) {
    OpenDevice(8);
    Load("");
    struct Case {
        float time;
        int over;
        int tick;
    } cases[] = {{100.0f, 0, 0},   {570.0f, 0, 0},    {570.5f, 0, 570},  {571.7f, 0, 571},
                 {590.0f, 0, 590}, {590.3f, 0, 1180}, {599.9f, 0, 1199}, {595.0f, 1, 0}};
    for (const Case& c : cases) {
        gLevelTime = c.time;
        gLevelOver = c.over;
        Game_DrawHud();
        EXPECT_EQ(gTimeTick, c.tick) << c.time;
    }
    gLevelOver = 0;
}

// The icon is taken from the captured back buffer: its first stored row is the bottom of
// the band, its last the top.
TEST_F(GameRenderTest, LevelIconFromTheCapturedFrame) {
    OpenDevice(8);
    const D3DRECT top = {0, 0, 800, 300};
    const D3DRECT bottom = {0, 300, 800, 600};
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    device->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    SaveLevelThumbnail("levelIcon.tga");
    const std::vector<uint8_t> file = testsupport::ReadFileBytes("levelIcon.tga");
    ASSERT_EQ(file.size(), 18u + 128u * 64u * 3u);
    const uint8_t bottomPixel[3] = {0x66, 0x55, 0x44};
    const uint8_t topPixel[3] = {0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(&file[18], bottomPixel, 3), 0);
    EXPECT_EQ(std::memcmp(&file[file.size() - 3], topPixel, 3), 0);

    // A capture smaller than the band the icon reads gives no icon.
    gScreenWidth = 640;
    gScreenHeight = 480;
    ScreenCapture_Create();
    SaveLevelThumbnail("smallIcon.tga");
    EXPECT_FALSE(std::filesystem::exists("smallIcon.tga"));
    gScreenWidth = 800;
    gScreenHeight = 600;
}

// Drawing reads the simulation and never writes it: the balls, the tilt and the clocks
// are the same after a frame as before.
TEST_F(GameRenderTest, RenderingLeavesTheSimulationAlone) {
    OpenDevice(8);
    Load(kBusyLevel);
    gBalls[0]->inFinish = 1;
    const uint64_t before = World_StateHash();
    const int ticks = gTickCount;
    const float time = gLevelTime;
    RenderFrame();
    gLevelOver = 1;
    gFinalTime = 4.0f;
    RenderFrame();
    gLevelOver = 0;
    EXPECT_EQ(World_StateHash(), before);
    EXPECT_EQ(gTickCount, ticks);
    EXPECT_EQ(gLevelTime, time);
    EXPECT_EQ(gBalls[0]->inFinish, 1);
}

// A kick parts the spring's discs and flashes them: brightest about 0.035 s after the
// hit, dark again a quarter of a second later; a spring never hit stays black.
TEST_F(GameRenderTest, SpringFlashAfterAKick) {
    OpenDevice(8);
    Load("mushroom 0 0 0.5\n");
    struct Case {
        float hit, now;
        int brightAtLeast, brightAtMost;
    } cases[] = {{10.0f, 10.035f, 250, 255}, {10.0f, 10.25f, 0, 20}, {-1.0f, 5.0f, 0, 0}};
    for (const Case& c : cases) {
        gMushrooms[0]->lastHitTime = c.hit;
        gLevelTime = c.now;
        Mushroom_DrawTop(gMushrooms[0]);
        BYTE* data = nullptr;
        ASSERT_EQ(gQuadVB->GetBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        D3DCOLOR diffuse;
        std::memcpy(&diffuse, data + 16, sizeof(diffuse)); // the first vertex's colour
        gQuadVB->GetBuffer()->Unlock();
        const int brightness = static_cast<int>(diffuse & 0xFFu);
        EXPECT_GE(brightness, c.brightAtLeast) << c.now;
        EXPECT_LE(brightness, c.brightAtMost) << c.now;
        EXPECT_EQ(diffuse >> 24, 0xFFu);
    }
}

// Opening the game screen loads the three impact groups in their order (a stronger hit
// plays a later sample) and registers the impact hook; closing it empties them.
TEST_F(GameRenderTest, TheScreenOpensWithItsImpactGroups) {
    OpenDevice(8);
    DSoundMixer_SetManualOutput(true);
    gDirectSoundCreate8 = DirectSoundCreate8; // as the DirectX loader resolves it
    ASSERT_EQ(Sound_Init(reinterpret_cast<HWND>(static_cast<uintptr_t>(1))), 1);
    Sound_SetImpactHook(ImpactSounds_Play); // as the program registers it
    Game_LoadResources();
    Game_LoadResources(); // opened twice, loaded once
    const std::vector<std::string> walls = {"Sound/Wall1.wav", "Sound/Wall2.wav",
                                            "Sound/Wall3.wav"};
    const std::vector<std::string> balls = {"Sound/Low1.wav", "Sound/Low2.wav", "Sound/Hi1.wav",
                                            "Sound/Hi2.wav",  "Sound/Hi3.wav",  "Sound/Hi4.wav"};
    const std::vector<std::string> springs = {"Sound/Spring1.wav", "Sound/Spring2.wav",
                                              "Sound/Spring3.wav"};
    auto names = [](const CPtrArray<CSound>& group) {
        std::vector<std::string> list;
        for (CSound* sound : group)
            list.push_back(sound->name);
        return list;
    };
    EXPECT_EQ(names(gWallSounds), walls);
    EXPECT_EQ(names(gBallSounds), balls);
    EXPECT_EQ(names(gSpringSounds), springs);
    Sound_PlaySpring(1.0f);
    EXPECT_FLOAT_EQ(gSpringSounds[2]->volume, 1.0f);
    Sound_PlaySpring(-1.0f);
    EXPECT_FLOAT_EQ(gSpringSounds[0]->volume, 0.2f);

    Game_FreeResources();
    EXPECT_EQ(gWallSounds.count + gBallSounds.count + gSpringSounds.count, 0u);
    Sound_PlayWallHit(1.0f); // the registered hook finds no sample and plays nothing
    Sound_SetImpactHook(nullptr);
    EXPECT_EQ(Game_IsPaused(), 1);
    Game_Resume();
    EXPECT_EQ(Game_IsPaused(), 0);
    Sound_Close();
    DSoundMixer_SetManualOutput(false);
}

// The pause image keeps the last frame while the window has no focus.
TEST_F(GameRenderTest, PauseImageKeepsTheLastFrame) {
    OpenDevice(8);
    PauseImage_Create();
    ASSERT_NE(gPauseImage, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    PauseImage_Capture();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(gPauseImage->Lock(), D3D_OK);
    EXPECT_EQ(gPauseImage->GetPixel(400, 300) & 0xFFFFFFu, 0x336699u);
    gPauseImage->Unlock();
    PauseImage_Delete();
    EXPECT_EQ(gPauseImage, nullptr);
}

} // namespace
