/*
 * Encodes a canvas in memory as an uncompressed TGA image, an 18-byte header followed by BGR or
 * BGRA rows from the bottom up, and separately writes a finished byte vector to disk.
 */
#include "imagefiles.h"

#include <cmath>
#include <cstdio>

namespace {

uint8_t ToByte(float value) {
    // Clamped first, so a colour beyond 0..1 cannot wrap round in the cast; 0.5 gives 127.5, which
    // rounds to 128.
    return static_cast<uint8_t>(std::lround(Clamp01(value) * 255.0f));
}

// Low byte first, as TGA stores its numbers: 256 goes out as 0, 1.
void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

std::vector<uint8_t> Tga_Encode(const Canvas& canvas, bool withAlpha) {
    const int bytesPerPixel = withAlpha ? 4 : 3;
    std::vector<uint8_t> out(18, 0);
    out[2] = 2; // uncompressed true colour
    PutU16(out, 12, static_cast<uint16_t>(canvas.width()));
    PutU16(out, 14, static_cast<uint16_t>(canvas.height()));
    out[16] = static_cast<uint8_t>(bytesPerPixel * 8);
    out[17] = withAlpha ? 8 : 0; // alpha bits; bit 0x20 clear: the bottom row comes first
    out.reserve(18 + static_cast<size_t>(canvas.width()) * canvas.height() * bytesPerPixel);
    for (int y = canvas.height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgba& p = canvas.At(x, y);
            out.push_back(ToByte(p.b));
            out.push_back(ToByte(p.g));
            out.push_back(ToByte(p.r));
            if (withAlpha) {
                out.push_back(ToByte(p.a));
            }
        }
    }
    return out;
}

bool Image_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands on the left so that it runs after a short write too; buffered bytes may fail
    // to reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}
