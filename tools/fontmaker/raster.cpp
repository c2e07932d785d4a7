/*
 * Does the pixel arithmetic for composed pictures: glyph coverage is gathered in float masks,
 * masks are grown, blurred, shifted or cut, and a layer painted through them is turned into bytes.
 * The mask operations leave their inputs alone and return a new mask, so calls can be nested. They
 * read through At, which gives 0 outside the picture, so shapes fade or end at the border rather
 * than wrap.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

SColour SColour::FromRgb(uint32_t rgb) {
    SColour colour;
    colour.r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    colour.g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    colour.b = static_cast<float>(rgb & 0xFF) / 255.0f;
    return colour;
}

SColour SColour::Mix(const SColour& other, float t) const {
    SColour colour;
    colour.r = r + (other.r - r) * t;
    colour.g = g + (other.g - g) * t;
    colour.b = b + (other.b - b) * t;
    return colour;
}

void SMask::Stamp(const std::vector<uint8_t>& coverage, int coverageWidth, int coverageHeight,
                  int x, int y) {
    for (int row = 0; row < coverageHeight; ++row) {
        const int ty = y + row;
        // Clipping row by row and column by column lets a glyph hang over any edge, since Ref does
        // no bounds check.
        if (ty < 0 || ty >= height)
            continue;
        for (int column = 0; column < coverageWidth; ++column) {
            const int tx = x + column;
            if (tx < 0 || tx >= width)
                continue;
            const float value =
                static_cast<float>(coverage[size_t(row) * coverageWidth + column]) / 255.0f;
            float& target = Ref(tx, ty);
            // Overlapping glyph edges build up without passing 1: 0.5 over 0.5 gives 0.75, where a
            // plain sum could overflow the range.
            target = 1.0f - (1.0f - target) * (1.0f - value);
        }
    }
}

SMask Mask_Dilate(const SMask& mask, float radius) {
    SMask result(mask.width, mask.height);
    // The weight below reaches zero at radius + 0.5, so this window misses nothing: radius 2.2
    // gives a reach of 4.
    const int reach = static_cast<int>(std::ceil(radius + 1.0f));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const float value = mask.At(x + dx, y + dy);
                    // The weight is at most 1, so such a neighbour cannot raise best, and the
                    // square root is saved.
                    if (value <= best)
                        continue;
                    const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // With radius 2.2, a neighbour 2 pixels away counts 0.7 and one 3 pixels away
                    // counts 0.
                    const float weight = std::clamp(radius + 0.5f - distance, 0.0f, 1.0f);
                    best = std::max(best, value * weight);
                }
            result.Ref(x, y) = best;
        }
    return result;
}

SMask Mask_Blur(const SMask& mask, float sigma) {
    // Sigma must be above zero, as the exponent divides by it. Sigma 2 gives a reach of 6, so 13
    // weights.
    const int reach = static_cast<int>(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(size_t(reach) * 2 + 1);
    float sum = 0.0f;
    for (int i = -reach; i <= reach; ++i) {
        const float value = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        kernel[size_t(i + reach)] = value;
        sum += value;
    }
    // Weights summing to 1 keep the inside of a large shape at its full value.
    for (float& value : kernel)
        value /= sum;
    SMask across(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float total = 0.0f;
            for (int i = -reach; i <= reach; ++i)
                total += mask.At(x + i, y) * kernel[size_t(i + reach)];
            across.Ref(x, y) = total;
        }
    SMask result(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float total = 0.0f;
            // Reads the finished horizontal pass, so the two passes together equal a full square
            // kernel at far less cost.
            for (int i = -reach; i <= reach; ++i)
                total += across.At(x, y + i) * kernel[size_t(i + reach)];
            result.Ref(x, y) = total;
        }
    return result;
}

SMask Mask_Shift(const SMask& mask, int dx, int dy) {
    SMask result(mask.width, mask.height);
    // Each target pixel looks back to its source, so positive offsets move the shape right and
    // down.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            result.Ref(x, y) = mask.At(x - dx, y - dy);
    return result;
}

SMask Mask_Subtract(const SMask& a, const SMask& b) {
    SMask result(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            result.Ref(x, y) = a.At(x, y) * (1.0f - b.At(x, y));
    return result;
}

// Replaces what the layer held instead of blending, and multiplies by alpha to keep the texels
// premultiplied.
void SLayer::Fill(const SColour& colour, float alpha) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 0] = colour.r * alpha;
        rgba[i + 1] = colour.g * alpha;
        rgba[i + 2] = colour.b * alpha;
        rgba[i + 3] = alpha;
    }
}

namespace {

uint8_t ToByte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

std::vector<uint8_t> SLayer::ToBgra(const SColour& transparentColour) const {
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const float* texel = &rgba[i * 4];
        const uint8_t alpha = ToByte(texel[3]);
        uint8_t* out = &bgra[i * 4];
        // Testing the rounded byte also catches tiny alphas and keeps the division below away from
        // zero.
        if (alpha == 0) {
            out[0] = ToByte(transparentColour.b);
            out[1] = ToByte(transparentColour.g);
            out[2] = ToByte(transparentColour.r);
        } else {
            // Undoes the premultiplication: 0.4 stored at alpha 0.5 becomes 0.8, byte 204.
            out[0] = ToByte(texel[2] / texel[3]);
            out[1] = ToByte(texel[1] / texel[3]);
            out[2] = ToByte(texel[0] / texel[3]);
        }
        out[3] = alpha;
    }
    return bgra;
}
