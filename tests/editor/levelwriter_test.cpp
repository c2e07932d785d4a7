// The level text writer against texts written out by hand from the level format, and the
// round trip of every shipped level through the loader.
#include "editortestutil.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kHeader[] = "######################\n"
                       "# Editor output file #\n"
                       "######################\n";

// The levels in these tests mostly name no files, and the loader then fills in its defaults. These
// are the lines the writer makes of them.
const char kDefaultMaterials[] = "\n##### MATERIALS #####\n"
                                 "material tex1.jpg\n"
                                 "materialball ballSprite.tga\n"
                                 "background TiltoraBack1.jpg\n"
                                 "\n";

// Builds the whole text in the order in which the writer puts its sections. The materials come
// with their own heading, while balls and walls are bare object lines. The wall height is fixed at
// 0.6 because no level here sets another.
std::string Expected(const std::string& materials, const std::string& balls,
                     const std::string& walls, const std::string& rest = "") {
    return std::string(kHeader) + materials + "\n##### OTHER #####\nwallheight 0.600000\n" +
           "\n##### BALLS #####\n" + balls + "\n##### WALLS #####\n" + walls + rest;
}

// The sections after the walls, without objects. Their headings are written even then, so a text
// that lacks one does not match.
std::string EmptyRest() {
    return "\n##### FINISHES #####\n\n##### HOLES #####\n\n##### MUSHROOMS #####\n"
           "\n##### MAGNETS #####\n\n##### WINDS #####\n";
}

// The level and the undo stack are globals, so they are cleared on both sides of each test. No
// windows are needed: the writer works on the level lists alone.
class LevelWriterTest : public ::testing::Test {
protected:
    void SetUp() override { editortest::ResetEditor(); }
    void TearDown() override { editortest::ResetEditor(); }
};

TEST_F(LevelWriterTest, GoldenTexts) {
    // The levels are short on purpose and the expected texts full. A ball given by three numbers
    // comes back with density 1 and magnetism 0 spelled out, and a mushroom with its strength of
    // 1. The hole's fourth number, 7, does not come back: the writer puts 2.500000 there. A wind's
    // angle stays in radians, so 1.5707964 is cut to the six decimals 1.570796, while arcs are
    // written in degrees.
    struct Row {
        const char* name;
        const char* level;
        std::string expected;
    } rows[] = {
        {"an empty level writes every section and no object", "",
         Expected(kDefaultMaterials, "", "", EmptyRest())},
        {"a ball with its density and magnetism", "ball 1 -2 0.28\nball 0 0 0.5 2 1\n",
         Expected(kDefaultMaterials,
                  "ball 1.000000 -2.000000 0.280000 1.000000 0.000000\n"
                  "ball 0.000000 0.000000 0.500000 2.000000 1.000000\n",
                  "", EmptyRest())},
        {"arc angles in degrees: start 90, span 180",
         "arc 0 0 2 90 180\narcex 1 1 1 -45 30 0.5\nline 0 0 1 1\nlineex 0 0 2 0 0.3\n"
         "circle 1 2 0.5\n",
         Expected(kDefaultMaterials, "",
                  "arc 0.000000 0.000000 2.000000 90.000000 180.000000\n"
                  "arcex 1.000000 1.000000 1.000000 -45.000000 30.000000 0.500000\n"
                  "line 0.000000 0.000000 1.000000 1.000000\n"
                  "lineex 0.000000 0.000000 2.000000 0.000000 0.300000\n"
                  "circle 1.000000 2.000000 0.500000\n",
                  EmptyRest())},
        {"finish balls as an integer, holes with the bowl factor, signed magnets, wind "
         "angles in radians",
         "finish 1 1 0.8 3\nhole -1 -1 0.4 7\nmushroom 2 2 0.3\nmagnet 0 3 -2\n"
         "wind 0 0 1.5707964 3\n",
         Expected(kDefaultMaterials, "", "",
                  "\n##### FINISHES #####\nfinish 1.000000 1.000000 0.800000 3\n"
                  "\n##### HOLES #####\nhole -1.000000 -1.000000 0.400000 2.500000\n"
                  "\n##### MUSHROOMS #####\nmushroom 2.000000 2.000000 0.300000 1.000000\n"
                  "\n##### MAGNETS #####\nmagnet 0.000000 3.000000 -2.000000\n"
                  "\n##### WINDS #####\nwind 0.000000 0.000000 1.570796 3.000000\n")},
    };
    for (const Row& row : rows) {
        // Loading clears the level first, so no row sees the objects of the one before.
        editortest::LoadLevel(row.level);
        std::string problems;
        EXPECT_EQ(Editor_LevelText("editor.lev", &problems), row.expected) << row.name;
        EXPECT_EQ(problems, "") << row.name;
    }
}

