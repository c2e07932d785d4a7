// The five edge textures of the window chrome. The window frame is nine-sliced about the
// texture's middle column and the row at 0.7 of its height (its top part holds the
// caption), client edges and button faces about the middle; so every middle row and
// column holds one colour along its length.
#include "art.h"

#include <cmath>

Canvas Art_WindowEdge() {
    // 32 x 32: drawn 1:1 with the 16-pixel thick frame (22.4 pixels of caption band).
    Canvas canvas(32, 32);
    const Rgba body = Rgb(0x3A2214, 0.95f);
    canvas.Fill([](float x, float y) { return SdBox(x, y, 0.0f, 0.0f, 32.0f, 32.0f, 6.0f); },
                Rgb(palette::kDarkBrown));
    canvas.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 31.0f, 31.0f, 5.0f); },
                [](float, float y) {
                    // Caption band: light orange at the top to deep orange.
                    if (y < 21.0f) {
                        return Mix(Rgb(0xF6B878), Rgb(palette::kDeepOrange), y / 21.0f);
                    }
                    return Rgb(palette::kDeepOrange);
                });
    canvas.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 31.0f, 2.0f, 0.5f); },
                Rgb(0xFFE3B8, 0.7f));
    canvas.Fill([](float x, float y) { return SdBox(x, y, 5.0f, 20.0f, 27.0f, 28.0f, 1.5f); },
                Rgb(palette::kDarkBrown));
    canvas.Fill([](float x, float y) { return SdBox(x, y, 6.0f, 21.0f, 26.0f, 27.0f, 1.0f); },
                body);
    return canvas;
}

Canvas Art_WindowShadow() {
    Canvas canvas(32, 32);
    canvas.Paint([](float x, float y) {
        const float d = -SdBox(x, y, 0.0f, 0.0f, 32.0f, 32.0f, 8.0f); // depth inside
        return Rgba{0.0f, 0.0f, 0.0f, 0.45f * Smooth(0.0f, 9.0f, d)};
    });
    return canvas;
}

Canvas Art_ClientEdge() {
    // Sunken: shaded at the top left, lit at the bottom right, a dark well inside.
    Canvas canvas(16, 16);
    canvas.Fill([](float x, float y) { return SdBox(x, y, 0.0f, 0.0f, 16.0f, 16.0f, 3.0f); },
                [](float x, float y) { return (x + y) < 16.0f ? Rgb(0x1A0D06) : Rgb(0xF6C98E); });
    canvas.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 15.0f, 15.0f, 2.5f); },
                Rgb(0x24140A, 0.9f));
    return canvas;
}

Canvas Art_ButtonFace(bool pressed) {
    Canvas canvas(16, 16);
    canvas.Fill([](float x, float y) { return SdBox(x, y, 0.0f, 0.0f, 16.0f, 16.0f, 4.0f); },
                Rgb(palette::kDarkBrown));
    canvas.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 15.0f, 15.0f, 3.0f); },
                [pressed](float, float y) {
                    const float t = y / 16.0f;
                    return pressed ? Mix(Rgb(0x7A3A14), Rgb(0xB05C26), t)
                                   : Mix(Rgb(0xF0A058), Rgb(0xB8602A), t);
                });
    if (pressed) {
        canvas.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 15.0f, 3.0f, 1.0f); },
                    Rgb(0x000000, 0.35f));
    } else {
        canvas.Fill([](float x, float y) { return SdBox(x, y, 2.0f, 1.0f, 14.0f, 2.2f, 0.6f); },
                    Rgb(0xFFE8C4, 0.8f));
    }
    return canvas;
}
