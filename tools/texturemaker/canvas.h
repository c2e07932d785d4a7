// A small float RGBA raster with anti-aliased shapes. Shapes are given as signed
// distance functions in pixel units (negative inside); a pixel's coverage is taken at its
// centre, so edges are smooth over about one pixel. Colours are not premultiplied.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

Rgba Rgb(uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& from, const Rgba& to, float t);
Rgba WithAlpha(const Rgba& colour, float alpha);
Rgba Scaled(const Rgba& colour, float factor); // brightness, alpha kept

using DistanceFn = std::function<float(float x, float y)>;
using ShaderFn = std::function<Rgba(float x, float y)>;

// Distance functions of the usual shapes.
float SdCircle(float x, float y, float cx, float cy, float radius);
float SdBox(float x, float y, float left, float top, float right, float bottom, float radius);
float SdSegment(float x, float y, float x0, float y0, float x1, float y1, float halfWidth);
float SdPolygon(float x, float y, const std::vector<float>& xy); // x0, y0, x1, y1, ...
float Smooth(float edge0, float edge1, float value);
float Clamp01(float value);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = Rgba());

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Source-over blend of one colour with the given coverage.
    void Blend(int x, int y, const Rgba& colour, float coverage);
    // Every pixel: colour from the shader, coverage from the shape.
    void Fill(const DistanceFn& shape, const ShaderFn& shader);
    void Fill(const DistanceFn& shape, const Rgba& colour);
    // Every pixel replaced by the shader (no blending).
    void Paint(const ShaderFn& shader);
    // Another canvas drawn over this one with its top-left corner at (x, y).
    void Draw(const Canvas& source, int x, int y, float opacity = 1.0f);
    // Replaces the pixels of a rectangle with another canvas.
    void Put(const Canvas& source, int x, int y);
    Canvas Crop(int x, int y, int width, int height) const;

    // A soft shadow: the alpha of this canvas, blurred, in one colour.
    Canvas Shadow(int blurRadius, const Rgba& colour) const;
    // Sets the colour of fully transparent pixels to that of their visible neighbours,
    // so that filtering at the edge of a sprite does not darken it.
    void BleedIntoTransparent(int passes);
    // Makes the outer ring of pixels fully transparent (sprites turned under clamp
    // addressing repeat their border texels).
    void ClearBorder(int pixels);
    // Horizontal or vertical flip.
    Canvas Mirrored(bool horizontal) const;
    // Smaller by a whole factor: each output pixel the mean of factor x factor pixels,
    // weighted by their alpha.
    Canvas Downscaled(int factor) const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};
