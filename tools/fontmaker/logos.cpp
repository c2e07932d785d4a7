#include "logos.h"

#include "raster.h"
#include "typeface.h"

#include <algorithm>
#include <cmath>

namespace {

// The skin's palette, around the menu and loading-screen background 0xED9D54.
const uint32_t kBackground = 0xED9D54;
const uint32_t kOutline = 0x5A260C;
const uint32_t kShadow = 0x2E1204;
const uint32_t kFillTop = 0xFFFBF0;
const uint32_t kFillUpper = 0xFFE7B8;
const uint32_t kFillLower = 0xFFC777;
const uint32_t kFillBottom = 0xF29A45;
const uint32_t kTagline = 0x6E2F0E;

struct SPoint {
    float x = 0.0f, y = 0.0f;
};

// Turns p about centre by angle (counter-clockwise on screen, y pointing down).
SPoint Rotate(SPoint p, SPoint centre, float angle) {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {centre.x + dx * c + dy * s, centre.y - dx * s + dy * c};
}

// A line of text whose cap-height box is centred on anchor before the turn.
struct STextLine {
    const char* text;
    int pixelSize;
    float letterSpacing;
    SPoint anchor;
};

// Sets a line into mask, turned by angle about centre with the rest of the picture.
bool SetText(CTypeface* face, const STextLine& line, SPoint centre, float angle, SMask* mask,
             std::string* error) {
    face->SetPixelSize(line.pixelSize);
    const std::string text = line.text;
    // DejaVu's capitals stand 0.729 em tall.
    const float capHeight = 0.729f * static_cast<float>(line.pixelSize);
    std::vector<float> penX(text.size());
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t code = static_cast<unsigned char>(text[i]);
        SGlyphBitmap probe;
        if (!face->RenderTransformed(code, 0.0f, 0.0f, 0.0f, &probe)) {
            *error = std::string("cannot set \"") + line.text + "\"";
            return false;
        }
        if (i > 0)
            width +=
                face->Kerning(static_cast<unsigned char>(text[i - 1]), code) + line.letterSpacing;
        penX[i] = width;
        width += probe.advanceExact;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const SPoint unturned = {line.anchor.x - width * 0.5f + penX[i],
                                 line.anchor.y + capHeight * 0.5f};
        const SPoint pen = Rotate(unturned, centre, angle);
        const float wholeX = std::floor(pen.x);
        const float wholeY = std::floor(pen.y);
        SGlyphBitmap glyph;
        if (!face->RenderTransformed(static_cast<unsigned char>(text[i]), angle, pen.x - wholeX,
                                     pen.y - wholeY, &glyph)) {
            *error = std::string("cannot set \"") + line.text + "\"";
            return false;
        }
        mask->Stamp(glyph.coverage, glyph.width, glyph.height,
                    static_cast<int>(wholeX) + glyph.left, static_cast<int>(wholeY) - glyph.top);
    }
    return true;
}

// An antialiased disc.
SMask Disc(int width, int height, SPoint centre, float radius) {
    SMask mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre.x;
            const float dy = static_cast<float>(y) + 0.5f - centre.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            mask.Ref(x, y) = std::clamp(radius + 0.5f - distance, 0.0f, 1.0f);
        }
    return mask;
}

// Rows of the mask that hold ink, for the fill's gradient.
void InkRows(const SMask& mask, float* top, float* bottom) {
    int first = mask.height, last = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) > 0.02f) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    *top = static_cast<float>(first);
    *bottom = static_cast<float>(std::max(last, first + 1));
}

// A glossy vertical gradient: light cream above a soft step, warm gold below.
SColour GlossAt(float t) {
    const SColour top = SColour::FromRgb(kFillTop);
    const SColour upper = SColour::FromRgb(kFillUpper);
    const SColour lower = SColour::FromRgb(kFillLower);
    const SColour bottom = SColour::FromRgb(kFillBottom);
    t = std::clamp(t, 0.0f, 1.0f);
    if (t < 0.46f)
        return top.Mix(upper, t / 0.46f);
    if (t < 0.56f)
        return upper.Mix(lower, (t - 0.46f) / 0.10f);
    return lower.Mix(bottom, (t - 0.56f) / 0.44f);
}

// The treatment every logo shares: a soft drop shadow, a dark outline, the gloss fill.
void PaintLettering(SLayer* layer, const SMask& letters, float outlineRadius, int shadowDx,
                    int shadowDy, float shadowSoftness, float shadowOpacity) {
    const SMask outline = Mask_Dilate(letters, outlineRadius);
    const SMask shadow = Mask_Blur(Mask_Shift(outline, shadowDx, shadowDy), shadowSoftness);
    const SColour shadowColour = SColour::FromRgb(kShadow);
    const SColour outlineColour = SColour::FromRgb(kOutline);
    layer->PaintOver(shadow, shadowOpacity, [&](int, int) { return shadowColour; });
    layer->PaintOver(outline, 1.0f, [&](int, int) { return outlineColour; });
    float top = 0.0f, bottom = 0.0f;
    InkRows(letters, &top, &bottom);
    layer->PaintOver(letters, 1.0f, [&](int, int y) {
        return GlossAt((static_cast<float>(y) + 0.5f - top) / (bottom - top));
    });
}

