// The data pack file "*.dat": its header, its checksum and the writer the pack builder
// (tools/packbuilder) uses, so that the game and the tool share one implementation.
//
// Layout, little-endian. Everything after the first 4 bytes is stored through the pack
// filter (gPackFilter) keyed by the pack's own file name part:
//   0   u32  magic "QPAK" (not checked when mounting)
//   4   u32  checksum of the plain bytes from offset 20 up to the end offset
//   8   u32  format version 1 (not checked)
//   12  u32  end offset of the checksummed range (the writer covers the whole file)
//   16  u32  0 (not used)
//   20  u32  property count P, then P properties: key string, value string
//       u32  entry count E, then E entries: name string, u32 flags, u32 data offset,
//            u32 unused (0), u32 size
//       entry data at the data offsets
// A string is a u16 length n and n bytes, without terminator. Entry names use "\"
// between folders; every folder has an entry of its own (flags bit 0, size 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PackHeader {
    uint32_t magic;
    uint32_t checksum;
    uint32_t version;
    uint32_t checksumEnd;
    uint32_t unused;
};
static_assert(sizeof(PackHeader) == 20, "PackHeader layout");

#define PACK_MAGIC 0x4B415051u // "QPAK"
#define PACK_VERSION 1u
#define PACK_HEADER_SIZE 20u

// The checksum is FNV-1a (32-bit) over the plain bytes: every step is a bijection of the
// running value, so any single changed byte changes the result.
#define PACK_CHECKSUM_SEED 0x811C9DC5u
uint32_t PackChecksum_Update(uint32_t checksum, const uint8_t* bytes, size_t count);

// Finishes a plain pack image in place: sets the end offset to the image size and the
// checksum over [20, size), then scrambles everything after the first 4 bytes with
// gPackFilter keyed by namePart (the file name the pack will be stored under). Returns
// false for an image shorter than the header or larger than 4 GiB.
bool Pack_Seal(std::vector<uint8_t>& image, const char* namePart);

// Builds a pack in memory. Entries are sorted by name (byte order) so that the same
// input always gives the same bytes; nothing depends on time.
class CPackWriter {
public:
    // Key up to 63 bytes, value up to 255. A key given twice keeps the last value.
    bool AddProperty(const std::string& key, const std::string& value);
    // A folder entry; name as in the pack ("Levels\Pack A"), up to 255 bytes.
    bool AddFolder(const std::string& name);
    // A file entry, its parent folders added as folder entries as well.
    bool AddFile(const std::string& name, const std::vector<uint8_t>& data);
    // The finished, scrambled pack as it is stored under a file whose name part is
    // namePart. False when the pack would exceed 4 GiB.
    bool Build(const char* namePart, std::vector<uint8_t>& out) const;

    // True for a name the game's lookups can use: 1 to 255 bytes, "\" between non-empty
    // components, no "/" , no "." or ".." component, no control characters.
    static bool IsValidEntryName(const std::string& name);

private:
    struct Item {
        std::string name;
        uint32_t flags;
        std::vector<uint8_t> data;
    };
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<Item> items;
    Item* FindItem(const std::string& name);
};
