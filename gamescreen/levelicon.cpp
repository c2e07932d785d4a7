// The level icon: a 128 x 64 picture of the rendered level that the level browser shows,
// stored beside the level as an uncompressed true-colour TGA.
#include "gamescreen/gameresources.h"

#include "core/pathutil.h"
#include "core/vfs.h"

#include <cstdio>
#include <cstring>

namespace {

// Each icon pixel is the mean of a block this many pixels square.
const int kBlockSize = 6;
// The band of the 800 x 600 frame the icon is taken from: rows 90..513, all columns.
const int kBandTop = 90;
const int kBandHeight = 425;
const int kBandWidth = 800;
// Level paths are file-system paths.
const size_t kLevelIconPathLength = 260;

void PutU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFFu);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The uncompressed true-colour header: no ID, no colour map, origin 0, 24 bits, rows
// bottom first (descriptor 0).
void BuildHeader(uint8_t* header) {
    std::memset(header, 0, LEVEL_ICON_HEADER_BYTES);
    header[2] = 2;
    PutU16(header + 12, LEVEL_ICON_WIDTH);
    PutU16(header + 14, LEVEL_ICON_HEIGHT);
    header[16] = 24;
}

} // namespace

void LevelIcon_Downsample(LevelIconPixelReader read, void* context, uint8_t* pixels) {
    for (int row = 0; row < LEVEL_ICON_HEIGHT; ++row) {
        const int y0 = (kBandHeight * row) / LEVEL_ICON_HEIGHT + kBandTop;
        // The file stores the picture's bottom row first.
        uint8_t* out = pixels + (LEVEL_ICON_HEIGHT - 1 - row) * LEVEL_ICON_WIDTH * 3;
        for (int column = 0; column < LEVEL_ICON_WIDTH; ++column) {
            const int x0 = (kBandWidth * column) / LEVEL_ICON_WIDTH;
            uint32_t red = 0, green = 0, blue = 0;
            for (int y = y0; y < y0 + kBlockSize; ++y) {
                for (int x = x0; x < x0 + kBlockSize; ++x) {
                    const uint32_t argb = read(context, x, y);
                    red += (argb >> 16) & 0xFFu;
                    green += (argb >> 8) & 0xFFu;
                    blue += argb & 0xFFu;
                }
            }
            const uint32_t samples = kBlockSize * kBlockSize;
            out[column * 3 + 0] = static_cast<uint8_t>(blue / samples);
            out[column * 3 + 1] = static_cast<uint8_t>(green / samples);
            out[column * 3 + 2] = static_cast<uint8_t>(red / samples);
        }
    }
}

int LevelIcon_WriteFile(const char* path, const uint8_t* pixels) {
    CVFile* file = gFileSystem.Open(path, "wb");
    if (!file)
        return 0;
    uint8_t header[LEVEL_ICON_HEADER_BYTES];
    BuildHeader(header);
    const bool written = file->Write(header, sizeof(header)) == sizeof(header) &&
                         file->Write(pixels, LEVEL_ICON_PIXEL_BYTES) == LEVEL_ICON_PIXEL_BYTES;
    const int committed = gFileSystem.Close(file);
    return written && committed ? 1 : 0;
}

int LevelIcon_PathFor(char* out, size_t outSize, const char* levelPath) {
    if (!out || outSize == 0 || !levelPath)
        return 0;
    // The extension is what follows the last dot of the file-name part.
    const char* name = GetFileName(levelPath);
    const char* dot = std::strrchr(name, '.');
    const size_t stemLength = dot ? static_cast<size_t>(dot - levelPath) : std::strlen(levelPath);
    char stem[kLevelIconPathLength];
    if (stemLength >= sizeof(stem)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(stem, levelPath, stemLength);
    stem[stemLength] = '\0';
    const int length = std::snprintf(out, outSize, "%sIcon.tga", stem);
    if (length < 0 || static_cast<size_t>(length) >= outSize) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}
