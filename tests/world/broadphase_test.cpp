// The broad phase: a wall, or a pair of balls, is skipped only where the exact test finds
// no contact.
//
// Two kinds of proof. The boxes are held against the exact closest-point geometry of
// every wall kind, degenerate shapes included, over a dense field of ball positions and
// radii: a contact the box would skip fails. And whole runs — every golden replay, every
// shipped solution, the shipped tilt plans, a crowded level — are played with the broad
// phase on and off, and every tick's full saved state must be the same bits.
#include "worldtestutil.h"

#include "world/headlessrun.h"
#include "world/replayfile.h"
#include "world/wallbounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

Vec3 P(float x, float y, float z = 0.25f) {
    return Vec3{x, y, z};
}

// ---- The boxes against the exact geometry ----

struct SWallCase {
    const char* name;
    std::unique_ptr<CWall> wall;
};

std::vector<SWallCase> WallCases() {
    std::vector<SWallCase> cases;
    auto add = [&](const char* name, CWall* wall) {
        cases.push_back({name, std::unique_ptr<CWall>(wall)});
    };
    add("line", new CLine(P(-1.0f, -0.5f, 0), P(2.0f, 1.0f, 0)));
    add("vertical line", new CLine(P(0.5f, -2.0f, 0), P(0.5f, 2.0f, 0)));
    add("line of no length", new CLine(P(1.0f, 1.0f, 0), P(1.0f, 1.0f, 0)));
    add("thick wall", new CLineEx(P(-1.0f, 0.0f, 0), P(1.0f, 0.5f, 0), 0.3f));
    add("thick wall, wide", new CLineEx(P(0.0f, -1.0f, 0), P(0.0f, 1.0f, 0), 2.5f));
    add("thick wall of negative width", new CLineEx(P(-1.0f, 1.0f, 0), P(1.0f, -1.0f, 0), -0.4f));
    add("thick wall of no length", new CLineEx(P(0.3f, 0.3f, 0), P(0.3f, 0.3f, 0), 0.5f));
    add("arc", new CArc(P(0.5f, 0.5f, 0), 1.0f, 0.3f, 2.0f));
    add("arc, almost whole", new CArc(P(-0.5f, 0.2f, 0), 0.6f, -3.0f, 6.2f));
    add("arc of negative radius", new CArc(P(0.0f, 0.0f, 0), -0.7f, 1.0f, 1.5f));
    add("thick arc", new CArcEx(P(0.0f, 0.0f, 0), 0.8f, 0.5f, 2.4f, 0.3f));
    add("thick arc wider than its radius", new CArcEx(P(0.2f, -0.3f, 0), 0.2f, 0.0f, 3.0f, 1.0f));
    add("pillar", new CCircle(P(0.0f, 0.0f, 0), 0.5f));
    add("pillar of no radius", new CCircle(P(1.0f, -1.0f, 0), 0.0f));
    return cases;
}

// Positions near where a thick wall's point moves off its centre line by a length taken
// from tiny squares: points on the centre line, then a hair beside it.
std::vector<Vec3> CentreLinePoints(CWall* wall) {
    std::vector<Vec3> points;
    const float hairs[] = {0.0f, 1e-30f, 1e-22f, 3e-21f, 1e-20f, 1e-19f, 1e-12f};
    if (CLineEx* line = dynamic_cast<CLineEx*>(wall)) {
        for (int i = 0; i <= 20; ++i) {
            float t = static_cast<float>(i) / 20.0f;
            Vec3 q = {line->pos1.x + (line->pos2.x - line->pos1.x) * t,
                      line->pos1.y + (line->pos2.y - line->pos1.y) * t, 0.25f};
            for (float hair : hairs)
                points.push_back(P(q.x + hair, q.y - hair));
        }
    } else if (CArcEx* arc = dynamic_cast<CArcEx*>(wall)) {
        for (int i = 0; i <= 40; ++i) {
            float a = arc->startAngle + arc->span * static_cast<float>(i) / 40.0f;
            Vec3 q = {arc->center.x + arc->radius * std::cos(a),
                      arc->center.y + arc->radius * std::sin(a), 0.25f};
            for (float hair : hairs)
                points.push_back(P(q.x + hair, q.y + hair));
        }
    }
    return points;
}