TEST_F(LevelWriterTest, ALevelWithoutFilesWritesTheEmptyMaterialsSection) {
    editortest::LoadLevel("");
    // Cleared after the load, because the loader has filled in the default names by then. With the
    // names empty, the writer leaves their lines out but keeps the heading.
    std::memset(&gLevelFiles, 0, sizeof(gLevelFiles));
    EXPECT_EQ(Editor_LevelText("editor.lev", nullptr),
              Expected("\n##### MATERIALS #####\n\n", "", "", EmptyRest()));
}

// A reach or strength of 0 means the default (1) to the loader: one too small for "%f"
// would come back as 1, and the writer says so instead of saving a different level quietly.
TEST_F(LevelWriterTest, AValueWrittenAsADefaultZeroIsReported) {
    // With six decimals, 0.0000001 becomes 0.000000, which would load as 1, ten million times the
    // reach. The wind with reach 0.5 survives the writing and serves as the counterexample: it
    // must not be reported.
    editortest::LoadLevel("wind 1 1 0 0.0000001\nmagnet 2 2 -0.0000002\nwind 3 3 0 0.5\n");
    std::string problems;
    Editor_LevelText("editor.lev", &problems);
    EXPECT_NE(problems.find("a wind's reach 1e-07 is written as 0"), std::string::npos) << problems;
    EXPECT_NE(problems.find("a magnet's strength -2e-07 is written as 0"), std::string::npos)
        << problems;
    EXPECT_EQ(problems.find("reach 0.5"), std::string::npos) << problems;
}

TEST_F(LevelWriterTest, ADeletedBorderWallKeepsEveryUserWall) {
    editortest::LoadLevel("line 1 1 2 2\nline 3 3 4 4\n");
    // Four border walls and the two lines.
    ASSERT_EQ(gWalls.count, 6u);
    // The later wall is deleted first, so gWalls[0] still means the same wall in the next call.
    Editor_DeleteObject(gWalls[1]);
    Editor_DeleteObject(gWalls[0]);
    std::string text = Editor_LevelText("editor.lev", nullptr);
    // Two borders and two user walls are left. A writer that simply skipped the first four walls
    // would now lose both lines, so borders must be known by a mark of their own, not by their
    // position.
    EXPECT_NE(text.find("line 1.000000 1.000000 2.000000 2.000000\n"
                        "line 3.000000 3.000000 4.000000 4.000000\n"),
              std::string::npos);
    // Copies keep the mark: after an undo the border walls still stay out of the text.
    Undo_Reset();
    Editor_Undo();
    EXPECT_EQ(Editor_LevelText("editor.lev", nullptr), text);
}

