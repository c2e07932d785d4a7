// Board surfaces, balls and the level background.
#include "art.h"
#include "noise.h"

#include <algorithm>
#include <cmath>

namespace {

// Wood of one plank at a point: long grain along x, growth rings bent by noise.
Rgba WoodGrain(float x, float y, uint32_t seed, const Rgba& light, const Rgba& dark) {
    // Each board its own ring spacing; the rings wander slowly along the board.
    const float spacing = 0.55f + 0.5f * Noise_Hash(static_cast<int>(seed), 3, 41u);
    const float warp = Noise_Fractal(x * 0.008f, y * 0.05f, 4, seed) * 14.0f +
                       Noise_Value(x * 0.03f, y * 0.2f, seed + 3u) * 3.0f;
    const float rings = 0.5f + 0.5f * std::sin((y + warp) * spacing);
    const float fibre = Noise_Fractal(x * 0.05f, y * 1.7f, 3, seed + 7u);
    const float streak = Noise_Value(x * 0.004f, y * 0.35f, seed + 11u);
    float t = rings * 0.5f + fibre * 0.3f + streak * 0.2f;
    t = t * t * (3.0f - 2.0f * t);
    return Mix(light, dark, t * 0.8f);
}

// Darkens towards the rim of a square picture so that the board reads as one piece.
float Vignette(float x, float y, float size) {
    const float dx = std::fabs(x / size - 0.5f) * 2.0f, dy = std::fabs(y / size - 0.5f) * 2.0f;
    const float d = std::max(dx, dy);
    return 1.0f - 0.22f * Smooth(0.72f, 1.0f, d);
}

} // namespace

Canvas Art_BoardWood() {
    const int size = 256;
    const int plankHeight = 32;
    Canvas canvas(size, size);
    const Rgba light = Rgb(0xE2AC6C), dark = Rgb(0xB0703A);
    canvas.Paint([&](float x, float y) {
        const int plank = static_cast<int>(y) / plankHeight;
        // Planks of staggered lengths: each row has one joint at its own place.
        const float joint = 40.0f + std::fmod(static_cast<float>(plank) * 97.0f, 176.0f);
        const int piece = x < joint ? 0 : 1;
        const uint32_t seed = static_cast<uint32_t>(plank * 2 + piece) * 31u + 5u;
        Rgba c = WoodGrain(x + static_cast<float>(piece) * 300.0f, y, seed, light, dark);
        // Each piece its own shade.
        c = Scaled(c, 0.88f + 0.2f * Noise_Hash(plank, piece, 77u));
        // Seams: a dark groove with a light lip below.
        const float inPlank = std::fmod(y, static_cast<float>(plankHeight));
        if (inPlank < 1.2f) {
            c = Scaled(c, 0.55f);
        } else if (inPlank < 2.4f) {
            c = Scaled(c, 1.12f);
        }
        if (std::fabs(x - joint) < 0.8f) {
            c = Scaled(c, 0.6f);
        }
        return Scaled(c, Vignette(x, y, static_cast<float>(size)));
    });
    return canvas;
}

Canvas Art_BoardMaple() {
    // Parquet: squares of short boards, turned by a quarter in a checker pattern.
    const int size = 256, tile = 64, boards = 4;
    Canvas canvas(size, size);
    const Rgba light = Rgb(0xF0CF9A), dark = Rgb(0xCF9A5C);
    canvas.Paint([&](float x, float y) {
        const int tx = static_cast<int>(x) / tile, ty = static_cast<int>(y) / tile;
        const bool turned = ((tx + ty) & 1) != 0;
        float u = std::fmod(x, static_cast<float>(tile)),
              v = std::fmod(y, static_cast<float>(tile));
        if (turned) {
            std::swap(u, v);
        }
        const float boardWidth = static_cast<float>(tile) / boards;
        const int board = static_cast<int>(v / boardWidth);
        const uint32_t seed = static_cast<uint32_t>((ty * 4 + tx) * boards + board) * 13u + 3u;
        Rgba c = WoodGrain(u + static_cast<float>(board) * 50.0f, v * 0.7f, seed, light, dark);
        c = Scaled(c, 0.9f + 0.16f * Noise_Hash(tx * 7 + board, ty, 19u));
        const float across = std::fmod(v, boardWidth);
        if (across < 0.9f) {
            c = Scaled(c, 0.7f);
        }
        const float tileU = std::fmod(x, static_cast<float>(tile)),
                    tileV = std::fmod(y, static_cast<float>(tile));
        if (tileU < 1.0f || tileV < 1.0f) {
            c = Scaled(c, 0.55f);
        }
        return Scaled(c, Vignette(x, y, static_cast<float>(size)));
    });
    return canvas;
}

