#include "tgawriter.h"

#include <cstdio>

namespace {

void PutU16(std::vector<uint8_t>* bytes, unsigned value) {
    bytes->push_back(static_cast<uint8_t>(value & 0xFF));
    bytes->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

} // namespace

bool Tga_Write32(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        bgra.size() != size_t(width) * size_t(height) * 4)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(18 + bgra.size());
    bytes.push_back(0); // no id field
    bytes.push_back(0); // no colour map
    bytes.push_back(2); // uncompressed true colour
    PutU16(&bytes, 0);  // colour-map fields, unused
    PutU16(&bytes, 0);
    bytes.push_back(0);
    PutU16(&bytes, 0); // origin
    PutU16(&bytes, 0);
    PutU16(&bytes, static_cast<unsigned>(width));
    PutU16(&bytes, static_cast<unsigned>(height));
    bytes.push_back(32);   // bits per pixel
    bytes.push_back(0x28); // 8 alpha bits, first row is the top row
    bytes.insert(bytes.end(), bgra.begin(), bgra.end());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
