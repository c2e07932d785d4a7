// What the records fuzz targets share: a scratch folder of their own in the system's
// temporary folder, and writing an input there as the game stores its records files and
// replay stores (through the records filter), so that the target reads the input's bytes
// as the file's contents.
#pragma once

#include "core/vfs.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace recordsfuzz {

inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("tiltora_fuzz_records_" + std::to_string(std::random_device{}()));
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        // The per-user folder (where a compaction writes "_tempDB_") lands here too.
        setenv("XDG_DATA_HOME", path.string().c_str(), 1);
        return path.string();
    }();
    return folder;
}

// Removes the scratch folder when the process ends. It keeps its own copy of the path:
// the folder's name may be gone by the time static objects are destroyed.
struct SScratchCleanup {
    const std::string folder = ScratchFolder();
    ~SScratchCleanup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

inline bool WriteScrambled(const std::string& path, const uint8_t* data, size_t size) {
    CVFile* file = gFileSystem.Open(path.c_str(), "wb");
    if (!file)
        return false;
    file->filter = &gRecordFilter;
    if (size)
        file->Write(data, static_cast<uint32_t>(size));
    return gFileSystem.Close(file) == 1;
}

} // namespace recordsfuzz
