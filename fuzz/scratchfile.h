// For fuzz targets whose reader takes a file: the input is written to a file in a folder
// of this process's own (removed at exit), so every run reads it through the same code
// the game uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

struct FuzzScratchFolder {
    std::filesystem::path folder;
    explicit FuzzScratchFolder(const char* prefix) {
        std::random_device seed;
        folder = std::filesystem::temp_directory_path() /
                 (std::string(prefix) + "_" + std::to_string(seed()));
        std::filesystem::create_directories(folder);
    }
    ~FuzzScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Writes the bytes to path (replacing it); false when the file cannot be written.
inline bool Fuzz_WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}
