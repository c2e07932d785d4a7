/*
 * Builds a PNG in memory and writes it to disk. EncodePngRgb puts a filter byte before each row,
 * wraps the rows in a zlib stream of stored blocks and hands header, data and end mark to
 * PutChunk, which adds length and checksum. It relies on rgb holding width * height * 3 bytes,
 * which WritePngRgb checks before calling it.
 */
#include "tests/support/pngwriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace testsupport {
namespace {

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = ~0u;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives all ones when the low bit is set and 0 when it is clear, so
            // the polynomial is mixed in without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    // The length counts the data alone, while the checksum below covers the four type letters as
    // well.
    PutU32BigEndian(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutU32BigEndian(png, Crc32(body.data(), body.size()));
}

} // namespace

std::vector<uint8_t> EncodePngRgb(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> raw;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        const auto row = rgb.begin() + static_cast<long>(static_cast<size_t>(y) * rowBytes);
        raw.insert(raw.end(), row, row + static_cast<long>(rowBytes));
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t at = 0;
    do { // an empty image still needs one (final) block
        // A stored block keeps its length in 16 bits, so 65535 bytes is the most it holds. 70000
        // raw bytes make two blocks, 65535 and 4465, and only the second is marked as last.
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length & 0xFF));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        // The length is followed by its complement, low byte first: 4465 is 0x1171, written as 71
        // 11 8E EE.
        zlib.push_back(static_cast<uint8_t>(~length & 0xFF));
        zlib.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at),
                    raw.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < raw.size());
    // Adler-32 of the bytes before they were split into blocks, filter bytes included; with no
    // bytes at all it is 1.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutU32BigEndian(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutU32BigEndian(header, static_cast<uint32_t>(width));
    PutU32BigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // The cast comes first, so the whole product is computed in size_t and not in int.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        // With an error code the call does not throw. If the folder is still absent, the stream
        // fails to open and the result is false.
        std::filesystem::create_directories(parent, error);
    }
    const std::vector<uint8_t> png = EncodePngRgb(width, height, rgb);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

} // namespace testsupport
