// What the level objects draw their editor outlines and handles on. The simulation
// draws nothing itself: the objects work out the points of their outlines, guide lines
// and handles, and hand them to the canvas that the level editor installs (as a
// physics engine hands its shapes to a debug-draw interface). Without a canvas the
// drawing slots only do their bookkeeping (the colour, the handle list).
#pragma once

#include "core/vec3.h"

#include <cstdint>

struct CHandle;

class CObjectCanvas {
public:
    virtual ~CObjectCanvas() = default;
    // Segments for an arc of radius r over angle a, as the game's meshes divide it.
    virtual int ArcSegments(float r, float a) = 0;
    // An outline band gathered point by point (table points), then drawn open or closed.
    virtual void BeginOutline() = 0;
    virtual void OutlinePoint(float x, float y, float z, uint32_t colour) = 0;
    virtual void EndOutline(int closed) = 0;
    // A thin line in the table's space, its colour fading from colour1 to colour2.
    virtual void Line(Vec3 p1, Vec3 p2, uint32_t colour1, uint32_t colour2) = 0;
    virtual void Handle(const CHandle& handle) = 0;
};

// The canvas drawing goes to from now on; null stops drawing.
void LevelObjects_SetCanvas(CObjectCanvas* canvas);
CObjectCanvas* LevelObjects_Canvas();
