// Text set with FreeType from the DejaVu fonts, for the few pictures that carry words or
// digits (the result banner, the finish numbers, the replay sign, the help pictures).
#pragma once

#include "canvas.h"

#include <string>

enum FontFace { kFontSans, kFontSansBold };

// The folder that holds DejaVuSans.ttf and its siblings; must be set before drawing.
void Lettering_SetFontFolder(const std::string& folder);

// The coverage of a text: a canvas of white pixels whose alpha is the glyphs' coverage,
// tightly around the inked pixels.
Canvas Lettering_Render(const std::string& text, FontFace face, int pixelSize);

// Outline: the coverage grown by radius pixels (a disc), used for borders around text.
Canvas Lettering_Grow(const Canvas& coverage, float radius, int margin);

// Draws text centred at (cx, cy) with a fill shader (in canvas coordinates), an optional
// outline of the given width and colour, and an optional soft drop shadow.
struct TextStyle {
    FontFace face = kFontSansBold;
    int pixelSize = 24;
    ShaderFn fill;
    float outlineWidth = 0.0f;
    Rgba outline;
    int shadowBlur = 0;
    int shadowOffset = 0;
    Rgba shadow;
};
void Lettering_Draw(Canvas& canvas, const std::string& text, float cx, float cy,
                    const TextStyle& style);