TEST(WallBoundsTest, NoBoxSkipsAContactOfItsWall) {
    const float radii[] = {0.0f, 0.05f, 0.25f, 0.6f, 1.0f};
    for (SWallCase& wallCase : WallCases()) {
        SCOPED_TRACE(wallCase.name);
        CWall* wall = wallCase.wall.get();
        SWallBounds box = wall->ContactBounds();
        std::vector<Vec3> points = CentreLinePoints(wall);
        for (float y = -4.0f; y <= 4.0f; y += 0.0371f)
            for (float x = -4.0f; x <= 4.0f; x += 0.0371f)
                points.push_back(P(x, y));
        int contacts = 0, skipped = 0;
        for (float radius : radii) {
            float reach = WallBounds_Reach(radius);
            for (const Vec3& p : points) {
                Vec3 q;
                bool contact = wall->ClosestPoint(p, radius, &q) < radius;
                bool excluded = WallBounds_Excludes(box, p, reach) != 0;
                contacts += contact;
                skipped += excluded;
                if (contact && excluded) {
                    ADD_FAILURE() << "a contact at (" << p.x << ", " << p.y << ") radius " << radius
                                  << " lies outside the box";
                    return;
                }
            }
        }
        // Both sides must occur, or the table proves nothing about this wall.
        EXPECT_GT(contacts, 0);
        EXPECT_GT(skipped, static_cast<int>(points.size()));
    }
}

// A box is no bigger than it must be: a ball just past the wall's extent by its radius
// and a little is skipped, one touching it is not (a grid does not show the tightness).
TEST(WallBoundsTest, BoxesHugTheirWalls) {
    CLine line(P(0, 0, 0), P(2, 0, 0));
    CCircle pillar(P(0, 0, 0), 1.0f);
    CArcEx thickArc(P(0, 0, 0), 1.0f, 0.0f, 1.0f, 0.2f);
    struct SRow {
        const char* name;
        CWall* wall;
        Vec3 p;
        bool excluded;
    };
    const SRow rows[] = {
        {"beyond the line's end", &line, P(2.26f, 0.0f), true},
        {"touching the line's end", &line, P(2.24f, 0.0f), false},
        {"above the line", &line, P(1.0f, 0.27f), true},
        {"beside the pillar", &pillar, P(1.27f, 0.0f), true},
        {"touching the pillar", &pillar, P(1.2f, 0.0f), false},
        // The thick arc's box takes the whole width outside the radius.
        {"beyond the thick arc's width", &thickArc, P(1.47f, 0.0f), true},
        {"touching the thick arc", &thickArc, P(1.3f, 0.0f), false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WallBounds_Excludes(row.wall->ContactBounds(), row.p, WallBounds_Reach(0.25f)) !=
                      0,
                  row.excluded);
    }
}

// Shapes that are not numbers, or not finite, give boxes that skip nothing the exact
// test might touch; a coordinate or radius of a ball that is not a number is never what
// skips it.
TEST(WallBoundsTest, NonFiniteShapesAndBallsAreNeverSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    CLine nanLine(P(nan, 0, 0), P(1, 1, 0));
    CCircle nanPillar(P(0, 0, 0), nan);
    CLine endlessLine(P(-infinity, 0, 0), P(0, 0, 0));
    for (CWall* wall : {static_cast<CWall*>(&nanLine), static_cast<CWall*>(&nanPillar)})
        EXPECT_FALSE(WallBounds_Excludes(wall->ContactBounds(), P(100.0f, -100.0f), 0.25f));
    EXPECT_FALSE(WallBounds_Excludes(endlessLine.ContactBounds(), P(-1e30f, 0.1f), 0.25f));
    CLine line(P(0, 0, 0), P(1, 0, 0));
    EXPECT_FALSE(WallBounds_Excludes(line.ContactBounds(), P(nan, 0.1f), 0.25f));
    EXPECT_FALSE(WallBounds_Excludes(line.ContactBounds(), P(50.0f, 50.0f), nan));
}

