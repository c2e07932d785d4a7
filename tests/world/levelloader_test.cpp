/*
 * Feeds level texts to the loader and checks what it leaves in the global object arrays and
 * texture names. The table test runs one short text per row through LoadLevel, compares the number
 * of objects of each kind, then runs the row's own check on their fields. The later tests cover
 * the border walls, the built-in level used when a file is missing, and the upward folder search
 * for level textures. The loader's results live in globals, so the fixture resets them before each
 * test and clears the level after it.
 */
#include "worldtestutil.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using worldtest::LoadLevel;

// SetUp runs once per test, not once per table row. The rows of KeywordTable therefore follow one
// another in the same process state and rely on each load to replace the objects and names of the
// row before.
class LevelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override { Level_Clear(); }
};

// The rows fill this by position, so the field order here, in Counts() and in the table's braces
// must stay the same. Springs are the objects held in gMushrooms.
struct SCounts {
    uint32_t walls, balls, finishes, holes, springs, magnets, winds;
};

SCounts Counts() {
    return SCounts{gWalls.count,     gBalls.count,   gFinishes.count, gHoles.count,
                   gMushrooms.count, gMagnets.count, gWinds.count};
}

struct SLoaderCase {
    const char* name;
    std::string text;
    SCounts counts; // walls include the four border walls
    // Runs after the load, and only when the wall and ball counts matched.
    std::function<void()> check;
};

// Pi / 180 as a float. The arc checks multiply by it in float, so that exact comparison with the
// loader's angles holds.
const float kDeg = 0.017453292f;

