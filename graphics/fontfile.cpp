// Reading the ".fnt" file (see graphics/fontfile.h).
#include "graphics/fontfile.h"

#include <cmath>
#include <cstring>

#include "graphics/imagereader.h"

namespace {

bool ReadI32(ImageReader& reader, int32_t* value) {
    uint32_t bits = 0;
    if (!reader.U32(&bits))
        return false;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool ReadF32(ImageReader& reader, float* value) {
    uint32_t bits = 0;
    if (!reader.U32(&bits))
        return false;
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The texture is looked up in the font's own folder: a name that is absolute, carries a
// drive or climbs out with ".." would let a font from a pack reach any file on disk.
bool IsNameInsideFolder(const char* name) {
    if (name[0] == '\0' || IsSeparator(name[0]) || std::strchr(name, ':'))
        return false;
    const char* part = name;
    while (*part) {
        const char* end = part;
        while (*end && !IsSeparator(*end))
            ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part = *end ? end + 1 : end;
    }
    return true;
}

bool IsWithin(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

bool IsInsideTexture(float coordinate) {
    return std::isfinite(coordinate) && coordinate >= 0.0f && coordinate <= 1.0f;
}

} // namespace

bool FntFile_Read(const uint8_t* data, size_t size, FntFile* out) {
    if (!data || size < FNT_FILE_SIZE)
        return false;
    ImageReader reader(data, size);
    FntFile file = {};
    int32_t baseline = 0;
    if (!reader.Bytes(file.textureName, FNT_TEXTURE_NAME_LENGTH) ||
        !ReadI32(reader, &file.cellHeight) || !ReadI32(reader, &file.extraAdvance) ||
        !ReadI32(reader, &file.lineGap) || !ReadI32(reader, &baseline) ||
        !ReadI32(reader, &file.textureWidth) || !ReadI32(reader, &file.textureHeight) ||
        !reader.SeekTo(FNT_HEADER_SIZE))
        return false;
    file.textureName[FNT_TEXTURE_NAME_LENGTH] = '\0';
    if (!IsNameInsideFolder(file.textureName) ||
        !IsWithin(file.textureWidth, 1, FNT_MAX_TEXTURE_SIDE) ||
        !IsWithin(file.textureHeight, 1, FNT_MAX_TEXTURE_SIDE) ||
        !IsWithin(file.cellHeight, 0, FNT_MAX_METRIC) ||
        !IsWithin(file.extraAdvance, -FNT_MAX_METRIC, FNT_MAX_METRIC) ||
        !IsWithin(file.lineGap, -FNT_MAX_METRIC, FNT_MAX_METRIC))
        return false;
    // A cut-off second table is dropped whole: half a table of glyphs would be a font
    // whose high characters depend on where a download broke off.
    file.hasHighGlyphs = size >= FNT_EXTENDED_FILE_SIZE;
    const int glyphs = file.hasHighGlyphs ? FNT_GLYPH_COUNT : FNT_BASE_GLYPH_COUNT;
    for (int code = 0; code < glyphs; ++code) {
        FntGlyphRect& rect = file.glyph[code];
        if (!ReadF32(reader, &rect.uMin) || !ReadF32(reader, &rect.vMin) ||
            !ReadF32(reader, &rect.uMax) || !ReadF32(reader, &rect.vMax))
            return false;
        if (!IsInsideTexture(rect.uMin) || !IsInsideTexture(rect.vMin) ||
            !IsInsideTexture(rect.uMax) || !IsInsideTexture(rect.vMax))
            rect = FntGlyphRect{0.0f, 0.0f, 0.0f, 0.0f};
    }
    *out = file;
    return true;
}
