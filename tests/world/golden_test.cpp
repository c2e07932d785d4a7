// Golden replays: recorded runs on the fixture levels, stored with the state hash of
// every key frame. Playing them must give the same hashes, bit for bit; this test is
// built twice, at the build's optimisation and at -O0 (world_golden_O0_tests), so that
// the optimiser cannot change what the simulation computes. A change that alters them
// must be deliberate: re-record with tools/headless and say why, e.g.
//   tiltora_headless fixtures/walls.lev --plan fixtures/walls.plan --max-seconds 30
//       --quiet --record golden/walls-tour.trpl
//   tiltora_headless fixtures/walls.lev --replay golden/walls-tour.trpl
//       | grep -E '^(keyframe|outcome|ticks)' > golden/walls-tour.hashes
// (the goldens: walls-tour and walls-crossed with walls.plan and field.plan, field-tour
// and field-crossed with field.plan and walls.plan).
//
// Each golden is golden/<level>-<name>.trpl with golden/<level>-<name>.hashes beside it
// (the runner's "keyframe", "outcome" and "ticks" lines); <level> names the fixture
// fixtures/<level>.lev.
#include "worldtestutil.h"

#include "world/headlessrun.h"
#include "world/replayfile.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    std::string name;
    std::string level;
    std::string replayPath;
    std::string hashesPath;
};

std::vector<SGolden> FindGoldens() {
    std::vector<SGolden> goldens;
    fs::path folder = worldtest::SourcePath("tests/world/golden");
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".trpl")
            continue;
        SGolden golden;
        golden.name = entry.path().stem().string();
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

class GoldenReplayTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override {
        gReplay.Close();
        Level_Clear();
    }
};

TEST_F(GoldenReplayTest, EveryGoldenPlaysBackItsHashes) {
    std::vector<SGolden> goldens = FindGoldens();
    ASSERT_GE(goldens.size(), 2u);
    gTouchedKinds.clear();
    for (const SGolden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        std::string levelText = worldtest::ReadText(
            worldtest::SourcePath("tests/world/fixtures/" + golden.level + ".lev"));
        ASSERT_FALSE(levelText.empty());
        Level_Parse(levelText.c_str(), "");
        std::string replayText = worldtest::ReadText(golden.replayPath);
        std::vector<uint8_t> replay(replayText.begin(), replayText.end());
        ASSERT_EQ(ReplayFile_Decode(replay.data(), replay.size(), &gReplay), 1);
        gWatchingReplay = 1;
        SHeadlessResult result = Headless_Run(1 << 30, NoteTouchedKinds, nullptr);
        gWatchingReplay = 0;
        EXPECT_EQ(result.keyFrameMismatches, 0);
        EXPECT_EQ(result.keyFramesChecked, static_cast<int>(result.keyFrames.size()));

        std::string expected = worldtest::ReadText(golden.hashesPath);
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
    // Together the goldens exercise every object kind.
    for (int kind = OBJ_LINE; kind <= OBJ_WIND; ++kind)
        EXPECT_TRUE(gTouchedKinds.count(kind)) << "kind " << kind << " never touched";
}

} // namespace