TEST_F(LevelLoaderTest, KeywordTable) {
    const SLoaderCase cases[] = {
        {"ball in capitals, defaults",
         "BALL 1 2 0.3\n",
         {4, 1, 0, 0, 0, 0, 0},
         [] {
             // The third number is the radius, and it also becomes the starting height, which is
             // why start.z is 0.3 although the line gives no z.
             const CBall* b = gBalls[0];
             EXPECT_EQ(b->start.x, 1.0f);
             EXPECT_EQ(b->start.y, 2.0f);
             EXPECT_EQ(b->start.z, 0.3f); // rests on the board
             EXPECT_EQ(b->density, 1.0f);
             EXPECT_EQ(b->magnetism, 0.0f);
             // Mass is radius * density * 3 + 1.5, here 2.4. The formula is spelled out in float
             // arithmetic because EXPECT_EQ allows no rounding difference from the constructor.
             EXPECT_EQ(b->mass, 0.3f * 1.0f * 3.0f + 1.5f);
         }},
        {"ball with density",
         "ball 1 2 0.3 2\n",
         {4, 1, 0, 0, 0, 0, 0},
         [] {
             EXPECT_EQ(gBalls[0]->density, 2.0f);
             // 0.3 * 2 * 3 + 1.5 = 3.3, compared with a tolerance because 3.3 has no exact float.
             EXPECT_FLOAT_EQ(gBalls[0]->mass, 3.3f);
             EXPECT_EQ(gBalls[0]->magnetism, 0.0f);
         }},
        {"ball with magnetism",
         "bAlL -1 -2 0.25 1 -1.5\n",
         {4, 1, 0, 0, 0, 0, 0},
         [] {
             EXPECT_EQ(gBalls[0]->magnetism, -1.5f);
             // 0.25 * 1 * 3 + 1.5 = 2.25. These values are exact in binary, so plain equality
             // works. The magnetism keeps its sign.
             EXPECT_EQ(gBalls[0]->mass, 2.25f);
         }},
        {"ball with missing numbers",
         "ball 1\n",
         {4, 1, 0, 0, 0, 0, 0},
         [] {
             // Numbers absent from the line read as 0, and the line still makes a ball, even one
             // of radius 0.
             EXPECT_EQ(gBalls[0]->pos.x, 1.0f);
             EXPECT_EQ(gBalls[0]->pos.y, 0.0f);
             EXPECT_EQ(gBalls[0]->radius, 0.0f);
         }},
        {"thin wall",
         "line 1 2 3 4\n",
         {5, 0, 0, 0, 0, 0, 0},
         [] {
             // Indices 0 to 3 are the border walls, so the first wall from the text is at 4. The
             // cast is unchecked; the type is asserted before any field of the derived class is
             // read.
             auto* w = static_cast<CLine*>(gWalls[4]);
             ASSERT_EQ(w->GetType(), OBJ_LINE);
             EXPECT_EQ(w->pos1.x, 1.0f);
             EXPECT_EQ(w->pos2.y, 4.0f);
             EXPECT_EQ(w->pos2.z, 0.0f);
         }},
        {"thick wall",
         "LineEx 0 0 2 0 0.5\n",
         {5, 0, 0, 0, 0, 0, 0},
         [] {
             auto* w = static_cast<CLineEx*>(gWalls[4]);
             ASSERT_EQ(w->GetType(), OBJ_LINEEX);
             EXPECT_EQ(w->width, 0.5f);
             // The midpoint of (0,0) and (2,0) is (1,0). The normal is the wall's direction (1,0)
             // turned a quarter turn to the left, (0,1).
             EXPECT_EQ(w->mid.x, 1.0f);
             EXPECT_EQ(w->normal.y, 1.0f);
         }},
        {"arc in degrees",
         "arc 0 0 2 90 180\n",
         {5, 0, 0, 0, 0, 0, 0},
         [] {
             auto* w = static_cast<CArc*>(gWalls[4]);
             ASSERT_EQ(w->GetType(), OBJ_ARC);
             EXPECT_EQ(w->startAngle, 90.0f * kDeg);
             EXPECT_EQ(w->span, 180.0f * kDeg);
             // The fifth number is a span, not an end angle: 90 + 180 = 270 degrees, or 4.712389
             // radians.
             EXPECT_EQ(w->endAngle, 180.0f * kDeg + 90.0f * kDeg);
             EXPECT_FLOAT_EQ(w->endAngle, 4.712389f);
         }},
        {"thick arc",
         "arcex 1 1 2 0 90 0.3\n",
         {5, 0, 0, 0, 0, 0, 0},
         [] {
             auto* w = static_cast<CArcEx*>(gWalls[4]);
             ASSERT_EQ(w->GetType(), OBJ_ARCEX);
             EXPECT_EQ(w->GetWallKind(), OBJ_ARCEX);
             EXPECT_EQ(w->width, 0.3f);
             EXPECT_EQ(w->radius, 2.0f);
         }},
        {"pillar",
         "circle 1 2 0.5\n",
         {5, 0, 0, 0, 0, 0, 0},
         [] { EXPECT_EQ(static_cast<CCircle*>(gWalls[4])->radius, 0.5f); }},
        {"finish count truncated",
         "finish 0 0 1 2.9\n",
         {4, 0, 1, 0, 0, 0, 0},
         [] {
             // The count is cut towards zero, not rounded, so 2.9 asks for 2 balls. The next row
             // shows that a value too large for an int stops at the largest int.
             EXPECT_EQ(gFinishes[0]->ballsRequired, 2);
             EXPECT_EQ(gFinishes[0]->open, 1);
         }},
        {"finish count beyond int",
         "finish 0 0 1 1e20\n",
         {4, 0, 1, 0, 0, 0, 0},
         [] { EXPECT_EQ(gFinishes[0]->ballsRequired, 2147483647); }},
        {"hole ignores its fourth number",
         "hole 0 0 1 4\n",
         {4, 0, 0, 1, 0, 0, 0},
         [] {
             const CHole* h = gHoles[0];
             // A factor of 4 would be within the constructor's limits of 2 and 10, so 2.5 proves
             // that the number was not used. A sphere of radius 2.5 centred sqrt(2.5 * 2.5 - 1 *
             // 1) = sqrt(5.25) above the board cuts it in a circle of radius 1, the hole's rim.
             EXPECT_EQ(h->bowlFactor, 2.5f);
             EXPECT_EQ(h->bowlRadius, 2.5f);
             EXPECT_EQ(h->bowlCenter.z, std::sqrt(5.25f));
         }},
        {"spring of three numbers",
         "mushroom 0 0 0.5\n",
         {4, 0, 0, 0, 1, 0, 0},
         [] { EXPECT_EQ(gMushrooms[0]->strength, 1.0f); }},
        {"spring of strength 0",
         "mushroom 0 0 0.5 0\n",
         {4, 0, 0, 0, 1, 0, 0},
         [] { EXPECT_EQ(gMushrooms[0]->strength, 0.0f); }},
        {"magnet of strength 0",
         "magnet 1 1 0\n",
         {4, 0, 0, 0, 0, 1, 0},
         [] { EXPECT_EQ(gMagnets[0]->strength, 1.0f); }},
        {"repelling magnet",
         "magnet 1 1 -2\n",
         {4, 0, 0, 0, 0, 1, 0},
         [] { EXPECT_EQ(gMagnets[0]->strength, -2.0f); }},
        {"wind in radians, reach 0",
         "wind 0 0 1.5 0\n",
         {4, 0, 0, 0, 0, 0, 1},
         [] {
             // Unlike an arc's angles, the wind's angle is taken as radians without conversion. A
             // reach of 0 is replaced by 1.
             const CWind* w = gWinds[0];
             EXPECT_EQ(w->reach, 1.0f);
             EXPECT_FLOAT_EQ(w->dir.x, std::cos(1.5f));
             EXPECT_FLOAT_EQ(w->dir.y, std::sin(1.5f));
         }},
        {"wallheight is not a keyword",
         "wallheight 1.5\n",
         {4, 0, 0, 0, 0, 0, 0},
         [] { EXPECT_EQ(gWallHeight, 0.6f); }},
        {"textures",
         "Material\tfoo.tga\nmaterialBall b.tga\nBACKGROUND bg.jpg\n",
         {4, 0, 0, 0, 0, 0, 0},
         [] {
             // These lines also show that a tab separates words as well as a space does, and that
             // case does not matter.
             EXPECT_STREQ(gBoardTextureName, "foo.tga");
             EXPECT_STREQ(gBallTextureName, "b.tga");
             EXPECT_STREQ(gBackgroundName, "bg.jpg");
             // No line named this texture, so it keeps its default.
             EXPECT_STREQ(gBallMirrorTextureName, "ballMirror.tga");
         }},
        {"material without a name keeps the default",
         "material\n",
         {4, 0, 0, 0, 0, 0, 0},
         [] { EXPECT_STREQ(gBoardTextureName, "map1.tga"); }},
        {"unknown lines and comments",
         "sphere 1 2 3\n# ball 1 2 3\n\n   \nballs 1 1 1\n",
         {4, 0, 0, 0, 0, 0, 0},
         [] {}},
        {"no final newline loses the last line",
         "ball 1 2 0.3\nball 2 2 0.3",
         {4, 1, 0, 0, 0, 0, 0},
         [] { EXPECT_EQ(gBalls[0]->pos.x, 1.0f); }},
        {"a single unterminated line", "ball 1 2 0.3", {4, 0, 0, 0, 0, 0, 0}, [] {}},
        {"carriage returns", "ball 1 2 0.3\r\nline 0 0 1 1\r\n", {5, 1, 0, 0, 0, 0, 0}, [] {}},
        {"non-finite numbers drop the line",
         "ball nan 2 0.3\nball 1 inf 0.3\nline 1e39 0 1 1\nmagnet 0 0 -inf\nball 1 1 0.3\n",
         {4, 1, 0, 0, 0, 0, 0},
         [] { EXPECT_EQ(gBalls[0]->pos.y, 1.0f); }},
        {"over-long texture name is cut to its field",
         "material " + std::string(100, 'x') + "\n",
         {4, 0, 0, 0, 0, 0, 0},
         [] { EXPECT_EQ(std::string(gBoardTextureName), std::string(63, 'x')); }},
        {"over-long line is cut at 255 characters",
         "ball 1 2 0.3" + std::string(250, ' ') + "7\nball 3 3 0.3\n",
         {4, 2, 0, 0, 0, 0, 0},
         [] {
             // "ball 1 2 0.3" has 12 characters and 250 spaces follow, so the 7 is character 263.
             // The density then falls back to 1, and the dropped tail must not swallow the next
             // line, which still gives the second ball.
             EXPECT_EQ(gBalls[0]->density, 1.0f); // the 7 lay beyond the cut
             EXPECT_EQ(gBalls[1]->pos.x, 3.0f);
         }},
        {"objects keep the order of their lines",
         "ball 1 0 0.3\nline 0 0 1 1\nball 2 0 0.3\ncircle 0 0 1\nball 3 0 0.3\n",
         {6, 3, 0, 0, 0, 0, 0},
         [] {
             // Each kind has its own array, so an index counts only earlier lines of the same
             // kind: the third ball is at 2 although two wall lines stand between.
             EXPECT_EQ(gBalls[2]->pos.x, 3.0f);
             EXPECT_EQ(gWalls[4]->GetType(), OBJ_LINE);
             EXPECT_EQ(gWalls[5]->GetType(), OBJ_CIRCLE);
         }},
    };
    for (const SLoaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(c.text.c_str());
        SCounts got = Counts();
        EXPECT_EQ(got.walls, c.counts.walls);
        EXPECT_EQ(got.balls, c.counts.balls);
        EXPECT_EQ(got.finishes, c.counts.finishes);
        EXPECT_EQ(got.holes, c.counts.holes);
        EXPECT_EQ(got.springs, c.counts.springs);
        EXPECT_EQ(got.magnets, c.counts.magnets);
        EXPECT_EQ(got.winds, c.counts.winds);
        // The checks index gBalls and gWalls directly, so a row with too few of them reports its
        // counts and skips the check.
        if (got.walls == c.counts.walls && got.balls == c.counts.balls)
            c.check();
    }
}

