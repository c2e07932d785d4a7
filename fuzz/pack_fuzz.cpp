// Mounts arbitrary bytes as a level pack and reads every entry, the way a downloaded
// pack is used. The first byte chooses how the input is taken:
// - odd: the bytes are the stored pack as they are (mostly exercises the checksum);
// - even: the bytes are a plain pack image; the target fills in the checksum (over the
//   input's own end offset when it fits) and scrambles it, so that the tables behind the
//   checksum are reached.
#include "core/packformat.h"
#include "core/vfs.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The stored name keys the pack filter, so it is the same on every run: "fuzz.dat" in a
// folder of this process's own, removed at exit.
struct ScratchFolder {
    std::filesystem::path folder;
    ScratchFolder() {
        std::random_device seed;
        folder = std::filesystem::temp_directory_path() /
                 ("tiltora_pack_fuzz_" + std::to_string(seed()));
        std::filesystem::create_directories(folder);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

std::string PackPath() {
    static const ScratchFolder scratch;
    return (scratch.folder / "fuzz.dat").string();
}

uint32_t ReadLE32(const uint8_t* bytes) {
    return bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteLE32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void ReadEverything(CPackArchive* node) {
    char line[64];
    uint8_t block[512];
    for (uint32_t i = 0; i < node->entryCount; ++i) {
        CVFile* file = gFileSystem.Open(node->entries[i].name, "rb");
        if (!file)
            continue;
        while (file->Read(block, sizeof(block)) == sizeof(block)) {
        }
        file->Seek(0, 0);
        while (file->GetLine(line, sizeof(line))) {
        }
        file->Seek(0, 0);
        file->ReadString(line, sizeof(line));
        file->Getc();
        gFileSystem.Close(file);
    }
    CFileFind find;
    find.Start("Levels\\fuzz\\*.*", FILEFIND_PACKS);
    while (find.Next(line, sizeof(line)))
        find.IsDirectory();
    gFileSystem.GetProperty("Levels\\fuzz\\date.txt", "VER");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    const std::string path = PackPath();
    if (size >= PACK_HEADER_SIZE && !(data[0] & 1)) {
        // The input's end offset is kept when it lies inside the image.
        uint32_t end = ReadLE32(&image[12]);
        if (end < PACK_HEADER_SIZE || end > size)
            end = static_cast<uint32_t>(size);
        WriteLE32(&image[12], end);
        WriteLE32(&image[4], PackChecksum_Update(PACK_CHECKSUM_SEED, &image[PACK_HEADER_SIZE],
                                                 end - PACK_HEADER_SIZE));
        gPackFilter.ApplyKeyed("fuzz.dat", image.data(), 0, static_cast<uint32_t>(size));
    }
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        if (!image.empty())
            std::fwrite(image.data(), 1, image.size(), out);
        std::fclose(out);
    }
    if (CPackArchive* node = gFileSystem.MountPack(path.c_str(), "Levels\\fuzz", &gPackFilter))
        ReadEverything(node);
    gFileSystem.DestroyChain();
    return 0;
}
