/*
 * Finds a tilt sequence for the loaded level by playing the game's simulation forward from saved
 * snapshots. Search_Run restores a beam state, sets a fixed move that ReadMove hands to the game,
 * advances one segment, then scores and keys the resulting world; the best distinct results form
 * the next beam. Parent links record how each state was reached, and Backtrack turns the finished
 * one into a move list. All of this works on the game's globals, so only one search can run at a
 * time, and the world is left where the last try ended.
 */
#include "beamsearch.h"

#include "distancefield.h"

#include "world/gameflow.h"
#include "world/level.h"
#include "world/worldstate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace {

// Played while gPlan is null; with a plan set, the tick decides instead.
SMove gFixedMove = {0.0f, 0.0f};
// Borrowed, not copied: the vector has to live as long as the controller plays it.
const std::vector<SMove>* gPlan = nullptr;
int gPlanSegmentTicks = 1;

int ReadMove(float* x, float* y) {
    SMove move = gFixedMove;
    if (gPlan) {
        size_t segment = static_cast<size_t>(gTickCount / gPlanSegmentTicks);
        // With 20-tick segments tick 45 falls in segment 2; ticks past the last segment get no
        // tilt.
        move = segment < gPlan->size() ? (*gPlan)[segment] : SMove{0.0f, 0.0f};
    }
    *x = move.x;
    *y = move.y;
    return 1;
}

const STiltController kSearchController = {ReadMove, nullptr};

// One finish place per ball a finish asks for.
struct SSlot {
    int finish;
};

// Rates the current world for the search. The distance fields are built once, so a scorer fits
// only the level loaded when it was made, while Score reads the live balls and finishes on each
// call.
class CScorer {
public:
    explicit CScorer(const SSearchSettings& searchSettings) : settings(searchSettings) {
        // Finishes asking for 2 and 1 balls give the slots 0, 0, 1.
        for (uint32_t f = 0; f < gFinishes.count; ++f)
            for (int k = 0; k < gFinishes[f]->ballsRequired; ++k)
                slots.push_back({static_cast<int>(f)});
        // One field per finish and ball; balls of one radius share them.
        fields.resize(gFinishes.count * gBalls.count);
        for (uint32_t b = 0; b < gBalls.count; ++b)
            for (uint32_t f = 0; f < gFinishes.count; ++f) {
                // Fields of earlier balls are already built for this finish, so an equal radius
                // needs a copy rather than another flood of the grid.
                uint32_t same = b;
                for (uint32_t other = 0; other < b; ++other)
                    if (gBalls[other]->radius == gBalls[b]->radius)
                        same = other;
                if (same != b)
                    fields[f * gBalls.count + b] = fields[f * gBalls.count + same];
                else
                    fields[f * gBalls.count + b].Build(static_cast<int>(f), gBalls[b]->radius);
            }
    }

