// The level editor's handle icons (32 x 32, drawn turned for scale handles) and their
// shadows.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace palette;

float MoveShape(float x, float y) {
    // Four arrows from the centre.
    float d = 1e3f;
    const float c = 16.0f;
    for (int k = 0; k < 4; ++k) {
        // The comparisons yield the directions (1, 0), (-1, 0), (0, 1) and (0, -1) for k = 0 to 3.
        const float dx = (k == 0) - (k == 1) + 0.0f, dy = (k == 2) - (k == 3) + 0.0f;
        d = std::min(d, SdSegment(x, y, c, c, c + dx * 9.0f, c + dy * 9.0f, 1.6f));
        const float tx = c + dx * 14.0f, ty = c + dy * 14.0f, bx = c + dx * 8.0f,
                    by = c + dy * 8.0f;
        // (-dy, dx) is the perpendicular that spreads the head's base. For k = 0 the tip is (30,
        // 16) and the base corners are (24, 21) and (24, 11); the shaft runs to 25, so no gap
        // shows.
        d = std::min(
            d, SdPolygon(x, y,
                         {tx, ty, bx - dy * 5.0f, by + dx * 5.0f, bx + dy * 5.0f, by - dx * 5.0f}));
    }
    return d;
}

float ScaleShape(float x, float y) {
    // One double-headed arrow along the icon's x axis.
    float d = SdSegment(x, y, 8.0f, 16.0f, 24.0f, 16.0f, 1.8f);
    d = std::min(d, SdPolygon(x, y, {2.5f, 16.0f, 10.0f, 10.0f, 10.0f, 22.0f}));
    d = std::min(d, SdPolygon(x, y, {29.5f, 16.0f, 22.0f, 10.0f, 22.0f, 22.0f}));
    return d;
}

} // namespace

Canvas Art_EditorIcon(bool scale, bool shadow) {
    Canvas c(32, 32);
    const DistanceFn shape = scale ? DistanceFn(ScaleShape) : DistanceFn(MoveShape);
    if (shadow) {
        Canvas solid(32, 32);
        // Subtracting 1.5 grows the shape by 1.5 pixels. The shadow uses the same grown shape as
        // the icon's dark rim, so both images share one silhouette.
        solid.Fill([&](float x, float y) { return shape(x, y) - 1.5f; }, Rgb(0));
        c = solid.Shadow(1, Rgb(0x000000, 0.6f));
    } else {
        c.Fill([&](float x, float y) { return shape(x, y) - 1.5f; }, Rgb(kDarkBrown));
        // Filled last, at the original size, which leaves the rim visible around it.
        c.Fill(shape, [](float, float y) { return Mix(Rgb(0xFFFFFF), Rgb(0xFFC070), y / 32.0f); });
    }
    c.ClearBorder(1);
    return c;
}
