// The canvas the game screen draws the walls' outlines on (world/objectcanvas.h): bands
// through the line batch and thin lines in the table's space. Handles belong to the
// level editor, whose canvas adds them; here they draw nothing.
#pragma once

#include "world/objectcanvas.h"

class COutlineCanvas : public CObjectCanvas {
public:
    int ArcSegments(float r, float a) override;
    void BeginOutline() override;
    void OutlinePoint(float x, float y, float z, uint32_t colour) override;
    void EndOutline(int closed) override;
    void Line(Vec3 p1, Vec3 p2, uint32_t colour1, uint32_t colour2) override;
    void Handle(const CHandle&) override {}
};

COutlineCanvas* GameScreen_OutlineCanvas();