TEST_F(LevelWriterTest, AnglesReadBackToTheSameRadians) {
    // 15 degrees as the angle grid makes it, and an angle with no short decimal.
    editortest::LoadLevel("");
    // The arc is added directly, since its angles are to start as exact radians and not as numbers
    // the loader has converted from degrees.
    gWalls.Add(new CArc(Vec3{0, 0, 0}, 1.0f, 0.2617994f, 1.2345678f));
    std::string text = Editor_LevelText("editor.lev", nullptr);
    // Parsing replaces the level. The text is a separate string, so it outlives the objects it was
    // made from.
    Level_Parse(text.c_str(), "");
    // The four border walls are made again by the loader and the arc follows at index 4. A border
    // written into the text would raise the count.
    ASSERT_EQ(gWalls.count, 5u);
    CArc* arc = static_cast<CArc*>(gWalls[4]);
    EXPECT_EQ(arc->startAngle, 0.2617994f);
    // Neighbouring floats near 1.23 lie about 1.2e-7 apart, so the tolerance allows the way
    // through degrees to miss by one step. The start angle above has to match exactly.
    EXPECT_NEAR(arc->span, 1.2345678f, 2e-7f);
    EXPECT_NE(text.find("arc 0.000000 0.000000 1.000000 15.000000 "), std::string::npos) << text;
}

// Texture names are looked up from the level's folder upwards: the writer names files
// the loader finds again from where the level is written.
TEST_F(LevelWriterTest, TextureNamesReloadTheSameFiles) {
    testsupport::ScratchDir dir("writer_names", testsupport::ScratchDir::kFixedName);
    fs::create_directories(dir.path() + "/Levels/Pack");
    // One byte is enough, as the search for a name needs a file to exist and not an image in it.
    // One file lies beside the level and the other a folder higher, so both steps of the search
    // are used.
    testsupport::WriteFileBytes(dir.File("Levels/wood.jpg"), {1});
    testsupport::WriteFileBytes(dir.File("Levels/Pack/sky.jpg"), {1});
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the level is loaded.
    std::ofstream(dir.File("Levels/Pack/a.lev"))
        << "material wood.jpg\nbackground sky.jpg\nball 0 0 0.3\n";
    Level_Load("scratch_writer_names\\Levels\\Pack\\a.lev");
    ASSERT_STREQ(gLevelFiles.boardTexture, "scratch_writer_names\\Levels\\wood.jpg");
    // Copied, because the second load overwrites gLevelFiles and the comparison would otherwise be
    // of the new name with itself.
    char background[LEVEL_PATH_LENGTH];
    std::snprintf(background, sizeof(background), "%s", gLevelFiles.background);

    SLevelSaveResult saved = Editor_SaveLevel("scratch_writer_names\\Levels\\Pack\\b.lev");
    EXPECT_EQ(saved.written, 1);
    EXPECT_EQ(saved.problems, "");
    Level_Load("scratch_writer_names\\Levels\\Pack\\b.lev");
    EXPECT_STREQ(gLevelFiles.boardTexture, "scratch_writer_names\\Levels\\wood.jpg");
    EXPECT_STREQ(gLevelFiles.background, background);
    EXPECT_EQ(gBalls.count, 1u);

    // From a folder where the background cannot be found the writer says so.
    std::string problems;
    // This path lies above the Levels folder. A search that goes upwards from there passes neither
    // texture, so both names have to be reported.
    Editor_LevelText("scratch_writer_names\\elsewhere.lev", &problems);
    EXPECT_NE(problems.find("background"), std::string::npos) << problems;
    EXPECT_NE(problems.find("material"), std::string::npos) << problems;
}

TEST_F(LevelWriterTest, AMissingFolderIsCreatedAndAFailedSaveIsReported) {
    testsupport::ScratchDir dir("writer_folder", testsupport::ScratchDir::kFixedName);
    editortest::LoadLevel("ball 1 1 0.3\n");
    SLevelSaveResult saved =
        Editor_SaveLevel("scratch_writer_folder/Levels/Edited Levels/editor.lev");
    EXPECT_EQ(saved.written, 1);
    // Two levels of folders were missing, so the save has to create the whole chain.
    EXPECT_TRUE(fs::exists(dir.File("Levels/Edited Levels/editor.lev")));

    // A file where the folder should be: nothing can be written, and the result says so.
    testsupport::WriteFileBytes(dir.File("blocked"), {1});
    // A folder cannot be created where a file has the name. The save must return with written at 0
    // and a text for the user, since the caller shows that text.
    saved = Editor_SaveLevel("scratch_writer_folder/blocked/editor.lev");
    EXPECT_EQ(saved.written, 0);
    EXPECT_NE(saved.problems.find("could not be written"), std::string::npos);
}