    // Lower is better: the cheapest assignment of balls to finish places.
    float Score() const {
        const int balls = static_cast<int>(gBalls.count);
        const int places = static_cast<int>(slots.size());
        // Indexed by ball first, whereas fields is indexed by finish first.
        std::vector<float> ballCost(static_cast<size_t>(balls) * gFinishes.count);
        for (int b = 0; b < balls; ++b) {
            const CBall* ball = gBalls[static_cast<uint32_t>(b)];
            float speed = std::hypot(ball->vel.x, ball->vel.y);
            for (uint32_t f = 0; f < gFinishes.count; ++f) {
                const CFinish* finish = gFinishes[f];
                float d = fields[f * gBalls.count + static_cast<uint32_t>(b)].At(ball->pos.x,
                                                                                 ball->pos.y);
                float inside =
                    std::hypot(ball->pos.x - finish->center.x, ball->pos.y - finish->center.y);
                float cost = d;
                // Speed counts only within 2.5 of the finish, and more the closer the ball is: at
                // d = 0.5 the factor is 0.8, so a speed of 2 at the default weight adds 0.35 * 2 *
                // 0.8 = 0.56.
                float near = 1.0f - d / 2.5f;
                if (near > 0.0f)
                    cost += settings.speedWeight * speed * near;
                if (inside <= finish->radius)
                    cost -= 0.5f;
                ballCost[static_cast<size_t>(b) * gFinishes.count + f] = cost;
            }
        }
        // Assign places to balls: a ball without a place costs nothing unless it sits
        // in a finish (an overfull circle is not full).
        std::vector<float> extra(static_cast<size_t>(balls), 0.0f);
        // This test reaches out by the ball's radius, so a spare ball that only overlaps the rim
        // is charged as well.
        for (int b = 0; b < balls; ++b) {
            const CBall* ball = gBalls[static_cast<uint32_t>(b)];
            for (const CFinish* finish : gFinishes)
                if (std::hypot(ball->pos.x - finish->center.x, ball->pos.y - finish->center.y) <=
                    finish->radius + ball->radius)
                    extra[static_cast<size_t>(b)] = 3.0f;
        }
        const float inf = std::numeric_limits<float>::max();
        // best[mask] is the least cost of dealing with the balls in mask. Its bit count is also
        // the index of the next place to fill: with 3 balls and 2 places, masks of 0 or 1 bits
        // fill a place and masks of 2 bits make the last ball pay extra. Adding a ball always
        // gives a larger mask, so ascending order finishes each entry before it is used. The table
        // doubles with every ball.
        std::vector<float> best(static_cast<size_t>(1) << balls, inf);
        best[0] = 0.0f;
        for (uint32_t mask = 0; mask < best.size(); ++mask) {
            if (best[mask] == inf)
                continue;
            int placed = __builtin_popcount(mask);
            for (int b = 0; b < balls; ++b) {
                if (mask & (1u << b))
                    continue;
                float add =
                    placed < places
                        ? ballCost[static_cast<size_t>(b) * gFinishes.count +
                                   static_cast<size_t>(slots[static_cast<size_t>(placed)].finish)]
                        : extra[static_cast<size_t>(b)];
                uint32_t next = mask | (1u << b);
                if (best[mask] + add < best[next])
                    best[next] = best[mask] + add;
            }
        }
        float score = best.back();
        // Reward holding: every circle full, for as long as it has been.
        bool allFull = true;
        for (const CFinish* finish : gFinishes)
            if (finish->ballsIn != finish->ballsRequired)
                allFull = false;
        // Half a second of holding is worth 1 + 4 * 0.5 = 3, so states that keep the circles full
        // move ahead as time passes.
        if (allFull && gFinishes.count > 0)
            score -= 1.0f + 4.0f * (gLevelTime - gLastNotFullTime);
        return score;
    }

private:
    // A reference, so the settings have to outlive the scorer.
    const SSearchSettings& settings;
    std::vector<SSlot> slots;
    std::vector<CDistanceField> fields;
};

// One step of the search tree: parent indexes the node list, move the move set. Node 0 is the
// start, with no parent and a placeholder move.
struct SNode {
    int parent;
    int move;
};

struct SBeamState {
    SWorldState snapshot;
    int node;
    float score;
};

// Like states merge: ball positions to 0.04, velocities to 0.25 and the tilt code.
uint64_t StateKey() {
    // Xor followed by multiply makes the order count, so two balls that trade places give a
    // different key.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](int64_t value) {
        hash ^= static_cast<uint64_t>(value);
        hash *= 1099511628211ull;
    };
    for (const CBall* ball : gBalls) {
        // Rounding goes to the nearest step: 1.03 and 1.05 both give 26 and can merge, 1.07 gives
        // 27.
        mix(std::lround(ball->pos.x * 25.0f));
        mix(std::lround(ball->pos.y * 25.0f));
        mix(std::lround(ball->vel.x * 4.0f));
        mix(std::lround(ball->vel.y * 4.0f));
    }
    mix(gTiltCode.x / 16);
    mix(gTiltCode.y / 16);
    return hash;
}

std::vector<SMove> Backtrack(const std::vector<SNode>& nodes, int node,
                             const std::vector<SMove>& moves) {
    std::vector<SMove> plan;
    // Stopping at node 0 leaves out its placeholder move. The walk runs from the last move to the
    // first, hence the reverse.
    for (int at = node; at > 0; at = nodes[static_cast<size_t>(at)].parent)
        plan.push_back(moves[static_cast<size_t>(nodes[static_cast<size_t>(at)].move)]);
    std::reverse(plan.begin(), plan.end());
    return plan;
}

} // namespace

std::vector<SMove> Search_MoveSet(const SSearchSettings& settings) {
    // With the two default strengths the set has 1 + 2 * 8 = 17 moves.
    std::vector<SMove> moves = {{0.0f, 0.0f}};
    for (float strength : settings.strengths)
        for (int k = 0; k < 8; ++k) {
            // Steps of 45 degrees; a diagonal at strength 1 is about (0.71, 0.71), as long as a
            // straight move.
            double angle = k * 0.78539816339744831;
            moves.push_back({static_cast<float>(std::cos(angle) * strength),
                             static_cast<float>(std::sin(angle) * strength)});
        }
    return moves;
}

