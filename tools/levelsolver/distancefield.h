// Distances over the board to a finish circle, around the walls: a grid flood fill
// (Dijkstra over 8 neighbours) from the finish's middle, with every cell a ball of the
// given radius cannot occupy blocked. The search measures a ball's progress by it, so a
// ball that must go round a wall is not lured into the wall's far side.
#pragma once

#include <vector>

class CDistanceField {
public:
    // Builds the field of the loaded level for finish finishIndex and a ball radius.
    void Build(int finishIndex, float ballRadius);
    // The path length from (x, y) to the finish; a large value where it cannot be reached.
    float At(float x, float y) const;

    static constexpr float kUnreachable = 60.0f;

private:
    static constexpr int kCells = 201; // -5..5 in steps of 0.05
    static constexpr float kStep = 0.05f;
    std::vector<float> distance;
    std::vector<unsigned char> blocked;

    int Index(int ix, int iy) const { return iy * kCells + ix; }
};