// The grouped answer equals the one-box test for every wall, across chunk boundaries,
// with list lengths that are not multiples of four and with NaN positions.
TEST(WallBoundsTest, GroupedBoxesAnswerAsEachBoxAlone) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    std::uniform_real_distribution<float> size(0.0f, 1.5f);
    std::vector<std::unique_ptr<CWall>> owned;
    for (int i = 0; i < 150; ++i) {
        Vec3 a = P(coordinate(random), coordinate(random), 0);
        Vec3 b = P(a.x + size(random), a.y - size(random), 0);
        switch (i % 5) {
        case 0:
            owned.emplace_back(new CLine(a, b));
            break;
        case 1:
            owned.emplace_back(new CLineEx(a, b, size(random)));
            break;
        case 2:
            owned.emplace_back(new CArc(a, size(random), 0.0f, 2.0f));
            break;
        case 3:
            owned.emplace_back(new CArcEx(a, size(random), 1.0f, 3.0f, 0.2f));
            break;
        default:
            owned.emplace_back(new CCircle(a, size(random)));
            break;
        }
    }
    std::vector<CWall*> walls;
    for (auto& wall : owned)
        walls.push_back(wall.get());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int kept = 0;
    for (uint32_t count : {0u, 3u, 4u, 63u, 64u, 65u, 150u}) {
        SCOPED_TRACE(count);
        CWallBoxes boxes;
        boxes.Take(walls.data(), count);
        ASSERT_EQ(boxes.Count(), count);
        for (int trial = 0; trial < 200; ++trial) {
            Vec3 p = P(coordinate(random), coordinate(random));
            if (trial == 0)
                p.x = nan;
            float reach = WallBounds_Reach(size(random));
            for (uint32_t chunk = 0; chunk * CWallBoxes::kChunk < count + 1; ++chunk) {
                uint64_t bits = boxes.Kept(chunk, p, reach);
                for (uint32_t bit = 0; bit < CWallBoxes::kChunk; ++bit) {
                    uint32_t i = chunk * CWallBoxes::kChunk + bit;
                    bool expected =
                        i < count && !WallBounds_Excludes(walls[i]->ContactBounds(), p, reach);
                    ASSERT_EQ(((bits >> bit) & 1u) != 0, expected) << "wall " << i;
                    kept += expected;
                }
            }
        }
    }
    EXPECT_GT(kept, 0);
}

// ---- Whole runs with the broad phase on and off ----

// Every field of the saved state, hashed field by field (the structure has padding).
struct SStateHasher {
    uint64_t hash = 14695981039346656037ull;
    void Bytes(const void* bytes, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    }
    template <typename T>
    void Add(const T& value) {
        Bytes(&value, sizeof(value));
    }
};

uint64_t HashWorldState() {
    SWorldState s;
    World_SaveState(&s);
    SStateHasher h;
    h.Add(s.rawTilt);
    h.Add(s.mouseTilt);
    h.Add(s.tiltCode.x);
    h.Add(s.tiltCode.y);
    h.Add(s.tiltTarget);
    h.Add(s.boardTilt);
    h.Add(s.gravity);
    h.Add(s.lastControllerRead);
    h.Add(s.boardMatrix);
    h.Add(s.tickCount);
    h.Add(s.levelTime);
    h.Add(s.countdown);
    h.Add(s.finalTime);
    h.Add(s.lastNotFullTime);
    h.Add(s.levelOver);
    h.Add(s.timedOut);
    h.Add(s.tickAccumulator);
    h.Add(s.cameraMode);
    h.Add(s.timeTick);
    h.Add(s.cameraEye);
    h.Add(s.cameraTarget);
    h.Add(s.cameraUp);
    h.Add(s.boardLightDir);
    h.Add(s.shadowOffset);
    h.Add(s.random.words);
    h.Add(s.random.index);
    h.Add(s.replay.tick);
    h.Add(s.replay.cursorOffset);
    h.Add(s.replay.keyFrameMismatches);
    for (const SBallState& ball : s.balls) {
        h.Add(ball.orientation);
        h.Add(ball.pos);
        h.Add(ball.vel);
        h.Add(ball.force);
        h.Add(ball.prevPos);
        h.Add(ball.effVel);
        h.Add(ball.state);
        h.Add(ball.stateTime);
        h.Add(ball.inFinish);
        h.Add(ball.finishIndex);
    }
    for (const SFinishState& finish : s.finishes) {
        h.Add(finish.ballsIn);
        h.Add(finish.lastChangeTime);
    }
    for (float time : s.springHitTimes)
        h.Add(time);
    return h.hash;
}

struct SRunTrace {
    std::vector<uint64_t> frames; // the state after every frame
    int wallHits = 0;             // contacts with walls the run had
    int ballHits = 0;             // and between balls
};

SRunTrace* gTrace = nullptr;

void NoteFrame(void*) {
    gTrace->frames.push_back(HashWorldState());
}

void CountHit(int sound, float) {
    if (gTrace && sound == IMPACT_WALL)
        ++gTrace->wallHits;
    if (gTrace && sound == IMPACT_BALL)
        ++gTrace->ballHits;
}

// One way to play a level: from a replay, or live under a tilt plan for a time.
struct SRun {
    std::string name;
    std::string levelPath;
    std::string replayPath; // empty: live under the plan
    std::string planPath;
    float seconds = 0.0f;
    std::string levelText; // used when levelPath is empty
};

void PrintTo(const SRun& run, std::ostream* out) {
    *out << run.name;
}