// A small glossy ball, the maker's mark, lit from the upper left.
void PaintBall(SLayer* layer, SPoint centre, float radius, float outlineRadius) {
    const SMask body = Disc(layer->width, layer->height, centre, radius);
    const SMask rim = Disc(layer->width, layer->height, centre, radius + outlineRadius);
    const SColour outlineColour = SColour::FromRgb(kOutline);
    layer->PaintOver(rim, 1.0f, [&](int, int) { return outlineColour; });
    const SColour lit = SColour::FromRgb(0xFFE2B0);
    const SColour mid = SColour::FromRgb(0xE8772A);
    const SColour dark = SColour::FromRgb(0x8A3A0E);
    const SPoint light = {centre.x - radius * 0.35f, centre.y - radius * 0.4f};
    layer->PaintOver(body, 1.0f, [&](int x, int y) {
        const float dx = static_cast<float>(x) + 0.5f - light.x;
        const float dy = static_cast<float>(y) + 0.5f - light.y;
        const float t = std::clamp(std::sqrt(dx * dx + dy * dy) / (radius * 1.45f), 0.0f, 1.0f);
        return t < 0.45f ? lit.Mix(mid, t / 0.45f) : mid.Mix(dark, (t - 0.45f) / 0.55f);
    });
    const SMask sparkle =
        Disc(layer->width, layer->height, {centre.x - radius * 0.38f, centre.y - radius * 0.42f},
             radius * 0.22f);
    layer->PaintOver(sparkle, 0.85f, [](int, int) { return SColour::FromRgb(0xFFFFFF); });
}

// "Tiltora", tilted a little, for the top of the menu frame (drawn at (52, 14), left of
// the header zone, inside the chrome's 84-row top band).
bool MakeGameLogo(CTypeface* bold, SLogoPicture* out, std::string* error) {
    const int width = 256, height = 64;
    const SPoint centre = {128.0f, 31.0f};
    const float angle = 0.045f;
    SMask letters(width, height);
    if (!SetText(bold, {"Tiltora", 44, 0.5f, centre}, centre, angle, &letters, error))
        return false;
    SLayer layer(width, height);
    PaintLettering(&layer, letters, 2.2f, 2, 3, 2.0f, 0.55f);
    out->path = "Tmap/tiltoraLogo.tga";
    out->width = width;
    out->height = height;
    out->bgra = layer.ToBgra(SColour::FromRgb(kOutline));
    return true;
}

// The maker's small mark at the bottom of the menu frame (drawn at (46, height - 58)).
bool MakeSmallMakerLogo(CTypeface* bold, SLogoPicture* out, std::string* error) {
    const int width = 128, height = 32;
    SMask letters(width, height);
    const SPoint anchor = {74.0f, 15.0f};
    if (!SetText(bold, {"dremvo", 19, 0.3f, anchor}, anchor, 0.0f, &letters, error))
        return false;
    SLayer layer(width, height);
    PaintLettering(&layer, letters, 1.6f, 1, 2, 1.4f, 0.5f);
    PaintBall(&layer, {18.0f, 16.0f}, 9.0f, 1.6f);
    out->path = "Tmap/smalldremvologo.tga";
    out->width = width;
    out->height = height;
    out->bgra = layer.ToBgra(SColour::FromRgb(kOutline));
    return true;
}

// The maker's corner logo on the loading screen (drawn at (width - 272, 16)). The game
// copies it onto the screen without blending, so it is opaque on the loading screen's
// own background colour.
bool MakeCornerMakerLogo(CTypeface* bold, SLogoPicture* out, std::string* error) {
    const int width = 256, height = 64;
    const SPoint centre = {128.0f, 32.0f};
    const float angle = 0.07f;
    SMask word(width, height);
    if (!SetText(bold, {"dremvo", 32, 0.6f, {150.0f, 25.0f}}, centre, angle, &word, error))
        return false;
    SMask tagline(width, height);
    if (!SetText(bold, {"INTERACTIVE", 10, 2.6f, {150.0f, 50.0f}}, centre, angle, &tagline, error))
        return false;
    SLayer layer(width, height);
    layer.Fill(SColour::FromRgb(kBackground), 1.0f);
    PaintLettering(&layer, word, 2.0f, 2, 3, 1.8f, 0.45f);
    const SColour taglineColour = SColour::FromRgb(kTagline);
    layer.PaintOver(tagline, 1.0f, [&](int, int) { return taglineColour; });
    PaintBall(&layer, Rotate({58.0f, 30.0f}, centre, angle), 15.0f, 2.0f);
    out->path = "Tmap/dremvoAngle.tga";
    out->width = width;
    out->height = height;
    out->bgra = layer.ToBgra(SColour::FromRgb(kBackground));
    return true;
}

} // namespace

bool Logos_Make(const std::string& boldPath, std::vector<SLogoPicture>* out, std::string* error) {
    CTypeface bold;
    if (!bold.Open(boldPath)) {
        *error = bold.Error();
        return false;
    }
    out->assign(3, SLogoPicture());
    return MakeGameLogo(&bold, &(*out)[0], error) && MakeSmallMakerLogo(&bold, &(*out)[1], error) &&
           MakeCornerMakerLogo(&bold, &(*out)[2], error);
}