Canvas Art_Ball(bool mirror) {
    // A polished steel ball reflecting a warm room: cream light above, the orange board
    // around the horizon, dark wood below. The game tints it red or blue for magnetism.
    const int size = 128;
    const float centre = size * 0.5f, radius = size * 0.5f - 2.5f;
    Canvas canvas(size, size);
    const Rgba sky = Rgb(0xFFF6E8), horizon = Rgb(0xD9985A), ground = Rgb(0x3A2212);
    canvas.Fill([&](float x, float y) { return SdCircle(x, y, centre, centre, radius); },
                [&](float x, float y) {
                    const float nx = (x - centre) / radius, ny = (y - centre) / radius;
                    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                    // Reflected view ray (viewer along +z): its height picks the colour.
                    const float ry = 2.0f * nz * ny; // screen down is positive
                    const float up = -ry;
                    Rgba env = up > 0.0f ? Mix(horizon, sky, Smooth(0.0f, 0.8f, up))
                                         : Mix(horizon, ground, Smooth(0.0f, 0.5f, -up));
                    const float fresnel = 0.55f + 0.45f * std::pow(1.0f - nz, 2.0f);
                    const Rgba steel = Rgb(0x8C8A88);
                    Rgba c = Mix(steel, env, fresnel);
                    // Light from the upper left: diffuse and a sharp highlight.
                    const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
                    const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
                    c = Scaled(c, 0.55f + 0.55f * diffuse);
                    const float hx = lx, hy = ly, hz = lz + 1.0f;
                    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
                    const float highlight =
                        std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 60.0f);
                    c = Mix(c, Rgb(0xFFFFFF), Clamp01(highlight * 1.2f));
                    // Rim shade.
                    c = Scaled(c, 1.0f - 0.35f * std::pow(1.0f - nz, 3.0f));
                    return c;
                });
    if (mirror) {
        // Seen in the board below: upside down and dimmer.
        canvas = canvas.Mirrored(false);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                Rgba& p = canvas.At(x, y);
                p = Scaled(p, 0.7f);
            }
        }
    }
    canvas.ClearBorder(1);
    return canvas;
}

Canvas Art_Background() {
    // Behind the table: a warm glow in the middle fading to dark wood brown, with soft
    // out-of-focus light spots and faint rays turning around the centre.
    const int width = 1024, height = 768;
    Canvas canvas(width, height);
    const Rgba glow = Rgb(0xF2A860), mid = Rgb(0xA85A28), edge = Rgb(0x2A140A);
    canvas.Paint([&](float x, float y) {
        const float dx = (x - width * 0.5f) / (width * 0.5f),
                    dy = (y - height * 0.42f) / (height * 0.5f);
        const float d = std::sqrt(dx * dx + dy * dy);
        Rgba c = d < 0.6f ? Mix(glow, mid, Smooth(0.0f, 0.6f, d))
                          : Mix(mid, edge, Smooth(0.6f, 1.45f, d));
        const float angle = std::atan2(dy, dx);
        const float rays = 0.5f + 0.5f * std::sin(angle * 12.0f + d * 2.0f);
        c = Scaled(c, 1.0f + 0.06f * rays * (1.0f - Clamp01(d)));
        const float grain = Noise_Fractal(x * 0.004f, y * 0.004f, 4, 11u);
        c = Scaled(c, 0.92f + 0.16f * grain);
        return c;
    });
    for (int i = 0; i < 26; ++i) {
        const float bx = Noise_Hash(i, 1, 91u) * width, by = Noise_Hash(i, 2, 91u) * height;
        const float br = 18.0f + Noise_Hash(i, 3, 91u) * 70.0f;
        const float strength = 0.05f + 0.09f * Noise_Hash(i, 4, 91u);
        canvas.Fill([=](float x, float y) { return SdCircle(x, y, bx, by, br); },
                    [=](float x, float y) {
                        const float r = std::hypot(x - bx, y - by) / br;
                        return Rgba{1.0f, 0.86f, 0.62f, strength * (0.6f + 0.4f * r)};
                    });
    }
    return canvas;
}
