// What the HUD shows, against values worked out by hand: the time with tenths while
// playing and in full once the level is over, and the countdown's "Get Ready..." and
// "GO!" with their scale and fading alpha.
#include "gamescreen/gamerender.h"
#include "world/gameflow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameHudTest : public ::testing::Test {
protected:
    void TearDown() override {
        gLevelOver = 0;
        gCountdown = 0.0f;
        gLevelTime = 0.0f;
        gFinalTime = 0.0f;
    }
};

TEST_F(GameHudTest, TimeText) {
    struct Case {
        float levelTime, finalTime;
        int over;
        const char* text;
    } cases[] = {
        {12.345f, 0.0f, 0, "12.3"},      // tenths while playing
        {13.1f, 12.345f, 1, "12.345"},   // the final time once over
        {65.25f, 0.0f, 0, "1:05.2"},     // minutes from 60 s
        {0.0f, 0.0f, 0, "0.0"},          // the first frame of play
        {601.0f, 600.0f, 1, "10:00.000"} // timed out
    };
    for (const Case& c : cases) {
        gLevelTime = c.levelTime;
        gFinalTime = c.finalTime;
        gLevelOver = c.over;
        char text[32];
        Hud_TimeText(text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.levelTime;
    }
}

// During the countdown c = 1 - countdown / 1.5: scale 1 + 0.5 c, alpha (1 - c) x 1.5 held
// to 0..1, not snapped to pixels. In the first second of play "GO!" at scale 1, alpha
// (1 - level time) x 1.5. Alphas are the truncated x 255.
TEST_F(GameHudTest, CountdownAndGo) {
    struct Case {
        float countdown, levelTime;
        const char* text; // nullptr: nothing shows
        float scale;
        D3DCOLOR colour;
        int pixelSnap;
    } cases[] = {
        {1.5f, 0.0f, "Get Ready...", 1.0f, 0xFFFFFFFF, 0},   // alpha 1.5, held to 1
        {0.75f, 0.0f, "Get Ready...", 1.25f, 0xBFFFFFFF, 0}, // 0.75 x 255 = 191.25
        {0.3f, 0.0f, "Get Ready...", 1.4f, 0x4CFFFFFF, 0},   // 0.3 x 255 = 76.5
        {0.0f, 0.0f, "GO!", 1.0f, 0xFFFFFFFF, 1},
        {0.0f, 0.5f, "GO!", 1.0f, 0xBFFFFFFF, 1},
        {0.0f, 0.9f, "GO!", 1.0f, 0x26FFFFFF, 1}, // 0.15 x 255 = 38.25
        {0.0f, 1.0f, nullptr, 1.0f, 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        gCountdown = c.countdown;
        gLevelTime = c.levelTime;
        const SHudBanner banner = Hud_Banner();
        const std::string label = std::to_string(c.countdown) + " / " + std::to_string(c.levelTime);
        if (!c.text) {
            EXPECT_EQ(banner.text, nullptr) << label;
            continue;
        }
        ASSERT_NE(banner.text, nullptr) << label;
        EXPECT_STREQ(banner.text, c.text) << label;
        EXPECT_FLOAT_EQ(banner.scale, c.scale) << label;
        EXPECT_EQ(banner.colour, c.colour) << label;
        EXPECT_EQ(banner.pixelSnap, c.pixelSnap) << label;
    }
}

} // namespace
