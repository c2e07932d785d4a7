// The shipped levels and their solutions.
//
// Every level text under data/levels/ (found by walking the folder, so a new level is
// tested the moment it is added) must carry its own levelUID, read without a line the
// loader would ignore by accident, and ship a solution: a recorded run in
// data/solutions/ at the level's own path with the extension ".trpl". Playing the
// solution back must reproduce every key frame it recorded and fill every finish circle
// for the hold time before its stream ends; that proves the level can be won and that
// the physics has not drifted since it was recorded. Together the levels must use every
// object kind and every feature of the level text.
#include "worldtestutil.h"

#include "world/headlessrun.h"
#include "world/replayfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SShippedLevel {
    std::string relative; // below data/levels, with forward slashes
    std::string levelPath;
    std::string solutionPath;
};

// Test output names a level by its path, not by its bytes.
void PrintTo(const SShippedLevel& level, std::ostream* out) {
    *out << level.relative;
}

fs::path LevelsFolder() {
    return fs::path(worldtest::SourcePath("data/levels"));
}

// Level texts are ".lev" files, plus the default level file "level1.txt".
std::vector<SShippedLevel> CollectLevels() {
    std::vector<SShippedLevel> levels;
    fs::path root = LevelsFolder();
    if (!fs::is_directory(root))
        return levels;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        fs::path relative = fs::relative(entry.path(), root);
        bool isLevel = entry.path().extension() == ".lev" || relative == "level1.txt";
        if (!isLevel)
            continue;
        SShippedLevel level;
        level.relative = relative.generic_string();
        level.levelPath = entry.path().string();
        fs::path solution = fs::path(worldtest::SourcePath("data/solutions")) / relative;
        solution.replace_extension(".trpl");
        level.solutionPath = solution.string();
        levels.push_back(level);
    }
    std::sort(levels.begin(), levels.end(), [](const SShippedLevel& a, const SShippedLevel& b) {
        return a.relative < b.relative;
    });
    return levels;
}

