/*
 * Passes the points given between BeginOutline and EndOutline to the shared line batch, flushed at
 * the end, while Line goes to DrawWorldLine. The canvas holds no state, so one static instance is
 * enough.
 */
#include "gamescreen/outlinecanvas.h"

#include "graphics/linebatch.h"
#include "graphics/primitives.h"

namespace {

COutlineCanvas gOutlineCanvas;

} // namespace

int COutlineCanvas::ArcSegments(float r, float a) {
    return ArcSegmentCount(r, a);
}

void COutlineCanvas::BeginOutline() {
    LineBatch_Begin();
}

void COutlineCanvas::OutlinePoint(float x, float y, float z, uint32_t colour) {
    LineBatch_Add(x, y, z, colour);
}

void COutlineCanvas::EndOutline(int closed) {
    LineBatch_Flush(closed);
}

void COutlineCanvas::Line(Vec3 p1, Vec3 p2, uint32_t colour1, uint32_t colour2) {
    DrawWorldLine(p1, p2, colour1, colour2);
}

COutlineCanvas* GameScreen_OutlineCanvas() {
    return &gOutlineCanvas;
}
