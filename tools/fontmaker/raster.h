// Float pictures for composing the logos: coverage masks and premultiplied RGBA layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SColour {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    static SColour FromRgb(uint32_t rgb);
    SColour Mix(const SColour& other, float t) const;
};

struct SMask {
    int width = 0;
    int height = 0;
    std::vector<float> values; // 0..1, rows top first

    SMask() = default;
    SMask(int width, int height) : width(width), height(height), values(size_t(width) * height) {}
    float At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0.0f;
        return values[size_t(y) * width + x];
    }
    float& Ref(int x, int y) { return values[size_t(y) * width + x]; }
    // Adds 8-bit coverage at (x, y) as a union of shapes: 1 - (1 - a)(1 - b).
    void Stamp(const std::vector<uint8_t>& coverage, int coverageWidth, int coverageHeight, int x,
               int y);
};

// Grows the shape by radius pixels with a soft one-pixel edge (outlines, shadow bodies).
SMask Mask_Dilate(const SMask& mask, float radius);
// Separable Gaussian blur.
SMask Mask_Blur(const SMask& mask, float sigma);
// The mask moved by whole pixels.
SMask Mask_Shift(const SMask& mask, int dx, int dy);
// Part of a that b does not cover: a x (1 - b).
SMask Mask_Subtract(const SMask& a, const SMask& b);

// Premultiplied RGBA, 0..1.
struct SLayer {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    SLayer(int width, int height)
        : width(width), height(height), rgba(size_t(width) * height * 4) {}
    void Fill(const SColour& colour, float alpha);
    // Paints colourAt(x, y) through the mask over what is there.
    template <typename ColourAt>
    void PaintOver(const SMask& mask, float opacity, ColourAt colourAt);
    // 32-bit BGRA rows top first, straight (not premultiplied) alpha. Fully transparent
    // texels take the given colour, so that filtering at a sprite's edges does not
    // darken it.
    std::vector<uint8_t> ToBgra(const SColour& transparentColour) const;
};

template <typename ColourAt>
void SLayer::PaintOver(const SMask& mask, float opacity, ColourAt colourAt) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float alpha = mask.At(x, y) * opacity;
            if (alpha <= 0.0f)
                continue;
            const SColour colour = colourAt(x, y);
            float* texel = &rgba[(size_t(y) * width + x) * 4];
            const float keep = 1.0f - alpha;
            texel[0] = colour.r * alpha + texel[0] * keep;
            texel[1] = colour.g * alpha + texel[1] * keep;
            texel[2] = colour.b * alpha + texel[2] * keep;
            texel[3] = alpha + texel[3] * keep;
        }
    }
}