std::string TestName(const ::testing::TestParamInfo<SShippedLevel>& info) {
    std::string name;
    for (char c : info.param.relative)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string Lower(std::string word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return word;
}

// The level UID as the catalogue reads it: the first line whose first word is
// "levelUID" (any case) and whose second word holds a "{", read with "{%08x}".
uint32_t ReadLevelUID(const std::string& text) {
    for (const std::string& line : Lines(text)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (Lower(first) != "leveluid")
            continue;
        size_t brace = second.find('{');
        unsigned int uid = 0;
        if (brace == std::string::npos || std::sscanf(second.c_str() + brace, "{%08x}", &uid) != 1)
            return 0;
        return uid;
    }
    return 0;
}

// Finish detection during playback: a played replay ends the level when its stream ends,
// so the hold rule of live play is applied here after every tick.
struct SFinishWatch {
    int lastTick = 0;
    float lastNotFullTime = 0.0f;
    int finishedTick = -1;
};

void WatchFinish(void* context) {
    SFinishWatch* watch = static_cast<SFinishWatch*>(context);
    if (gTickCount == watch->lastTick)
        return; // a countdown frame, or the frame in which the stream ended
    watch->lastTick = gTickCount;
    bool allFull = true;
    for (const CFinish* finish : gFinishes)
        if (finish->ballsIn != finish->ballsRequired)
            allFull = false;
    if (!allFull)
        watch->lastNotFullTime = gLevelTime;
    else if (watch->finishedTick < 0 && gLevelTime - watch->lastNotFullTime >= gFinishHoldTime)
        watch->finishedTick = gTickCount;
}

class ShippedLevelTest : public ::testing::TestWithParam<SShippedLevel> {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override {
        gReplay.Close();
        gWatchingReplay = 0;
        Level_Clear();
    }
};

TEST_P(ShippedLevelTest, SolutionPlaysBackToAFinish) {
    const SShippedLevel& level = GetParam();
    std::string text = worldtest::ReadText(level.levelPath);
    ASSERT_FALSE(text.empty());
    Level_Parse(text.c_str(), "");
    ASSERT_GT(gBalls.count, 0u);
    ASSERT_GT(gFinishes.count, 0u);

    std::string solution = worldtest::ReadText(level.solutionPath);
    ASSERT_FALSE(solution.empty()) << "no solution at " << level.solutionPath;
    std::vector<uint8_t> bytes(solution.begin(), solution.end());
    ASSERT_EQ(ReplayFile_Decode(bytes.data(), bytes.size(), &gReplay), 1);
    ASSERT_EQ(gReplay.ballCount, static_cast<int>(gBalls.count));
    SReplayKey key;
    gReplay.GetKey(&key);
    EXPECT_EQ(key.l, ReadLevelUID(text)) << "the solution was recorded for another level";
    const int ticks = gReplay.totalTicks;
    ASSERT_GT(ticks, 0);

    gWatchingReplay = 1;
    SFinishWatch watch;
    SHeadlessResult result = Headless_Run(ticks + 10, WatchFinish, &watch);
    EXPECT_EQ(result.outcome, HEADLESS_REPLAY_ENDED);
    EXPECT_EQ(result.ticks, ticks);
    EXPECT_EQ(result.keyFrameMismatches, 0) << "first at tick " << gReplay.firstMismatchTick;
    EXPECT_EQ(result.keyFramesChecked, (ticks + gTicksPerKeyFrame - 1) / gTicksPerKeyFrame);
    // The recording stopped on its finishing tick, so the hold must complete there.
    EXPECT_GT(watch.finishedTick, 0) << "the solution never filled every finish circle";
    EXPECT_LE(watch.finishedTick, ticks);
    EXPECT_LT(ticks, 149905) << "a solution must finish before the time-out";
}

// Every line is one the loader reads as meant: empty, a comment, the UID, or a keyword
// with a number count it takes. A file must end with a newline, or its last line is lost.
TEST_P(ShippedLevelTest, EveryLineIsUnderstood) {
    struct SKeyword {
        const char* word;
        int minNumbers, maxNumbers; // -1: takes a name
    };
    static const SKeyword kKeywords[] = {
        {"material", -1, -1}, {"materialball", -1, -1}, {"background", -1, -1}, {"line", 4, 4},
        {"arc", 5, 5},        {"circle", 3, 3},         {"lineex", 5, 5},       {"arcex", 6, 6},
        {"ball", 3, 5},       {"finish", 4, 4},         {"hole", 3, 3},         {"mushroom", 3, 4},
        {"magnet", 3, 3},     {"wind", 4, 4},
    };
    std::string text = worldtest::ReadText(GetParam().levelPath);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line has no newline and would be dropped";
    int uidLines = 0;
    for (const std::string& line : Lines(text)) {
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), static_cast<size_t>(LEVEL_LINE_LENGTH));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        if (Lower(keyword) == "leveluid") {
            ++uidLines;
            continue;
        }
        const SKeyword* known = nullptr;
        for (const SKeyword& candidate : kKeywords)
            if (keyword == candidate.word)
                known = &candidate;
        ASSERT_NE(known, nullptr) << "unknown keyword " << keyword;
        std::vector<std::string> rest;
        for (std::string word; words >> word;)
            rest.push_back(word);
        if (known->minNumbers < 0) {
            EXPECT_EQ(rest.size(), 1u);
            if (!rest.empty()) {
                EXPECT_LT(rest[0].size(), static_cast<size_t>(LEVEL_TEXTURE_NAME_LENGTH));
            }
            continue;
        }
        EXPECT_GE(static_cast<int>(rest.size()), known->minNumbers);
        EXPECT_LE(static_cast<int>(rest.size()), known->maxNumbers);
        for (const std::string& number : rest) {
            char* end = nullptr;
            std::strtof(number.c_str(), &end);
            EXPECT_TRUE(end && *end == '\0') << "not a number: " << number;
        }
    }
    EXPECT_EQ(uidLines, 1);
    EXPECT_NE(ReadLevelUID(text), 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::ValuesIn(CollectLevels()), TestName);

class LevelSetTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override { Level_Clear(); }
};