SRunTrace PlayOnce(const SRun& run, int broadPhase) {
    worldtest::ResetGlobals();
    World_SetBroadPhase(broadPhase);
    std::string level = run.levelPath.empty() ? run.levelText : worldtest::ReadText(run.levelPath);
    EXPECT_FALSE(level.empty()) << run.levelPath;
    Level_Parse(level.c_str(), "");
    SRunTrace trace;
    gTrace = &trace;
    Sound_SetImpactHook(CountHit);
    CTiltPlan plan;
    int maxTicks = 1 << 30;
    if (!run.replayPath.empty()) {
        std::string bytes = worldtest::ReadText(run.replayPath);
        std::vector<uint8_t> replay(bytes.begin(), bytes.end());
        EXPECT_EQ(ReplayFile_Decode(replay.data(), replay.size(), &gReplay), 1) << run.name;
        gWatchingReplay = 1;
    } else {
        std::string planText = worldtest::ReadText(run.planPath);
        EXPECT_GT(plan.Parse(planText.data(), planText.size()), 0) << run.planPath;
        TiltPlan_Activate(&plan);
        gReplay.StartRecording();
        maxTicks = static_cast<int>(run.seconds * 250.0f);
    }
    Headless_Run(maxTicks, NoteFrame, nullptr);
    gTrace = nullptr;
    TiltPlan_Activate(nullptr);
    gReplay.Close();
    gWatchingReplay = 0;
    Level_Clear();
    World_SetBroadPhase(1);
    worldtest::ResetGlobals();
    return trace;
}

// The bench's crowded level: 8 balls among 40 walls of every kind, magnets, holes,
// springs and wind.
std::string CrowdedLevel() {
    std::string text;
    char line[128];
    for (int i = 0; i < 8; ++i) {
        float x = -4.0f + static_cast<float>(i);
        std::snprintf(line, sizeof(line), "line %f 3.5 %f 2.8\nlineex %f -3.5 %f -2.8 0.2\n", x,
                      x + 0.4f, x, x + 0.4f);
        text += line;
        std::snprintf(line, sizeof(line), "arc %f 1.5 0.4 %d 120\narcex %f -1.5 0.4 %d 140 0.15\n",
                      x + 0.5f, i * 45, x + 0.5f, i * 45);
        text += line;
        std::snprintf(line, sizeof(line), "circle %f 0 0.2\nball %f 4.3 0.25 1 %f\n", x + 0.5f,
                      x + 0.3f, (i % 3 == 0) ? 1.0f : 0.0f);
        text += line;
    }
    text += "magnet -3 -4.5 1.5\nmagnet 3 4.5 -1\nmagnet 0 -0.8 0.8\n"
            "hole -2 2.2 0.6\nhole 2 -2.2 0.6\nhole 4.3 0.8 0.5\n"
            "mushroom -4.3 -0.8 0.4\nmushroom 4.3 -0.8 0.4 2\nmushroom 0 0.8 0.3\n"
            "wind -4.5 -4.5 0.7853982 3\nwind 4.5 4.5 3.926991 3\nfinish 4.2 -4.2 0.6 8\n";
    return text;
}

std::vector<SRun> AllRuns() {
    std::vector<SRun> runs;
    std::string root = worldtest::SourcePath("");
    std::error_code error;
    // The goldens on their fixture levels.
    for (const auto& entry :
         fs::directory_iterator(worldtest::SourcePath("tests/world/golden"), error)) {
        if (entry.path().extension() != ".trpl")
            continue;
        std::string stem = entry.path().stem().string();
        SRun run;
        run.name = "golden " + stem;
        run.levelPath = worldtest::SourcePath("tests/world/fixtures/" +
                                              stem.substr(0, stem.find('-')) + ".lev");
        run.replayPath = entry.path().string();
        runs.push_back(run);
    }
    // Every shipped solution, and the shipped tilt plans played live.
    fs::path solutions = worldtest::SourcePath("data/solutions");
    fs::path levels = worldtest::SourcePath("data/levels");
    for (const auto& entry : fs::recursive_directory_iterator(solutions, error)) {
        fs::path relative = fs::relative(entry.path(), solutions);
        std::string extension = entry.path().extension().string();
        if (extension != ".trpl" && extension != ".plan")
            continue;
        fs::path level = levels / relative;
        level.replace_extension(".lev");
        if (!fs::exists(level))
            level.replace_extension(".txt");
        SRun run;
        run.name = (extension == ".trpl" ? "solution " : "plan ") + relative.generic_string();
        run.levelPath = level.string();
        if (extension == ".trpl") {
            run.replayPath = entry.path().string();
        } else {
            run.planPath = entry.path().string();
            run.seconds = 60.0f;
        }
        runs.push_back(run);
    }
    // The fixture plans on the fixture levels, and the crowded level under both.
    for (const char* planName : {"walls", "field"}) {
        std::string plan =
            worldtest::SourcePath(std::string("tests/world/fixtures/") + planName + ".plan");
        for (const char* levelName : {"walls", "field"}) {
            SRun run;
            run.name = std::string("fixture ") + levelName + " under " + planName;
            run.levelPath =
                worldtest::SourcePath(std::string("tests/world/fixtures/") + levelName + ".lev");
            run.planPath = plan;
            run.seconds = 40.0f;
            runs.push_back(run);
        }
        SRun crowded;
        crowded.name = std::string("crowded level under ") + planName;
        crowded.levelText = CrowdedLevel();
        crowded.planPath = plan;
        crowded.seconds = 40.0f;
        runs.push_back(crowded);
    }
    std::sort(runs.begin(), runs.end(),
              [](const SRun& a, const SRun& b) { return a.name < b.name; });
    return runs;
}

