// Decals and sprites of the game screen: finish spiral, shadows, holes, springs, magnets,
// the frame around the board, the outline band, the replay sign and the finish digits.
#include "art.h"
#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const float kPi = 3.14159265f;

float Radius(float x, float y, float c) {
    return std::hypot(x - c, y - c);
}

} // namespace

Canvas Art_Finish() {
    // Three spiral arms in warm yellow over a see-through disc, inside a cream ring. The
    // gaps stay translucent: the same picture turns over a ball that sits in a finish.
    const int size = 256;
    const float c = size * 0.5f, outer = c - 3.0f;
    Canvas canvas(size, size);
    canvas.Fill([&](float x, float y) { return SdCircle(x, y, c, c, outer); },
                [&](float x, float y) {
                    const float r = Radius(x, y, c) / outer;
                    const float angle = std::atan2(y - c, x - c);
                    const float arm = 0.5f + 0.5f * std::sin(angle * 3.0f + r * 9.0f);
                    const float armShape = Smooth(0.35f, 0.75f, arm);
                    const Rgba armColour = Mix(Rgb(0xFFF3B0), Rgb(0xF08A2A), r);
                    const Rgba gap = Rgb(0xB9531A, 0.28f);
                    Rgba colour = Mix(gap, WithAlpha(armColour, 0.9f), armShape);
                    // A bright eye in the middle.
                    colour = Mix(colour, Rgb(0xFFFBE6, 0.95f), 1.0f - Smooth(0.0f, 0.16f, r));
                    // The rim: a dark line outside a cream band.
                    if (r > 0.86f) {
                        const float band = Smooth(0.86f, 0.9f, r);
                        colour = Mix(colour, Rgb(0xFFE7B8, 0.95f), band);
                        colour = Mix(colour, Rgb(palette::kBrown, 0.95f), Smooth(0.95f, 0.99f, r));
                    }
                    return colour;
                });
    canvas.ClearBorder(2);
    return canvas;
}

Canvas Art_BallShadow() {
    const int size = 64;
    const float c = size * 0.5f;
    Canvas canvas(size, size);
    canvas.Paint([&](float x, float y) {
        const float r = Radius(x, y, c) / (c - 2.0f);
        const float a = r >= 1.0f ? 0.0f : std::pow(1.0f - r * r, 1.6f) * 0.7f;
        return Rgba{0.0f, 0.0f, 0.0f, a};
    });
    canvas.ClearBorder(1);
    return canvas;
}

Canvas Art_Hole() {
    // A bowl sunk into the board: a dark soft rim, a shaded slope lit from the upper left
    // (so its lower right catches the light) and a black pit.
    const int size = 128;
    const float c = size * 0.5f, outer = c - 2.0f;
    Canvas canvas(size, size);
    canvas.Fill([&](float x, float y) { return SdCircle(x, y, c, c, outer); },
                [&](float x, float y) {
                    const float dx = (x - c) / outer, dy = (y - c) / outer;
                    const float r = std::sqrt(dx * dx + dy * dy);
                    const float facing = r > 0.0f ? (dx * 0.6f + dy * 0.8f) / r : 0.0f;
                    Rgba slope = Mix(Rgb(0x2A160B), Rgb(0x8A5A32), 0.5f + 0.5f * facing);
                    slope = Scaled(slope, 0.4f + 0.6f * Smooth(0.3f, 0.9f, r));
                    Rgba colour = Mix(Rgb(0x050302), slope, Smooth(0.25f, 0.55f, r));
                    const float alpha = 1.0f - Smooth(0.86f, 1.0f, r) * 0.85f;
                    return WithAlpha(colour, alpha);
                });
    canvas.ClearBorder(1);
    return canvas;
}

Canvas Art_Spring() {
    // A metal cap with turned rings; the game darkens it to black and flashes it bright
    // when a ball is kicked.
    const int size = 128;
    const float c = size * 0.5f, outer = c - 2.5f;
    Canvas canvas(size, size);
    canvas.Fill([&](float x, float y) { return SdCircle(x, y, c, c, outer); },
                [&](float x, float y) {
                    const float r = Radius(x, y, c) / outer;
                    const float rings = 0.5f + 0.5f * std::cos(r * 34.0f);
                    Rgba colour = Mix(Rgb(0xFFF4D8), Rgb(0xE8B060), rings * 0.6f);
                    colour = Mix(colour, Rgb(0xFFFFFF), 1.0f - Smooth(0.0f, 0.25f, r));
                    colour = Mix(colour, Rgb(0x9A6030), Smooth(0.88f, 1.0f, r));
                    return colour;
                });
    canvas.ClearBorder(1);
    return canvas;
}