// Texts equal but for arc angles, which may differ by 0.0001 degree.
bool SameLevelText(const std::string& a, const std::string& b, std::string* why) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    int number = 0;
    while (true) {
        // Both streams are read before the results are compared, so a text that ends early is
        // found whichever of the two it is.
        bool more = static_cast<bool>(std::getline(sa, la));
        bool moreB = static_cast<bool>(std::getline(sb, lb));
        ++number;
        if (more != moreB) {
            *why = "line counts differ";
            return false;
        }
        if (!more)
            return true;
        if (la == lb)
            continue;
        // An arcex line has the most numbers, six. The keyword buffers hold 16 characters for the
        // 15 that the format admits plus the terminator.
        float na[6] = {}, nb[6] = {};
        char ka[16] = {}, kb[16] = {};
        int ca = std::sscanf(la.c_str(), "%15s %f %f %f %f %f %f", ka, &na[0], &na[1], &na[2],
                             &na[3], &na[4], &na[5]);
        int cb = std::sscanf(lb.c_str(), "%15s %f %f %f %f %f %f", kb, &nb[0], &nb[1], &nb[2],
                             &nb[3], &nb[4], &nb[5]);
        bool arc = std::strcmp(ka, "arc") == 0 || std::strcmp(ka, "arcex") == 0;
        // Lines that differ get a second chance when both are arcs of the same kind with equally
        // many numbers. For other objects a different text is already a failure.
        bool close = arc && ca == cb && std::strcmp(ka, kb) == 0;
        // sscanf counts the keyword too, so an arc line returns 6 for its five numbers and the
        // loop runs from 0 to 4.
        for (int i = 0; close && i < ca - 1; ++i) {
            // Numbers 3 and 4 are the start and the span in degrees; before them come centre and
            // radius, and after them the width of an arcex. So 15.000000 and 15.000050 pass as
            // angles, while radii of 1.000000 and 1.000001 do not.
            bool angle = i == 3 || i == 4;
            close = angle ? std::fabs(na[i] - nb[i]) <= 0.0001f : na[i] == nb[i];
        }
        if (!close) {
            *why = "line " + std::to_string(number) + ": \"" + la + "\" / \"" + lb + "\"";
            return false;
        }
    }
}

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped files may be formatted differently from the writer's output, so they are not
// compared with it. Instead the writer's own text is loaded and written again: a value that
// changes on the way would make the second text differ from the first.
TEST_F(LevelWriterTest, EveryShippedLevelWritesTheSameTextTwice) {
    const char* kPath = "Levels\\Edited Levels\\editor.lev";
    int levels = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TILTORA_SOURCE_DIR "/data/levels")) {
        if (entry.path().extension() != ".lev")
            continue;
        ++levels;
        std::string original = ReadText(entry.path());
        Level_Parse(original.c_str(), "");
        // The sum over the seven object lists, border walls included. Writing and loading must
        // keep it, which catches an object that the writer drops or the loader cannot read back.
        const uint32_t objects = gWalls.count + gBalls.count + gFinishes.count + gHoles.count +
                                 gMushrooms.count + gMagnets.count + gWinds.count;
        std::string problems;
        std::string first = Editor_LevelText(kPath, &problems);
        EXPECT_EQ(problems, "") << entry.path();
        // The parse has to replace the objects of the original; if it added to them, the sum below
        // would double.
        Level_Parse(first.c_str(), "");
        EXPECT_EQ(gWalls.count + gBalls.count + gFinishes.count + gHoles.count + gMushrooms.count +
                      gMagnets.count + gWinds.count,
                  objects)
            << entry.path();
        std::string second = Editor_LevelText(kPath, nullptr);
        std::string why;
        EXPECT_TRUE(SameLevelText(first, second, &why)) << entry.path() << ": " << why;
    }
    // Guards against a pass without work: with no level files found, the loop would check nothing
    // and the test would still succeed.
    EXPECT_GT(levels, 30);
}

} // namespace
