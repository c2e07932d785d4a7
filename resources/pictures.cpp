// The game's pictures among its resources: icon 106 (the window, the report dialogs) and
// bitmap 114 (the DirectX dialog). Both show a steel ball on the orange board, drawn by
// code the first time they are asked for: icon 106 from above, bitmap 114 as the board
// tilted away from the viewer.
#include "resources/resource.h"
#include "resources/resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Colour {
    float r, g, b, a;
};

Colour Over(const Colour& below, const Colour& above) {
    const float a = above.a + below.a * (1.0f - above.a);
    if (a <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const float keep = below.a * (1.0f - above.a);
    return {(above.r * above.a + below.r * keep) / a, (above.g * above.a + below.g * keep) / a,
            (above.b * above.a + below.b * keep) / a, a};
}

Colour Rgb(int r, int g, int b, float alpha = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, alpha};
}

Colour Shade(const Colour& colour, float factor) {
    return {std::min(colour.r * factor, 1.0f), std::min(colour.g * factor, 1.0f),
            std::min(colour.b * factor, 1.0f), colour.a};
}

// The board's colours: the window's background orange, its walls a darker brown.
const Colour kBoard = Rgb(237, 157, 84);
const Colour kWall = Rgb(128, 72, 30);
const Colour kHole = Rgb(46, 26, 12);
const Colour kFinish = Rgb(64, 186, 82);

// What a point of the board's top shows; u and v run 0..1 across the board, v away from
// the viewer's bottom edge.
Colour BoardAt(float u, float v) {
    const float wall = 0.1f;
    if (u < wall || u > 1.0f - wall || v < wall || v > 1.0f - wall)
        return Shade(kWall, 0.85f + 0.3f * v);
    Colour colour = Shade(kBoard, 0.92f + 0.16f * v);
    const float holeU = u - 0.3f, holeV = v - 0.28f;
    if (holeU * holeU + holeV * holeV < 0.11f * 0.11f)
        colour = kHole;
    const float finishU = u - 0.68f, finishV = v - 0.7f;
    const float finish = std::sqrt(finishU * finishU + finishV * finishV);
    if (finish > 0.12f && finish < 0.17f)
        colour = kFinish;
    else if (finish <= 0.12f)
        colour = {(colour.r + kFinish.r) / 2, (colour.g + kFinish.g) / 2,
                  (colour.b + kFinish.b) / 2, 1.0f};
    return colour;
}

// A ball lit from the upper left: shaded sphere, one highlight.
Colour BallAt(float x, float y, float cx, float cy, float radius) {
    const float dx = (x - cx) / radius, dy = (y - cy) / radius;
    const float dd = dx * dx + dy * dy;
    if (dd >= 1.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const float dz = std::sqrt(1.0f - dd);
    // Light from (-0.5, -0.6, 0.62), normalised.
    const float lambert = std::max(0.0f, -0.5f * dx - 0.6f * dy + 0.62f * dz) / 0.9258f;
    const float highlight = std::pow(std::max(0.0f, lambert), 24.0f);
    const float grey = 0.22f + 0.62f * lambert + 0.5f * highlight;
    return {std::min(grey * 0.96f, 1.0f), std::min(grey * 0.98f, 1.0f), std::min(grey, 1.0f), 1.0f};
}

Colour ShadowAt(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy < 1.0f ? Colour{0.0f, 0.0f, 0.0f, 0.35f} : Colour{0, 0, 0, 0};
}

// Icon 106, 32 x 32: the board from above with a rounded outline, transparent around it.
Colour IconAt(float x, float y) {
    const float left = 1.5f, right = 30.5f, corner = 3.5f;
    const float qx = std::max(std::max(left + corner - x, x - (right - corner)), 0.0f);
    const float qy = std::max(std::max(left + corner - y, y - (right - corner)), 0.0f);
    if (qx * qx + qy * qy > corner * corner)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // v grows upwards on the board, as the picture's rows grow downwards.
    const float u = (x - left) / (right - left), v = 1.0f - (y - left) / (right - left);
    Colour colour = BoardAt(u, v);
    colour = Over(colour, ShadowAt(x, y, 14.5f, 14.5f, 6.0f, 6.0f));
    return Over(colour, BallAt(x, y, 13.0f, 13.0f, 6.0f));
}

// Bitmap 114, 120 x 96: a pale sky, the board as a trapezoid tilted away, the ball on it.
Colour DirectXPictureAt(float x, float y) {
    const float t = y / 96.0f;
    Colour colour = Rgb(static_cast<int>(214 + 30 * t), static_cast<int>(228 + 18 * t), 250);
    const float top = 34.0f, bottom = 90.0f;
    if (y >= top && y <= bottom) {
        const float v = (bottom - y) / (bottom - top);
        const float halfWidth = 56.0f - 26.0f * v; // narrower far away
        const float u = (x - (60.0f - halfWidth)) / (2.0f * halfWidth);
        if (u >= 0.0f && u <= 1.0f)
            colour = BoardAt(u, v);
    }
    // The board's front edge, seen from above it.
    if (y > bottom && y <= bottom + 4.0f && x >= 4.0f && x <= 116.0f)
        colour = Shade(kWall, 0.6f);
    colour = Over(colour, ShadowAt(x, y, 52.0f, 64.0f, 12.0f, 5.0f));
    return Over(colour, BallAt(x, y, 50.0f, 52.0f, 11.0f));
}

// Four by four samples a pixel, so that the edges are smooth; 0xAARRGGBB, rows top-down.
std::vector<uint32_t> Draw(int width, int height, Colour (*at)(float x, float y)) {
    const int samples = 4;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Colour c = at(x + (sx + 0.5f) / samples, y + (sy + 0.5f) / samples);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint32_t pixel = 0;
            if (a > 0.0f) {
                const auto channel = [](float value) {
                    return static_cast<uint32_t>(std::lround(std::min(value, 1.0f) * 255.0f));
                };
                pixel = channel(a / (samples * samples)) << 24 | channel(r / a) << 16 |
                        channel(g / a) << 8 | channel(b / a);
            }
            pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    return pixels;
}

struct DrawnPicture {
    ResourcePicture picture;
    std::vector<uint32_t> pixels;

    DrawnPicture(int width, int height, Colour (*at)(float x, float y))
        : pixels(Draw(width, height, at)) {
        picture = {width, height, pixels.data()};
    }
};

} // namespace

const ResourcePicture* GameResources_FindPicture(ResourcePictureKind kind, WORD id) {
    // Drawn once, by whichever thread asks first.
    if (kind == kResourceIcon && id == IDI_TILTORA) {
        static const DrawnPicture icon(32, 32, IconAt);
        return &icon.picture;
    }
    if (kind == kResourceBitmap && id == IDB_DIRECTX) {
        static const DrawnPicture bitmap(120, 96, DirectXPictureAt);
        return &bitmap.picture;
    }
    return nullptr;
}