void Search_ActivateController() {
    gTiltController = &kSearchController;
}

void Search_SetFixedMove(const SMove& move) {
    gFixedMove = move;
}

void Search_SetPlan(const std::vector<SMove>* plan, int segmentTicks) {
    gPlan = plan;
    // At least 1, because ReadMove divides by it.
    gPlanSegmentTicks = segmentTicks > 0 ? segmentTicks : 1;
}

// Start from tick 0: a plan is played back by absolute tick, so its segments line up with the
// searched ones only then. segmentTicks has to be positive, as the depth limit divides by it.
std::vector<SMove> Search_Run(const SSearchSettings& settings) {
    const std::vector<SMove> moves = Search_MoveSet(settings);
    CScorer scorer(settings);
    Search_ActivateController();
    Search_SetPlan(nullptr, settings.segmentTicks);

    std::vector<SNode> nodes = {{-1, 0}};
    std::vector<SBeamState> beam(1);
    World_SaveState(&beam[0].snapshot);
    beam[0].node = 0;
    beam[0].score = scorer.Score();

    // The defaults give 300 * 250 / 20 + 1 = 3751 segments.
    const int maxDepth = static_cast<int>(settings.maxSeconds * 250.0f) / settings.segmentTicks + 1;
    const float step = 1.0f / 250.0f;
    for (int depth = 0; depth < maxDepth; ++depth) {
        std::vector<SBeamState> children;
        // New at each depth, so states merge only with others reached in the same number of
        // segments.
        std::unordered_map<uint64_t, size_t> seen;
        for (const SBeamState& state : beam) {
            for (size_t m = 0; m < moves.size(); ++m) {
                // The previous move left the world elsewhere, so the snapshot goes back before
                // each try.
                World_RestoreState(state.snapshot);
                Search_SetFixedMove(moves[m]);
                for (int t = 0; t < settings.segmentTicks && !gLevelOver; ++t)
                    Game_Advance(step);
                // A timeout is a dead end and gets no node. A level that ends otherwise counts as
                // finished and is returned at once, without comparing scores.
                if (gLevelOver && gTimedOut)
                    continue;
                // Nodes stay even when their state is merged or cut, so the indexes held by
                // children and beam states remain valid.
                nodes.push_back({state.node, static_cast<int>(m)});
                int node = static_cast<int>(nodes.size() - 1);
                if (gLevelOver)
                    return Backtrack(nodes, node, moves);
                float score = scorer.Score();
                uint64_t key = StateKey();
                auto found = seen.find(key);
                if (found != seen.end()) {
                    SBeamState& other = children[found->second];
                    // The better of two like states takes the entry with its own node and
                    // snapshot, so that Backtrack follows the path that led to it.
                    if (score < other.score) {
                        other.score = score;
                        other.node = node;
                        World_SaveState(&other.snapshot);
                    }
                    continue;
                }
                // The index the child is about to get; unlike a pointer it survives the vector
                // growing.
                seen[key] = children.size();
                children.push_back(SBeamState{{}, node, score});
                World_SaveState(&children.back().snapshot);
            }
        }
        if (children.empty())
            break;
        size_t keep = std::min(children.size(), static_cast<size_t>(settings.beamWidth));
        // Only the kept front is put in order, with the best at beam[0]. Ties go to the older
        // node, because partial_sort does not preserve their order and the result has to be
        // repeatable.
        std::partial_sort(children.begin(), children.begin() + static_cast<long>(keep),
                          children.end(), [](const SBeamState& a, const SBeamState& b) {
                              return a.score < b.score || (a.score == b.score && a.node < b.node);
                          });
        children.resize(keep);
        beam.swap(children);
        if (settings.verbose && depth % 25 == 0)
            std::fprintf(stderr, "  t=%.2fs best=%.3f beam=%zu\n",
                         (depth + 1) * settings.segmentTicks / 250.0,
                         static_cast<double>(beam[0].score), beam.size());
        if (settings.verbose && depth % 25 == 0)
            for (const SBallState& ball : beam[0].snapshot.balls)
                std::fprintf(stderr, "    ball (%.2f %.2f)\n", static_cast<double>(ball.pos.x),
                             static_cast<double>(ball.pos.y));
    }
    // Reached when the depth limit is used up or every move from every beam state timed out.
    return {};
}
