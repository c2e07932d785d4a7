/*
 * Turns one level file into a catalogue entry and finds folder nodes by name. Init works in a
 * fixed order: path texts first, then the UID from the level text or a hash, then the records and
 * replays whose file paths are built from them, and the icon last.
 */
#include "records/levelentry.h"

#include "core/pathutil.h"
#include "core/vfs.h"
#include "graphics/texture.h"
#include "records/catalogue.h"
#include "world/level.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUIDKeyword[] = "levelUID";
const int kLevelLineLength = 256; // a level text line holds at most 255 characters

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

uint32_t Level_HashUID(const char* directory, const char* path) {
    uint32_t h = 0;
    uint32_t k = 0;
    // Bytes are signed: a character above 127 widens with its sign, as the stored UIDs of
    // such names were made.
    for (const char* c = directory; *c; ++c) {
        const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*c)));
        h = (v << (24 - k)) + ((v << k) ^ h);
        k = (k + 1) % 24;
    }
    // The second loop starts at another shift and swaps the sum and the exclusive-or; both must
    // stay as they are for stored UIDs to match.
    k = 16;
    for (const char* c = path; *c; ++c) {
        const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*c)));
        h = (v << (24 - k)) ^ ((v << k) + h);
        k = (k + 1) % 24;
    }
    return h;
}

uint32_t Level_ParseUIDWord(const char* word) {
    const char* brace = std::strchr(word, '{');
    if (!brace)
        return 0;
    uint32_t value = 0;
    int digits = 0;
    // Stops after eight digits or at the first other character, so "{1aF}" gives 0x1AF and "{}"
    // gives 0. The closing brace is not required.
    for (const char* c = brace + 1; digits < 8 && HexDigit(*c) >= 0; ++c, ++digits)
        value = value * 16 + static_cast<uint32_t>(HexDigit(*c));
    return value;
}

CLevelEntry::~CLevelEntry() {
    delete icon;
}

uint32_t CLevelEntry::ComputeFallbackUID() const {
    return Level_HashUID(directory, path);
}

int CLevelEntry::Init(const char* levelPath) {
    CVFile* file = gFileSystem.Open(levelPath, "rb");
    if (!file)
        return 1;
    std::snprintf(path, sizeof(path), "%s", levelPath);
    CopyFileNamePart(name, path, sizeof(name));
    SetExtension(name, "", sizeof(name));
    GetDirectoryPart(directory, path, sizeof(directory));

    char line[kLevelLineLength];
    while (file->GetLine(line, sizeof(line))) {
        char first[kLevelLineLength] = {};
        char second[kLevelLineLength] = {};
        // A blank line yields no word and is skipped. The widths of 255 leave room for the
        // terminator.
        if (std::sscanf(line, "%255s %255s", first, second) < 1)
            continue;
        if (EqualsNoCase(first, kUIDKeyword)) {
            uid = Level_ParseUIDWord(second);
            break;
        }
    }
    gFileSystem.Close(file);
    // Covers a missing line as well as one without a usable number.
    if (uid == 0)
        uid = ComputeFallbackUID();

    RefreshRecords(this);

    // Holds the longest path plus the suffix, so the append below fits: "Levels\Ice.lev" becomes
    // "Levels\IceIcon.tga".
    char iconPath[LEVEL_NAME_LENGTH + sizeof(LEVEL_ICON_SUFFIX)];
    std::snprintf(iconPath, sizeof(iconPath), "%s", path);
    SetExtension(iconPath, "", sizeof(iconPath));
    std::strcat(iconPath, LEVEL_ICON_SUFFIX);
    Texture* texture = new Texture;
    if (FAILED(texture->Load(iconPath, D3DFMT_UNKNOWN)))
        delete texture;
    else
        icon = texture;
    return 1;
}

void CLevelEntry::LoadLevel() const {
    Level_Load(path);
}

CLevelFolder* CLevelFolder::FindFolderChild(const char* childName) const {
    // Leaves are passed over, so a level "Bonus" does not hide a folder "Bonus" beside it.
    for (CLevelFolder* child : children)
        if (child->isFolder && std::strcmp(child->name, childName) == 0)
            return child;
    return nullptr;
}
