/*
 * Packs a font header and its glyph rectangles into one buffer, then writes that to disk in a
 * single call; numbers all pass through PutU32, so the host's byte order does not matter.
 */
#include "fntwriter.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void PutU32(std::vector<uint8_t>* bytes, uint32_t value) {
    // Lowest byte first: 256 becomes 00 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

void PutI32(std::vector<uint8_t>* bytes, int32_t value) {
    PutU32(bytes, static_cast<uint32_t>(value));
}

void PutF32(std::vector<uint8_t>* bytes, float value) {
    uint32_t bits = 0;
    // Copies the bit pattern; a cast would turn 0.5 into 0.
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(bytes, bits);
}

} // namespace

bool Fnt_Write(const std::string& path, const SFntHeader& header,
               const SFntGlyph (&glyphs)[kFontGlyphCount]) {
    std::vector<uint8_t> bytes(header.textureName, header.textureName + sizeof header.textureName);
    PutI32(&bytes, header.cellHeight);
    PutI32(&bytes, header.extraAdvance);
    PutI32(&bytes, header.lineGap);
    PutI32(&bytes, header.baseline);
    PutI32(&bytes, header.textureWidth);
    PutI32(&bytes, header.textureHeight);
    bytes.insert(bytes.end(), header.reserved, header.reserved + sizeof header.reserved);
    for (const SFntGlyph& glyph : glyphs) {
        PutF32(&bytes, glyph.uMin);
        PutF32(&bytes, glyph.vMin);
        PutF32(&bytes, glyph.uMax);
        PutF32(&bytes, glyph.vMax);
    }
    // 32 + 6 * 4 + 16 + 256 * 16 = 4168; a mismatch returns before fopen can truncate an existing
    // file.
    if (bytes.size() != kFntFileSize)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that it runs even after a short write; its flush can fail too.
    return std::fclose(file) == 0 && written;
}