class WallBroadPhaseRunTest : public ::testing::TestWithParam<SRun> {
protected:
    void TearDown() override {
        World_SetBroadPhase(1);
        worldtest::ResetGlobals();
    }
};

TEST_P(WallBroadPhaseRunTest, EveryTickIsTheSameWithAndWithout) {
    const SRun& run = GetParam();
    SRunTrace exact = PlayOnce(run, 0);
    SRunTrace boxed = PlayOnce(run, 1);
    ASSERT_GT(exact.frames.size(), 250u);
    EXPECT_EQ(boxed.wallHits, exact.wallHits);
    EXPECT_EQ(boxed.ballHits, exact.ballHits);
    ASSERT_EQ(boxed.frames.size(), exact.frames.size());
    for (size_t i = 0; i < exact.frames.size(); ++i)
        ASSERT_EQ(boxed.frames[i], exact.frames[i]) << "first difference after frame " << i;
}

std::string RunTestName(const ::testing::TestParamInfo<SRun>& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Runs, WallBroadPhaseRunTest, ::testing::ValuesIn(AllRuns()), RunTestName);

// The crowded runs must bump into walls and other balls a lot, or the comparison proves
// little.
TEST(WallBroadPhaseTest, TheCrowdedRunHitsWallsAndBalls) {
    SRun run;
    run.name = "crowded";
    run.levelText = CrowdedLevel();
    run.planPath = worldtest::SourcePath("tests/world/fixtures/walls.plan");
    run.seconds = 40.0f;
    SRunTrace trace = PlayOnce(run, 1);
    EXPECT_GT(trace.wallHits, 500);
    EXPECT_GT(trace.ballHits, 50);
}

// The editor moves a wall into a rolling ball's way between ticks: the boxes are taken
// from the walls at every tick, so the ball bounces off the wall where it now stands,
// exactly as it does without the broad phase.
TEST(WallBroadPhaseTest, AWallMovedAfterLoadStillStopsTheBall) {
    auto play = [](int broadPhase, std::vector<uint64_t>* frames) {
        worldtest::ResetGlobals();
        World_SetBroadPhase(broadPhase);
        worldtest::LoadLevel("ball 0 0 0.25\nline 3.5 -1 3.5 1\nfinish -4 -4 0.5 1\n");
        worldtest::StartPlay();
        CBall* ball = gBalls[0];
        CWall* line = gWalls[gWalls.count - 1];
        ball->vel = Vec3{2.0f, 0.0f, 0.0f};
        float fastestBack = 0.0f;
        for (int tick = 0; tick < 200; ++tick) {
            if (tick == 5) {
                // Across the ball's way at x = 1: far outside the box the line had.
                line->selected = 1;
                line->Translate(Vec3{-2.5f, 0.0f, 0.0f});
            }
            worldtest::Tick();
            frames->push_back(HashWorldState());
            fastestBack = std::min(fastestBack, ball->vel.x);
        }
        EXPECT_LT(ball->pos.x, 0.75f + 1e-3f) << "the ball passed the moved wall";
        World_SetBroadPhase(1);
        Level_Clear();
        return fastestBack;
    };
    std::vector<uint64_t> exact, boxed;
    float exactBack = play(0, &exact);
    float boxedBack = play(1, &boxed);
    EXPECT_LT(boxedBack, -0.5f) << "the ball never bounced back";
    EXPECT_EQ(boxedBack, exactBack);
    EXPECT_EQ(boxed, exact);
}

} // namespace