TEST_F(LevelSetTest, CampaignIsCompleteAndUIDsAreUnique) {
    std::vector<SShippedLevel> levels = CollectLevels();
    // Three tutorials and a campaign of at least thirty, plus the default level file.
    EXPECT_GE(levels.size(), 34u);
    std::map<uint32_t, std::string> owners;
    for (const SShippedLevel& level : levels) {
        uint32_t uid = ReadLevelUID(worldtest::ReadText(level.levelPath));
        EXPECT_NE(uid, 0u) << level.relative;
        auto inserted = owners.emplace(uid, level.relative);
        EXPECT_TRUE(inserted.second)
            << level.relative << " repeats the UID of " << inserted.first->second;
    }
    bool hasDefault = false;
    for (const SShippedLevel& level : levels)
        hasDefault |= level.relative == "level1.txt";
    EXPECT_TRUE(hasDefault);
}

// The tutorials keep their UIDs and hold the objects their hints point at, and sort
// first among the root's levels, where a new player finds them open.
TEST_F(LevelSetTest, TutorialsComeFirstWithTheirObjects) {
    struct STutorial {
        uint32_t uid;
        unsigned balls, holes, finishes; // at least this many
    };
    const STutorial kTutorials[] = {
        {0x5968165Fu, 1, 0, 1},
        {0x594816DFu, 2, 0, 1},
        {0x595016FFu, 2, 2, 1},
    };
    std::vector<std::string> rootLevels;
    for (const auto& entry : fs::directory_iterator(LevelsFolder()))
        if (entry.is_regular_file() && entry.path().extension() == ".lev")
            rootLevels.push_back(entry.path().filename().string());
    std::sort(rootLevels.begin(), rootLevels.end()); // the file search's order
    ASSERT_GE(rootLevels.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rootLevels[i]);
        std::string text = worldtest::ReadText((LevelsFolder() / rootLevels[i]).string());
        EXPECT_EQ(ReadLevelUID(text), kTutorials[i].uid);
        Level_Parse(text.c_str(), "");
        EXPECT_GE(gBalls.count, kTutorials[i].balls);
        EXPECT_GE(gHoles.count, kTutorials[i].holes);
        EXPECT_GE(gFinishes.count, kTutorials[i].finishes);
    }
}

TEST_F(LevelSetTest, LevelsTogetherUseEveryKindAndFeature) {
    std::set<int> kinds;
    std::set<std::string> features;
    for (const SShippedLevel& level : CollectLevels()) {
        std::string text = worldtest::ReadText(level.levelPath);
        Level_Parse(text.c_str(), "");
        for (uint32_t i = 4; i < gWalls.count; ++i) // the first four are the border
            kinds.insert(gWalls[i]->GetType());
        if (gBalls.count > 0)
            kinds.insert(OBJ_BALL);
        if (gFinishes.count > 0)
            kinds.insert(OBJ_FINISH);
        if (gMushrooms.count > 0)
            kinds.insert(OBJ_MUSHROOM);
        if (gMagnets.count > 0)
            kinds.insert(OBJ_MAGNET);
        if (gHoles.count > 0)
            kinds.insert(OBJ_HOLE);
        if (gWinds.count > 0)
            kinds.insert(OBJ_WIND);
        if (gBalls.count > 1)
            features.insert("several balls");
        if (gBalls.count > 2)
            features.insert("more than two balls");
        if (gFinishes.count > 1)
            features.insert("several finishes");
        for (const CFinish* finish : gFinishes)
            if (finish->ballsRequired > 1)
                features.insert("a finish for several balls");
        for (const CMagnet* magnet : gMagnets)
            features.insert(magnet->strength > 0.0f ? "attracting magnet" : "repelling magnet");
        for (const CBall* ball : gBalls)
            if (ball->magnetism != 0.0f)
                features.insert("magnetic ball");
        for (const std::string& line : Lines(text)) {
            std::istringstream words(line);
            std::string keyword;
            words >> keyword;
            if (keyword == "material" || keyword == "materialball" || keyword == "background")
                features.insert(keyword);
        }
    }
    for (int kind = OBJ_LINE; kind <= OBJ_WIND; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "no level uses object kind " << kind;
    for (const char* feature :
         {"several balls", "more than two balls", "several finishes", "a finish for several balls",
          "attracting magnet", "repelling magnet", "magnetic ball", "material", "materialball",
          "background"})
        EXPECT_TRUE(features.count(feature)) << "no level has " << feature;
}

} // namespace
