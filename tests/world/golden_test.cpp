// Golden replays: recorded runs on the fixture levels, stored with the state hash of
// every key frame. Playing them must give the same hashes, bit for bit: one test per
// golden file, named after what it pins. The program is built twice, at the build's
// optimisation and at -O0 (world_golden_O0_tests), so that the optimiser cannot change
// what the simulation computes. A change that alters them must be deliberate:
// re-record with tools/headless and say why, e.g.
//   tiltora_headless fixtures/walls.lev --plan fixtures/walls.plan --max-seconds 30
//       --quiet --record golden/walls-tour.trpl
//   tiltora_headless fixtures/walls.lev --replay golden/walls-tour.trpl
//       | grep -E '^(keyframe|outcome|ticks)' > golden/walls-tour.hashes
// (the goldens: walls-tour and walls-crossed with walls.plan and field.plan, field-tour
// and field-crossed with field.plan and walls.plan).
//
// Each golden is golden/<level>-<name>.trpl with golden/<level>-<name>.hashes beside it
// (the runner's "keyframe", "outcome" and "ticks" lines); <level> names the fixture
// fixtures/<level>.lev. A new golden gets its test's name in kPurposes below.
#include "worldtestutil.h"

#include "world/headlessrun.h"
#include "world/replayfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SGolden {
    std::string name; // the file's stem, <level>-<plan>
    std::string testName;
    std::string level;
    std::string replayPath;
    std::string hashesPath;
};

// What each golden pins, as its test's name. A golden not listed here is named after its
// file.
struct SGoldenPurpose {
    const char* file;
    const char* testName;
};
const SGoldenPurpose kPurposes[] = {
    {"walls-tour", "EveryWallKindUnderItsOwnTour"},
    {"walls-crossed", "EveryWallKindUnderTheFieldTour"},
    {"field-tour", "HolesSpringsMagnetsAndWindUnderTheirOwnTour"},
    {"field-crossed", "HolesSpringsMagnetsAndWindUnderTheWallsTour"},
};

std::string TestNameOf(const std::string& stem) {
    for (const SGoldenPurpose& purpose : kPurposes)
        if (stem == purpose.file)
            return purpose.testName;
    std::string name;
    bool upper = true;
    for (char c : stem) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

std::vector<SGolden> FindGoldens() {
    std::vector<SGolden> goldens;
    fs::path folder = worldtest::SourcePath("tests/world/golden");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".trpl")
            continue;
        SGolden golden;
        golden.name = entry.path().stem().string();
        golden.testName = TestNameOf(golden.name);
        golden.level = golden.name.substr(0, golden.name.find('-'));
        golden.replayPath = entry.path().string();
        golden.hashesPath = (folder / (golden.name + ".hashes")).string();
        goldens.push_back(golden);
    }
    std::sort(goldens.begin(), goldens.end(),
              [](const SGolden& a, const SGolden& b) { return a.name < b.name; });
    return goldens;
}

std::string Describe(const SHeadlessResult& result) {
    std::ostringstream out;
    for (const SKeyFrameHash& frame : result.keyFrames) {
        char line[64];
        std::snprintf(line, sizeof(line), "keyframe %d %016" PRIx64 "\n", frame.tick, frame.hash);
        out << line;
    }
    out << "outcome: " << Headless_OutcomeName(result.outcome) << "\n";
    out << "ticks: " << result.ticks << "\n";
    return out.str();
}

// Which object kinds the run touched: walls within reach of a ball, balls inside holes,
// springs that kicked, magnets that pulled, winds that pushed, circles that held a ball.
std::set<int> gTouchedKinds;

