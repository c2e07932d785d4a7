/*
 * Rasterises shapes and composites images in a float RGBA array stored row by row. Fill turns a
 * signed distance into coverage and passes each touched pixel to Blend, which Draw also uses,
 * while Paint and Put overwrite pixels, alpha included. Crop, Shadow, Mirrored and Downscaled
 * return new canvases and leave their source unchanged; BleedIntoTransparent and ClearBorder work
 * in place. Because colour is stored independently of alpha, code that averages colours has to
 * weight them by alpha and divide the weight out again.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

// Red sits in bits 16 to 23 and higher bits are masked off: 0xFF8000 gives r = 1, g = 128 / 255 =
// 0.502, b = 0.
Rgba Rgb(uint32_t rgb, float alpha) {
    Rgba c;
    c.r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(rgb & 0xFF) / 255.0f;
    c.a = alpha;
    return c;
}

// t is not clamped, so a gradient extrapolates beyond its two end colours when t leaves 0..1.
// Alpha is interpolated along with the colour.
Rgba Mix(const Rgba& from, const Rgba& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Rgba WithAlpha(const Rgba& colour, float alpha) {
    return {colour.r, colour.g, colour.b, alpha};
}

// Each channel is capped on its own, so strong brightening shifts the hue: (0.8, 0.4, 0.2) times 2
// gives (1.0, 0.8, 0.4).
Rgba Scaled(const Rgba& colour, float factor) {
    return {std::min(colour.r * factor, 1.0f), std::min(colour.g * factor, 1.0f),
            std::min(colour.b * factor, 1.0f), colour.a};
}

float Clamp01(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Cubic ease with zero slope at both ends. The edges must differ, since their distance is the
// divisor. Smooth(0.5, 1.0, 0.625) has t = 0.25 and returns 0.0625 * 2.5 = 0.156.
float Smooth(float edge0, float edge1, float value) {
    const float t = Clamp01((value - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float SdCircle(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

float SdBox(float x, float y, float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    // The radius is taken off the half extents here and added back by the final subtraction, so
    // rounded corners stay within left..right and top..bottom. It should not exceed half the
    // shorter side.
    const float hx = (right - left) * 0.5f - radius, hy = (bottom - top) * 0.5f - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Inside the shrunken box the first term is 0 and the larger of qx and qy gives the nearest
    // side. For a 10 x 10 box with radius 2 the centre yields 0 - 3 - 2 = -5.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdSegment(float x, float y, float x0, float y0, float x1, float y1, float halfWidth) {
    const float px = x - x0, py = y - y0, dx = x1 - x0, dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    // Clamping the projection to the segment gives round ends: for (0, 0) to (10, 0), the point
    // (13, 4) has h = 1.3, cut to 1, and lies 5 from the end. A zero-length segment acts as a
    // circle.
    const float h = lengthSquared > 0.0f ? Clamp01((px * dx + py * dy) / lengthSquared) : 0.0f;
    return std::hypot(px - dx * h, py - dy * h) - halfWidth;
}

// The size comes from the nearest edge and the sign from even-odd crossing counts, so either
// winding works. j starts at the last vertex, which closes the outline; an empty list returns 1e30
// and thus covers nothing.
float SdPolygon(float x, float y, const std::vector<float>& xy) {
    const size_t n = xy.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        best = std::min(best, SdSegment(x, y, xi, yi, xj, yj, 0.0f));
        // The first test passes only when the edge spans y, which rules out a zero divisor, and
        // its half-open comparison counts a vertex shared by two edges once.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, const Rgba& colour, float coverage) {
    // Clipping here lets Draw and the lettering code place images partly off the canvas.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const float sa = Clamp01(colour.a * coverage);
    if (sa <= 0.0f) {
        return;
    }
    Rgba& d = At(x, y);
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f) {
        return;
    }
    // Dividing by outA keeps the stored colour unpremultiplied: white at sa = 0.5 over an empty
    // pixel stays white with alpha 0.5, and over opaque black it becomes 0.5 grey with alpha 1.
    const float keep = d.a * (1.0f - sa);
    d.r = (colour.r * sa + d.r * keep) / outA;
    d.g = (colour.g * sa + d.g * keep) / outA;
    d.b = (colour.b * sa + d.b * keep) / outA;
    d.a = outA;
}

void Canvas::Fill(const DistanceFn& shape, const ShaderFn& shader) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // A distance of 0 gives half coverage, -0.5 or less gives full and 0.5 or more gives
            // none. Shapes must therefore return distances in pixels near their edge, or the edge
            // turns harder or softer.
            const float coverage = Clamp01(0.5f - shape(px, py));
            if (coverage > 0.0f) {
                Blend(x, y, shader(px, py), coverage);
            }
        }
    }
}

void Canvas::Fill(const DistanceFn& shape, const Rgba& colour) {
    Fill(shape, [&colour](float, float) { return colour; });
}

void Canvas::Paint(const ShaderFn& shader) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            At(x, y) = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        }
    }
}

void Canvas::Draw(const Canvas& source, int x, int y, float opacity) {
    for (int sy = 0; sy < source.height_; ++sy) {
        for (int sx = 0; sx < source.width_; ++sx) {
            Blend(x + sx, y + sy, source.At(sx, sy), opacity);
        }
    }
}

void Canvas::Put(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        for (int sx = 0; sx < source.width_; ++sx) {
            // At does no bounds check, so the clipping has to happen here.
            if (x + sx >= 0 && y + sy >= 0 && x + sx < width_ && y + sy < height_) {
                At(x + sx, y + sy) = source.At(sx, sy);
            }
        }
    }
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int sy = 0; sy < height; ++sy) {
        for (int sx = 0; sx < width; ++sx) {
            // Reads past the right or bottom edge repeat the last column or row: on a canvas 64
            // wide, x = 60 with width 8 reads column 63 for the last five pixels. x and y must not
            // be negative.
            out.At(sx, sy) = At(std::min(x + sx, width_ - 1), std::min(y + sy, height_ - 1));
        }
    }
    return out;
}

Canvas Canvas::Shadow(int blurRadius, const Rgba& colour) const {
    // Two box blurs in each direction come close to a Gaussian.
    std::vector<float> alpha(pixels_.size()), scratch(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) {
        alpha[i] = pixels_[i].a;
    }
    auto blur = [&](bool horizontal) {
        const int n = horizontal ? width_ : height_, lines = horizontal ? height_ : width_;
        for (int line = 0; line < lines; ++line) {
            for (int i = 0; i < n; ++i) {
                float sum = 0.0f;
                for (int k = -blurRadius; k <= blurRadius; ++k) {
                    const int j = i + k;
                    // Samples off the canvas count as zero while the divisor stays the full
                    // window, so the shadow fades towards the canvas border. Callers need a margin
                    // of twice the radius, the reach of two passes.
                    if (j >= 0 && j < n) {
                        sum += horizontal ? alpha[static_cast<size_t>(line) * width_ + j]
                                          : alpha[static_cast<size_t>(j) * width_ + line];
                    }
                }
                const size_t at = horizontal ? static_cast<size_t>(line) * width_ + i
                                             : static_cast<size_t>(i) * width_ + line;
                scratch[at] = sum / static_cast<float>(2 * blurRadius + 1);
            }
        }
        alpha.swap(scratch);
    };
    // Radius 0 skips the blur, which turns this method into a plain recolouring; Lettering_Draw
    // uses that for outlines.
    for (int pass = 0; pass < 2 && blurRadius > 0; ++pass) {
        blur(true);
        blur(false);
    }
    Canvas out(width_, height_);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        out.pixels_[i] = WithAlpha(colour, colour.a * alpha[i]);
    }
    return out;
}

void Canvas::BleedIntoTransparent(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Reading from pixels_ and writing to next makes each pass grow the colour by exactly one
        // ring, whatever the scan order.
        std::vector<Rgba> next = pixels_;
        bool changed = false;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (At(x, y).a != 0.0f) {
                    continue;
                }
                float r = 0.0f, g = 0.0f, b = 0.0f, weight = 0.0f;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) {
                            continue;
                        }
                        const Rgba& n = At(nx, ny);
                        // Pixels filled by an earlier pass (alpha -1) count a little.
                        const float w = n.a > 0.0f ? n.a : (n.a < 0.0f ? 0.001f : 0.0f);
                        r += n.r * w;
                        g += n.g * w;
                        b += n.b * w;
                        weight += w;
                    }
                }
                if (weight > 0.0f) {
                    // Alpha -1 marks a filled pixel, so later passes neither fill it again nor
                    // mistake it for a visible one.
                    next[static_cast<size_t>(y) * width_ + x] = {r / weight, g / weight, b / weight,
                                                                 -1.0f};
                    changed = true;
                }
            }
        }
        pixels_.swap(next);
        if (!changed) {
            break;
        }
    }
    // The markers must go back to 0 before anyone else sees the canvas.
    for (Rgba& p : pixels_) {
        if (p.a < 0.0f) {
            p.a = 0.0f;
        }
    }
}

void Canvas::ClearBorder(int pixels) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (x < pixels || y < pixels || x >= width_ - pixels || y >= height_ - pixels) {
                // Only alpha is cleared, so the colour stays until BleedIntoTransparent replaces
                // it.
                At(x, y).a = 0.0f;
            }
        }
    }
}

Canvas Canvas::Mirrored(bool horizontal) const {
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            out.At(x, y) = horizontal ? At(width_ - 1 - x, y) : At(x, height_ - 1 - y);
        }
    }
    return out;
}

Canvas Canvas::Downscaled(int factor) const {
    // Columns and rows left over when the size is not a multiple of factor are dropped.
    Canvas out(width_ / factor, height_ / factor);
    for (int y = 0; y < out.height_; ++y) {
        for (int x = 0; x < out.width_; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const Rgba& p = At(x * factor + dx, y * factor + dy);
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                }
            }
            if (a > 0.0f) {
                // One opaque red pixel among three transparent ones at factor 2 gives pure red
                // with alpha 0.25. Blocks without any alpha keep the default transparent black.
                out.At(x, y) = {r / a, g / a, b / a, a / static_cast<float>(factor * factor)};
            }
        }
    }
    return out;
}
