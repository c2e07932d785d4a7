// The game screen's application-wide resources: one load makes every one of them, counting
// the loading steps the loading screen counts, and one release gives every one back.
#include "gamescreen/gamescreen.h"

#include "graphics/image.h"
#include "tests/gamescreen/scenetestdevice.h"

namespace {

int gSteps = 0;
void CountStep() {
    ++gSteps;
}

class GameScreenTest : public scenetest::SceneTest {
protected:
    // Every resource of the load, by name, with whether it is there.
    static std::vector<std::pair<std::string, bool>> Resources() {
        std::vector<std::pair<std::string, bool>> resources = {
            {"gQuadVB", gQuadVB != nullptr},
            {"gFrameVB", gFrameVB != nullptr},
            {"gFrameIB", gFrameIB != nullptr},
            {"Tmap/line.tga", gLineTexture != nullptr},
            {"Tmap/ballShadow.tga", gBallShadowTexture != nullptr},
            {"Tmap/magnet1.tga", gMagnetTextures[0] != nullptr},
            {"Tmap/magnet2.tga", gMagnetTextures[1] != nullptr},
            {"Tmap/hole.tga", gHoleTexture != nullptr},
            {"Tmap/spring.tga", gSpringTexture != nullptr},
            {"Tmap/helper.tga", gHelperTexture != nullptr},
            {"Tmap/finish.tga", gFinishTexture != nullptr},
            {"gScreenCapture", gScreenCapture != nullptr},
        };
        for (int i = 1; i <= 9; ++i)
            resources.push_back(
                {"Tmap/num" + std::to_string(i) + ".tga", gNumberTextures[i] != nullptr});
        return resources;
    }
};

TEST_F(GameScreenTest, LoadMakesEveryResourceAndReleaseGivesEveryOneBack) {
    OpenDevice(8); // loads the game screen as the loading screen does
    for (const auto& [name, there] : Resources())
        EXPECT_TRUE(there) << name << " not loaded";
    EXPECT_EQ(gNumberTextures[0], nullptr); // slot 0 holds no number

    GameScreen_Release();
    for (const auto& [name, there] : Resources())
        EXPECT_FALSE(there) << name << " not released";
    GameScreen_Release(); // twice: nothing left to give back

    // Steps: the line texture, the six textures of the table, the nine numbers and the
    // screen capture; the finish picture counts none.
    gSteps = 0;
    GameScreen_Load(CountStep);
    EXPECT_EQ(gSteps, 17);
    for (const auto& [name, there] : Resources())
        EXPECT_TRUE(there) << name << " not loaded again";
    EXPECT_EQ(gScreenCapture->width, 800u);
    EXPECT_EQ(gScreenCapture->height, 600u);
}

} // namespace