void NoteTouchedKinds(void*) {
    for (const CBall* ball : gBalls) {
        gTouchedKinds.insert(OBJ_BALL);
        for (CWall* wall : gWalls) {
            Vec3 q;
            if (wall->ClosestPoint(ball->pos, ball->radius, &q) < ball->radius + 0.02f)
                gTouchedKinds.insert(wall->GetType());
        }
        for (const CHole* hole : gHoles)
            if (std::hypot(ball->pos.x - hole->center.x, ball->pos.y - hole->center.y) <
                hole->radius)
                gTouchedKinds.insert(OBJ_HOLE);
        if (ball->force.x != 0.0f || ball->force.y != 0.0f)
            gTouchedKinds.insert(OBJ_MAGNET);
        for (const CWind* wind : gWinds) {
            Vec3 push;
            if (wind->Push(ball->pos, &push, ball->radius))
                gTouchedKinds.insert(OBJ_WIND);
        }
    }
    for (const CMushroom* spring : gMushrooms)
        if (spring->lastHitTime >= 0.0f)
            gTouchedKinds.insert(OBJ_MUSHROOM);
    for (const CFinish* finish : gFinishes)
        if (finish->ballsIn > 0)
            gTouchedKinds.insert(OBJ_FINISH);
}

// Loads the golden's level and replay and plays it to its end.
SHeadlessResult PlayGolden(const SGolden& golden, void (*afterFrame)(void*)) {
    std::string levelText =
        worldtest::ReadText(worldtest::SourcePath("tests/world/fixtures/" + golden.level + ".lev"));
    EXPECT_FALSE(levelText.empty()) << golden.level;
    Level_Parse(levelText.c_str(), "");
    std::string replayText = worldtest::ReadText(golden.replayPath);
    std::vector<uint8_t> replay(replayText.begin(), replayText.end());
    EXPECT_EQ(ReplayFile_Decode(replay.data(), replay.size(), &gReplay), 1) << golden.name;
    if (!gReplay.IsPlaying())
        return SHeadlessResult{};
    gWatchingReplay = 1;
    SHeadlessResult result = Headless_Run(1 << 30, afterFrame, nullptr);
    gWatchingReplay = 0;
    return result;
}

// How a failing golden is shown: by its file.
void PrintTo(const SGolden& golden, std::ostream* out) {
    *out << golden.name;
}

class GoldenSetTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override {
        gReplay.Close();
        Level_Clear();
    }
};

class GoldenReplayTest : public GoldenSetTest, public ::testing::WithParamInterface<SGolden> {};

TEST_P(GoldenReplayTest, PlaysBackItsHashes) {
    const SGolden& golden = GetParam();
    SHeadlessResult result = PlayGolden(golden, nullptr);
    EXPECT_EQ(result.keyFrameMismatches, 0);
    EXPECT_GT(result.keyFramesChecked, 0);
    EXPECT_EQ(result.keyFramesChecked, static_cast<int>(result.keyFrames.size()));

    std::string expected = worldtest::ReadText(golden.hashesPath);
    ASSERT_FALSE(expected.empty()) << golden.hashesPath;
    std::string got = Describe(result);
    EXPECT_EQ(got, expected);
    if (got != expected) {
        std::FILE* file = std::fopen((golden.name + ".hashes.got").c_str(), "wb");
        if (file) {
            std::fwrite(got.data(), 1, got.size(), file);
            std::fclose(file);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenReplayTest, ::testing::ValuesIn(FindGoldens()),
                         [](const ::testing::TestParamInfo<SGolden>& info) {
                             return info.param.testName;
                         });

// Together the goldens exercise every object kind, so that no kind's arithmetic can
// change unnoticed.
TEST_F(GoldenSetTest, TogetherTheyTouchEveryObjectKind) {
    std::vector<SGolden> goldens = FindGoldens();
    ASSERT_GE(goldens.size(), 2u);
    gTouchedKinds.clear();
    for (const SGolden& golden : goldens) {
        PlayGolden(golden, NoteTouchedKinds);
        gReplay.Close();
    }
    for (int kind = OBJ_LINE; kind <= OBJ_WIND; ++kind)
        EXPECT_TRUE(gTouchedKinds.count(kind)) << "kind " << kind << " never touched";
}

} // namespace
