// Uncompressed 32-bit TGA files, as the game's TGA reader takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height BGRA texels (rows top first) as an image of type 2 with 8 alpha
// bits and the top-left origin flag; false when the file cannot be written.
bool Tga_Write32(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra);
