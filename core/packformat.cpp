/*
 * Builds a pack image in memory and provides the checksum and name rule that the pack loader also
 * uses. Properties, folders and files are first collected in a CPackWriter, with nothing laid out
 * until Build sorts them and writes header, property table, entry table and file data in that
 * order. Pack_Seal then completes the header and runs the filter over the whole image, so it must
 * come after the last change to the bytes.
 */
#include "core/packformat.h"

#include "core/vfs.h"

#include <algorithm>
#include <cstring>

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length goes first as two little-endian bytes, with no terminator. Only its low 16 bits are
// kept, so 65536 bytes would be recorded as length 0; callers must bound the text beforehand.
void PutString(std::vector<uint8_t>& out, const std::string& text) {
    PutU16(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// The result can be passed back in as the checksum for the next block, so a range summed in pieces
// gives the same value as in one pass.
uint32_t PackChecksum_Update(uint32_t checksum, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        checksum ^= bytes[i];
        checksum *= 0x01000193u;
    }
    return checksum;
}

bool Pack_Seal(std::vector<uint8_t>& image, const char* namePart) {
    if (image.size() < PACK_HEADER_SIZE || image.size() > UINT32_MAX)
        return false;
    const uint32_t size = static_cast<uint32_t>(image.size());
    SetU32(image, 12, size);
    SetU32(image, 4,
           PackChecksum_Update(PACK_CHECKSUM_SEED, image.data() + PACK_HEADER_SIZE,
                               size - PACK_HEADER_SIZE));
    // The checksum covers the bytes as they stand before the filter changes them in place, so this
    // step must stay last.
    gPackFilter.ApplyKeyed(namePart, image.data(), 0, size);
    return true;
}

bool CPackWriter::IsValidEntryName(const std::string& name) {
    if (name.empty() || name.size() >= PACK_NAME_LENGTH)
        return false;
    size_t componentStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        // An imaginary backslash past the end sends the last component through the same test. For
        // "a\b", i = 1 checks "a" and i = 3 checks "b"; "a\" fails because its last component is
        // empty.
        const char c = i < name.size() ? name[i] : '\\';
        if (c == '\\') {
            const std::string component = name.substr(componentStart, i - componentStart);
            if (component.empty() || component == "." || component == "..")
                return false;
            componentStart = i + 1;
        } else if (c == '/' || static_cast<unsigned char>(c) < 32) {
            return false;
        }
    }
    return true;
}

CPackWriter::Item* CPackWriter::FindItem(const std::string& name) {
    for (Item& item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

bool CPackWriter::AddProperty(const std::string& key, const std::string& value) {
    // The sizes must stay below the limits to leave room for the terminator that the pack reader
    // adds; it also refuses strings containing a NUL.
    if (key.empty() || key.size() >= PACK_KEY_LENGTH || value.size() >= PACK_VALUE_LENGTH ||
        key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
        return false;
    for (auto& property : properties) {
        if (property.first == key) {
            property.second = value;
            return true;
        }
    }
    properties.emplace_back(key, value);
    return true;
}

bool CPackWriter::AddFolder(const std::string& name) {
    if (!IsValidEntryName(name))
        return false;
    // Adds missing parents from the outermost inwards: "a\b\c" yields "a", then "a\b", before the
    // name itself.
    for (size_t i = name.find('\\'); i != std::string::npos; i = name.find('\\', i + 1)) {
        if (!FindItem(name.substr(0, i)))
            items.push_back({name.substr(0, i), PACK_ENTRY_FOLDER, {}});
    }
    if (Item* existing = FindItem(name))
        return existing->flags == PACK_ENTRY_FOLDER;
    items.push_back({name, PACK_ENTRY_FOLDER, {}});
    return true;
}

bool CPackWriter::AddFile(const std::string& name, const std::vector<uint8_t>& data) {
    if (!IsValidEntryName(name) || data.size() > UINT32_MAX)
        return false;
    size_t lastSeparator = name.rfind('\\');
    if (lastSeparator != std::string::npos && !AddFolder(name.substr(0, lastSeparator)))
        return false;
    if (Item* existing = FindItem(name)) {
        if (existing->flags == PACK_ENTRY_FOLDER)
            return false;
        existing->data = data;
        return true;
    }
    items.push_back({name, 0, data});
    return true;
}

bool CPackWriter::Build(const char* namePart, std::vector<uint8_t>& out) const {
    std::vector<const Item*> sorted;
    for (const Item& item : items)
        sorted.push_back(&item);
    // Sorting makes the layout independent of the order of adding, and puts a folder before its
    // contents.
    std::sort(sorted.begin(), sorted.end(),
              [](const Item* a, const Item* b) { return a->name < b->name; });
    auto sortedProperties = properties;
    std::sort(sortedProperties.begin(), sortedProperties.end());

    std::vector<uint8_t> image;
    PutU32(image, PACK_MAGIC);
    PutU32(image, 0); // checksum, set by Pack_Seal
    PutU32(image, PACK_VERSION);
    PutU32(image, 0); // end of the checksummed range, set by Pack_Seal
    PutU32(image, 0);
    PutU32(image, static_cast<uint32_t>(sortedProperties.size()));
    for (const auto& property : sortedProperties) {
        PutString(image, property.first);
        PutString(image, property.second);
    }
    PutU32(image, static_cast<uint32_t>(sorted.size()));
    uint64_t tableEnd = image.size();
    // Offsets need the table's full size before any entry is written. With no properties and one
    // file "a.txt", 28 bytes precede the entry, which takes 2 + 5 + 16 = 23, so its data starts at
    // 51.
    for (const Item* item : sorted)
        tableEnd += 2 + item->name.size() + 16;

    uint64_t dataOffset = tableEnd;
    for (const Item* item : sorted) {
        const bool isFolder = item->flags & PACK_ENTRY_FOLDER;
        // The 64-bit sum cannot wrap before this test, which keeps every stored offset within 32
        // bits.
        if (dataOffset + item->data.size() > UINT32_MAX)
            return false;
        PutString(image, item->name);
        PutU32(image, item->flags);
        PutU32(image, isFolder ? 0 : static_cast<uint32_t>(dataOffset));
        PutU32(image, 0);
        PutU32(image, static_cast<uint32_t>(item->data.size()));
        dataOffset += item->data.size();
    }
    // Data must follow in the same sorted order in which the offsets were assigned.
    for (const Item* item : sorted)
        image.insert(image.end(), item->data.begin(), item->data.end());

    if (!Pack_Seal(image, namePart))
        return false;
    // The caller's vector changes only on success.
    out.swap(image);
    return true;
}