TEST_F(LevelLoaderTest, EveryLevelStartsWithTheBorderWalls) {
    LoadLevel("ball 0 0 0.3\n");
    // Each row is pos1.x, pos1.y, pos2.x, pos2.y. Every wall starts where the one before ended,
    // and the last returns to (-5,-5), closing a square of side 10.
    const float corners[4][4] = {{-5, -5, -5, 5}, {-5, 5, 5, 5}, {5, 5, 5, -5}, {5, -5, -5, -5}};
    ASSERT_EQ(gWalls.count, 4u);
    for (int i = 0; i < 4; ++i) {
        auto* w = static_cast<CLine*>(gWalls[static_cast<uint32_t>(i)]);
        ASSERT_EQ(w->GetType(), OBJ_LINE);
        EXPECT_EQ(w->pos1.x, corners[i][0]);
        EXPECT_EQ(w->pos1.y, corners[i][1]);
        EXPECT_EQ(w->pos2.x, corners[i][2]);
        EXPECT_EQ(w->pos2.y, corners[i][3]);
    }
    // A new level replaces the old one completely.
    LoadLevel("circle 0 0 1\n");
    // The ball of the first level is gone, and the 5 walls are a new border of 4 plus the circle.
    EXPECT_EQ(gBalls.count, 0u);
    EXPECT_EQ(gWalls.count, 5u);
}

