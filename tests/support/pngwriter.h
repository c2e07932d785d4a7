// A PNG writer for test artifacts (contact sheets, rendered frames): 8-bit RGB, stored
// (uncompressed) deflate blocks, so no compression library is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// rgb holds width x height pixels, rows top first, three bytes each.
std::vector<uint8_t> EncodePngRgb(int width, int height, const std::vector<uint8_t>& rgb);

// Writes the PNG, creating the folders above it; false when it cannot be written.
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

} // namespace testsupport
