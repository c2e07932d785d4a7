// Fuzzes the .fnt reader, and the metrics, measuring and glyph quads of a font made from
// whatever it accepted: for every texture size a device could have loaded, nothing
// divides by zero, leaves the glyph table or turns into an overflowing pixel count.
#include "graphics/font.h"
#include "graphics/fontfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const char* const kTexts[] = {
    "Hello, World!",
    "Aa Bb\tCc\n\n 0123456789 ~\x7F",
    "\xC9t\xE9 \xFF\x80\x01\n",
    "",
};

void Exercise(CFont& font) {
    SIZE size = {};
    for (const char* text : kTexts) {
        font.MeasureText(text, &size);
        font.TextWidth(text);
    }
    ScreenVertex quad[FONT_VERTICES_PER_GLYPH];
    for (int code = 0; code < FNT_GLYPH_COUNT; ++code) {
        font.CharWidth(code);
        font.BuildGlyphQuad(quad, code, 10.5f, 20.25f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that a read past the end is seen.
    std::vector<uint8_t> bytes(data, data + size);
    FntFile file;
    if (!FntFile_Read(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &file))
        return 0;
    static CFont font;
    const uint32_t loadedWidths[] = {0, 1, 32, 256, 2048, 65536};
    const float scales[] = {1.0f, 0.5f, 3.0f};
    for (uint32_t loaded : loadedWidths) {
        font.SetMetrics(file, loaded);
        for (float scale : scales) {
            font.SetScale(scale);
            font.SetPixelSnap(scale != 0.5f);
            Exercise(font);
        }
        font.EqualizeDigits();
        Exercise(font);
    }
    return 0;
}