Canvas Art_Magnet(bool positive) {
    // The field as rings fading outwards, with a solid core: red pulls, blue pushes.
    const int size = 128;
    const float c = size * 0.5f, outer = c - 2.0f;
    const Rgba core = positive ? Rgb(0xFF4A3A) : Rgb(0x3A7CFF);
    const Rgba pale = positive ? Rgb(0xFFB49A) : Rgb(0xA8CCFF);
    Canvas canvas(size, size);
    canvas.Fill([&](float x, float y) { return SdCircle(x, y, c, c, outer); },
                [&](float x, float y) {
                    const float r = Radius(x, y, c) / outer;
                    const float angle = std::atan2(y - c, x - c);
                    // Circular slices: rings cut into eight sectors.
                    const float rings = Smooth(0.3f, 0.7f, 0.5f + 0.5f * std::cos(r * 28.0f));
                    const float sectors = Smooth(0.1f, 0.3f, std::fabs(std::sin(angle * 4.0f)));
                    const float fade = std::pow(1.0f - r, 0.8f);
                    float alpha = (0.35f + 0.6f * rings * (0.5f + 0.5f * sectors)) * fade;
                    Rgba colour = Mix(core, pale, rings * 0.5f);
                    if (r < 0.22f) {
                        colour = Mix(Rgb(0xFFFFFF), core, Smooth(0.0f, 0.2f, r));
                        alpha = std::max(alpha, 1.0f - Smooth(0.18f, 0.22f, r));
                    }
                    return WithAlpha(colour, alpha);
                });
    canvas.ClearBorder(1);
    return canvas;
}

Canvas Art_BoardRim() {
    // Read along one column from the inner edge (top row) to the outer edge (bottom): a
    // light lip, a rounded brown top and a dark outer edge.
    Canvas canvas(32, 64);
    canvas.Paint([](float, float y) {
        const float v = y / 64.0f;
        const float bulge = std::sin(Clamp01((v - 0.08f) / 0.84f) * kPi);
        Rgba colour = Mix(Rgb(0x4A2510), Rgb(0xC27A3E), bulge);
        colour = Mix(colour, Rgb(0xFFE2B0), Clamp01(1.0f - std::fabs(v - 0.3f) * 12.0f) * 0.6f);
        if (v < 0.06f) {
            colour = Rgb(0xFFD9A0);
        }
        if (v > 0.94f) {
            colour = Rgb(0x2A140A);
        }
        return colour;
    });
    return canvas;
}

Canvas Art_Line() {
    // Across the band (top row to bottom row): opaque white in the middle, soft edges.
    Canvas canvas(16, 32);
    canvas.Paint([](float, float y) {
        const float d = std::fabs(y / 32.0f - 0.5f) * 2.0f;
        return Rgba{1.0f, 1.0f, 1.0f, 1.0f - Smooth(0.35f, 1.0f, d)};
    });
    return canvas;
}

Canvas Art_ReplaySign() {
    const int size = 32;
    Canvas canvas(size, size);
    canvas.Fill([](float x, float y) { return SdCircle(x, y, 16.0f, 16.0f, 14.5f); },
                Rgb(palette::kCream));
    canvas.Fill([](float x, float y) { return SdCircle(x, y, 16.0f, 16.0f, 12.5f); },
                [](float, float y) { return Mix(Rgb(0xF0503A), Rgb(0xA81E14), y / 32.0f); });
    TextStyle style;
    style.pixelSize = 19;
    style.fill = [](float, float) { return Rgb(0xFFFFFF); };
    Lettering_Draw(canvas, "R", 16.5f, 16.0f, style);
    canvas.ClearBorder(1);
    return canvas;
}

Canvas Art_Digit(int digit) {
    const int size = 64;
    Canvas canvas(size, size);
    TextStyle style;
    style.pixelSize = 56;
    style.fill = [](float, float y) { return Mix(Rgb(0xFFFFFF), Rgb(0xFFE2A8), y / 64.0f); };
    style.outlineWidth = 3.5f;
    style.outline = Rgb(palette::kDarkBrown);
    style.shadowBlur = 2;
    style.shadowOffset = 2;
    style.shadow = Rgb(0x000000, 0.6f);
    Lettering_Draw(canvas, std::to_string(digit), 31.0f, 31.0f, style);
    canvas.ClearBorder(1);
    return canvas;
}