TEST_F(LevelLoaderTest, MissingFileGivesTheBuiltInLevel) {
    Level_Load("no such folder\\no such level.lev");
    ASSERT_EQ(gBalls.count, 2u);
    EXPECT_EQ(gBalls[0]->pos.x, -1.0f);
    EXPECT_EQ(gBalls[0]->pos.y, 4.7f);
    EXPECT_EQ(gBalls[0]->radius, 0.28f);
    EXPECT_EQ(gBalls[1]->pos.x, 1.0f);
    ASSERT_EQ(gFinishes.count, 1u);
    // The finish needs as many balls as the built-in level holds.
    EXPECT_EQ(gFinishes[0]->ballsRequired, 2);
    EXPECT_EQ(gFinishes[0]->radius, 1.0f);
    EXPECT_EQ(gFinishes[0]->center.x, 0.0f);
    EXPECT_EQ(gWalls.count, 4u);
    // This differs from the name a level text without a material line gets, which is map1.tga.
    EXPECT_STREQ(gBoardTextureName, "map1.jpg");
    EXPECT_EQ(gWallHeight, 0.6f);
    // Nothing is found from an empty folder: every file falls back.
    EXPECT_STREQ(gLevelFiles.ballTexture, "Levels\\ballSprite.tga");
    // The mirror texture has no fallback file of its own; it shares the ball's.
    EXPECT_STREQ(gLevelFiles.ballMirrorTexture, "Levels\\ballSprite.tga");
    EXPECT_STREQ(gLevelFiles.boardTexture, "Levels\\tex1.jpg");
    EXPECT_STREQ(gLevelFiles.background, "Levels\\TiltoraBack1.jpg");
}

TEST_F(LevelLoaderTest, LevelFileAndTexturesFoundUpwards) {
    testsupport::ScratchDir dir("levelloader_upwards");
    std::string root = dir.path();
    std::filesystem::create_directories(root + "/first/second/third");
    // The bytes are no real images, as only the resolved paths are checked. This file lies two
    // folders above the level.
    testsupport::WriteFileBytes(root + "/first/board.tga", {1, 2, 3});
    // The level text never names this file. It is found one folder up under its default name, so
    // defaults are searched for like named textures.
    testsupport::WriteFileBytes(root + "/first/second/ballMirror.tga", {1});
    // missing.tga exists in none of the folders made here, so the ball texture must fall back.
    std::string text = "material board.tga\nmaterialball missing.tga\nball 2 2 0.5\n";
    testsupport::WriteFileBytes(root + "/first/second/third/level.lev",
                                std::vector<uint8_t>(text.begin(), text.end()));

    // The folder passed to the search ends with a separator, and the paths it returns use
    // backslashes too.
    std::string folder = root + "\\first\\second\\third\\";
    Level_Load((folder + "level.lev").c_str());
    ASSERT_EQ(gBalls.count, 1u);
    EXPECT_EQ(gBalls[0]->radius, 0.5f);
    EXPECT_EQ(std::string(gLevelFiles.boardTexture), root + "\\first\\board.tga");
    EXPECT_EQ(std::string(gLevelFiles.ballMirrorTexture), root + "\\first\\second\\ballMirror.tga");
    EXPECT_STREQ(gLevelFiles.ballTexture, "Levels\\ballSprite.tga");

    char found[256];
    EXPECT_EQ(FindFileUpwards(found, sizeof(found), "board.tga", folder.c_str()), 1);
    EXPECT_EQ(FindFileUpwards(found, sizeof(found), "board.tga", ""), 0);
    // The bare name is never tried.
    EXPECT_EQ(FindFileUpwards(found, sizeof(found), "level.lev", "nowhere\\"), 0);
    // A result that does not fit is not found.
    EXPECT_EQ(FindFileUpwards(found, 8, "board.tga", folder.c_str()), 0);
}

} // namespace
