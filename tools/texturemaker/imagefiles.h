// Writers of the image files the game reads: uncompressed true-colour TGA (type 2, rows
// bottom first) and baseline JPEG through libjpeg-turbo.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <string>
#include <vector>

enum ImageKind { kTga24, kTga32, kJpeg };

std::vector<uint8_t> Tga_Encode(const Canvas& canvas, bool withAlpha);
std::vector<uint8_t> Jpeg_Encode(const Canvas& canvas, int quality);
bool Image_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
