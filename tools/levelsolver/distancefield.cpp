/*
 * Works out how far a ball of one radius has to roll to one finish, around the obstacles, from the
 * points of a grid over the board. Build marks the cells the ball's centre cannot occupy, prices
 * the others and floods outward from the finish with Dijkstra's algorithm. At then reads the
 * result for a free position, so it needs a Build first. The obstacles are taken as they stand
 * during Build; later changes call for a new one.
 */
#include "distancefield.h"

#include "world/level.h"

#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace {

// Cells closer than the ball's radius plus this to a wall count as blocked, so paths
// keep a little clear of corners.
const float kWallMargin = 0.03f;
// Rolling through a hole costs this much more: the bowl holds balls back.
const float kHoleCostFactor = 2.5f;

} // namespace

void CDistanceField::Build(int finishIndex, float ballRadius) {
    const int cells = kCells * kCells;
    distance.assign(cells, kUnreachable);
    blocked.assign(cells, 0);
    std::vector<float> stepCost(cells, 1.0f);

    for (int iy = 0; iy < kCells; ++iy) {
        for (int ix = 0; ix < kCells; ++ix) {
            Vec3 p = {-5.0f + kStep * ix, -5.0f + kStep * iy, ballRadius};
            int cell = Index(ix, iy);
            // A ball of radius 0.2 keeps its centre within 4.8 of the middle on each axis.
            if (std::fabs(p.x) > 5.0f - ballRadius || std::fabs(p.y) > 5.0f - ballRadius) {
                blocked[cell] = 1;
                continue;
            }
            for (CWall* wall : gWalls) {
                Vec3 q;
                // For radius 0.2 a wall closer than 0.23 blocks the cell.
                if (wall->ClosestPoint(p, ballRadius, &q) < ballRadius + kWallMargin) {
                    blocked[cell] = 1;
                    break;
                }
            }
            for (const CMushroom* spring : gMushrooms)
                if (std::hypot(p.x - spring->center.x, p.y - spring->center.y) <
                    spring->radius + ballRadius)
                    blocked[cell] = 1;
            for (const CHole* hole : gHoles)
                if (std::hypot(p.x - hole->center.x, p.y - hole->center.y) < hole->radius)
                    stepCost[cell] = kHoleCostFactor;
        }
    }

    using SEntry = std::pair<float, int>;
    // std::greater turns the queue into a min-heap, so the nearest cell comes out first.
    std::priority_queue<SEntry, std::vector<SEntry>, std::greater<SEntry>> open;
    const CFinish* finish = gFinishes[static_cast<uint32_t>(finishIndex)];
    for (int iy = 0; iy < kCells; ++iy)
        for (int ix = 0; ix < kCells; ++ix) {
            float x = -5.0f + kStep * ix, y = -5.0f + kStep * iy;
            int cell = Index(ix, iy);
            // Only the inner half of the circle counts as arrived. If no open cell lies there,
            // nothing is seeded and the whole field stays kUnreachable.
            if (!blocked[cell] &&
                std::hypot(x - finish->center.x, y - finish->center.y) < finish->radius * 0.5f) {
                distance[cell] = 0.0f;
                open.push({0.0f, cell});
            }
        }
    // The four straight steps have to come first, since k < 4 picks the step length below.
    const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    const int dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!open.empty()) {
        SEntry top = open.top();
        open.pop();
        // A cell is pushed again whenever its distance drops; the older, longer entries are
        // skipped here.
        if (top.first > distance[top.second])
            continue;
        int ix = top.second % kCells, iy = top.second / kCells;
        for (int k = 0; k < 8; ++k) {
            int nx = ix + dx[k], ny = iy + dy[k];
            if (nx < 0 || ny < 0 || nx >= kCells || ny >= kCells)
                continue;
            int next = Index(nx, ny);
            if (blocked[next])
                continue;
            // The cell being entered sets the price: a straight step onto a hole cell costs 2.5 *
            // kStep, a diagonal one about 3.54 * kStep.
            float length = (k < 4 ? kStep : kStep * 1.4142135f) * stepCost[next];
            float candidate = top.first + length;
            if (candidate < distance[next]) {
                distance[next] = candidate;
                open.push({candidate, next});
            }
        }
    }
}

float CDistanceField::At(float x, float y) const {
    float fx = (x + 5.0f) / kStep, fy = (y + 5.0f) / kStep;
    int ix = static_cast<int>(std::lround(fx)), iy = static_cast<int>(std::lround(fy));
    // Radius 0 tries the nearest cell alone; the square then grows to at most 4 cells each way and
    // stops at the first size holding a reachable cell. With none, the answer is kUnreachable.
    float best = kUnreachable;
    // A ball pressed against a wall sits in a blocked cell: take the nearest open one.
    for (int radius = 0; radius <= 4 && best >= kUnreachable; ++radius)
        for (int oy = -radius; oy <= radius; ++oy)
            for (int ox = -radius; ox <= radius; ++ox) {
                int cx = ix + ox, cy = iy + oy;
                if (cx < 0 || cy < 0 || cx >= kCells || cy >= kCells)
                    continue;
                int cell = Index(cx, cy);
                if (blocked[cell] || distance[cell] >= kUnreachable)
                    continue;
                // Adding the straight way to the cell's centre lets the result change within a
                // cell, not just at its borders.
                float gap = std::hypot(fx - cx, fy - cy) * kStep;
                if (distance[cell] + gap < best)
                    best = distance[cell] + gap;
            }
    return best;
}
