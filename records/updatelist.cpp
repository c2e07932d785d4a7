/*
 * Keeps the list of update entries in gUpdateList, reads it from and writes it to a file, and
 * compares it with the packs mounted in the file system. Bytes pass through UpdateList_Parse,
 * which reads one entry at a time, rejects unsuitable ones and hands the rest to UpdateList_Put,
 * where an entry with a known id replaces the old one. Each list entry owns its icon bytes and the
 * texture made from them, so entries are duplicated with UpdateEntry_Copy and released with
 * UpdateEntry_Free.
 */
#include "records/updatelist.h"

#include "core/bytebuffer.h"
#include "core/datafolders.h"
#include "core/gameuid.h"
#include "core/memtrack.h"
#include "core/pathutil.h"
#include "core/safefile.h"
#include "core/vfs.h"
#include "graphics/texture.h"
#include "records/bytes.h"

#include <cstdio>
#include <cstring>
#include <vector>

using records_bytes::CBoundedReader;
using records_bytes::StoreU32;

CArray<UpdateEntry> gUpdateList{2};

namespace {

const uint32_t kDateTextLength = 10; // "YYYY-MM-DD"

int AppendU32(CByteBuffer* buffer, uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return buffer->Append(bytes, 4);
}

// A text is stored as a 16-bit little-endian length and the characters without their terminator:
// 300 characters begin with the bytes 44 and 1.
int AppendText(CByteBuffer* buffer, const char* text) {
    const size_t length = std::strlen(text);
    const uint8_t head[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    return buffer->Append(head, 2) && buffer->Append(text, static_cast<int32_t>(length));
}

// One entry in the entry form; false when the data ends inside it. A too-large icon is
// skipped (the entry keeps none).
bool ReadEntry(CBoundedReader* in, UpdateEntry* entry) {
    // Cleared first, so that an entry given up half-way holds null pointers and can still go to
    // UpdateEntry_Free.
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    uint32_t iconLength = 0, reserved = 0;
    if (!in->U32(&entry->id) || !in->U32(&entry->kind) ||
        !in->Text(entry->text1, sizeof(entry->text1)) ||
        !in->Text(entry->text2, sizeof(entry->text2)) ||
        !in->Text(entry->text3, sizeof(entry->text3)) ||
        !in->Text(entry->text4, sizeof(entry->text4)) ||
        !in->Text(entry->text5, sizeof(entry->text5)) || !in->U32(&iconLength) ||
        !in->U32(&reserved))
        return false;
    // The icon bytes are stepped over whatever their size, or the fields behind them would be read
    // from the wrong place. The pointer leads into the input, so the bytes are copied below.
    const uint8_t* icon = in->Take(iconLength);
    if (!icon)
        return false;
    if (!in->U32(&entry->packSize) || !in->Text(entry->packFileName, sizeof(entry->packFileName)) ||
        !in->U32(&entry->date))
        return false;
    if (iconLength > 0 && iconLength <= UPDATE_ICON_MAX_SIZE) {
        // When memory runs out, the entry is kept without an icon, with iconSize still 0.
        entry->iconBytes = static_cast<uint8_t*>(MemTrack_Alloc(iconLength));
        if (entry->iconBytes) {
            std::memcpy(entry->iconBytes, icon, iconLength);
            entry->iconSize = iconLength;
        }
    }
    return true;
}

// A kind-1 entry names a pack the game mounts and a folder it shows: its name must be a
// safe one. Other kinds keep no name unless it is safe.
bool AcceptPackName(UpdateEntry* entry) {
    if (UpdateList_IsSafePackName(entry->packFileName))
        return true;
    if (entry->kind == UPDATE_KIND_LEVEL_PACK)
        return false;
    entry->packFileName[0] = 0;
    return true;
}

// The decimal number of the digits at text[at] within the first kDateTextLength bytes.
uint32_t DateNumberAt(const char* text, uint32_t at) {
    uint32_t value = 0;
    // Stops at the first character that is not a digit: in "2024-03-05", position 0 gives 2024 and
    // position 5 gives 3. No digit at all gives 0.
    for (uint32_t i = at; i < kDateTextLength && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return value;
}

bool UpdatesPath(char* out, size_t size) {
    const int n = std::snprintf(out, size, "%s%s", GetCommonDataFolder(), UPDATES_FILE_NAME);
    return n > 0 && static_cast<size_t>(n) < size;
}

} // namespace

// The target's former pointers are overwritten without being released, so a target in use must go
// through UpdateEntry_Free first. The texture is not shared: the copy has none until
// UpdateList_LoadIcons makes one.
void UpdateEntry_Copy(UpdateEntry* to, const UpdateEntry& from) {
    std::memcpy(static_cast<void*>(to), &from, sizeof(*to));
    to->icon = nullptr;
    to->iconBytes = nullptr;
    to->iconSize = 0;
    if (from.iconBytes && from.iconSize) {
        to->iconBytes = static_cast<uint8_t*>(MemTrack_Alloc(from.iconSize));
        if (to->iconBytes) {
            std::memcpy(to->iconBytes, from.iconBytes, from.iconSize);
            to->iconSize = from.iconSize;
        }
    }
}

void UpdateEntry_Free(UpdateEntry* entry) {
    MemTrack_Free(entry->iconBytes);
    entry->iconBytes = nullptr;
    entry->iconSize = 0;
    delete entry->icon;
    entry->icon = nullptr;
}

// The field order must match ReadEntry. The 0 after the icon size fills the word that ReadEntry
// takes as reserved and ignores.
int UpdateEntry_Write(CByteBuffer* buffer, const UpdateEntry& entry) {
    return AppendU32(buffer, entry.id) && AppendU32(buffer, entry.kind) &&
           AppendText(buffer, entry.text1) && AppendText(buffer, entry.text2) &&
           AppendText(buffer, entry.text3) && AppendText(buffer, entry.text4) &&
           AppendText(buffer, entry.text5) && AppendU32(buffer, entry.iconSize) &&
           AppendU32(buffer, 0) &&
           (entry.iconSize == 0 ||
            buffer->Append(entry.iconBytes, static_cast<int32_t>(entry.iconSize))) &&
           AppendU32(buffer, entry.packSize) && AppendText(buffer, entry.packFileName) &&
           AppendU32(buffer, entry.date);
}

int UpdateList_IsSafePackName(const char* name) {
    const size_t length = std::strlen(name);
    // The extension alone is 4 characters, so the shortest name accepted has 5, such as "a.dat".
    if (length <= 4 || length > UPDATE_PACK_NAME_MAX || name[0] == '.')
        return 0;
    // Separators, a drive colon and ".." could lead the name out of the Levels folder it is joined
    // to.
    if (std::strpbrk(name, "\\/:") || std::strstr(name, ".."))
        return 0;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(name[i]) < 32)
            return 0;
    // ".dat" in any case, as the file system compares names.
    const char* extension = name + length - 4;
    // Setting bit 0x20 turns a capital letter into its small one, and only D and d give 'd', so no
    // other character slips through.
    return extension[0] == '.' && (extension[1] | 0x20) == 'd' && (extension[2] | 0x20) == 'a' &&
           (extension[3] | 0x20) == 't';
}

void UpdateList_Put(const UpdateEntry& entry) {
    for (UpdateEntry& existing : gUpdateList) {
        if (existing.id == entry.id) {
            // The old icon is released before the copy is made, so the argument must not be an
            // element of gUpdateList itself. The entry keeps its place in the list.
            UpdateEntry_Free(&existing);
            UpdateEntry_Copy(&existing, entry);
            return;
        }
    }
    UpdateEntry copy;
    UpdateEntry_Copy(&copy, entry);
    // The local copy is not freed, because its icon bytes now belong to the list element.
    gUpdateList.Add(copy);
}

int UpdateList_Parse(uint32_t count, const uint8_t* data, uint32_t size) {
    CBoundedReader in(data, data ? size : 0);
    for (uint32_t i = 0; i < count; ++i) {
        UpdateEntry entry;
        // Data that ends early returns 0, but the entries before the break stay in the list.
        if (!ReadEntry(&in, &entry)) {
            UpdateEntry_Free(&entry);
            return 0;
        }
        if (entry.id != UPDATE_RESERVED_ID && AcceptPackName(&entry))
            UpdateList_Put(entry);
        // UpdateList_Put made its own copy, so this one is released whether it was taken or
        // rejected.
        UpdateEntry_Free(&entry);
    }
    return 1;
}

int UpdateList_Load() {
    // Emptied before anything can fail, so a missing or foreign file leaves an empty list and not
    // the previous one.
    UpdateList_Clear();
    char path[DATA_FOLDER_LENGTH + 16];
    if (!UpdatesPath(path, sizeof(path)))
        return 0;
    // A first start brings the list shipped beside the program along.
    if (gGameUID == 0 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES &&
        std::strcmp(path, ".\\" UPDATES_FILE_NAME) != 0)
        CopyFileA(UPDATES_FILE_NAME, path, FALSE);
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return 0;
    const uint32_t fileSize = file->GetSize();
    std::vector<uint8_t> bytes(fileSize);
    const bool read = fileSize == 0 || file->Read(bytes.data(), fileSize) == fileSize;
    gFileSystem.Close(file);
    // A file too short to hold its count is an empty list.
    if (!read || fileSize < 8 || std::memcmp(bytes.data(), UPDATES_MAGIC, 4) != 0)
        return 0;
    const uint32_t count = records_bytes::ReadU32(&bytes[4]);
    // The result is not checked: a file cut off in the middle still yields its whole entries, and
    // loading counts as done.
    UpdateList_Parse(count, bytes.data() + 8, fileSize - 8);
    UpdateList_LoadIcons();
    return 1;
}

int UpdateList_Save() {
    char path[DATA_FOLDER_LENGTH + 16];
    if (!UpdatesPath(path, sizeof(path)))
        return 0;
    // The whole file is put together in memory first, so a failed append returns before the file
    // on disk is touched.
    CByteBuffer buffer;
    if (!buffer.Append(UPDATES_MAGIC, 4) || !AppendU32(&buffer, gUpdateList.count))
        return 0;
    for (const UpdateEntry& entry : gUpdateList)
        if (!UpdateEntry_Write(&buffer, entry))
            return 0;
    return SafeFile_Write(path, buffer.GetData(), static_cast<size_t>(buffer.GetLength())) ? 1 : 0;
}

const char* UpdateList_FolderById(uint32_t id) {
    // Null means that no entry has this id; an entry whose pack name was cleared gives an empty
    // string instead.
    for (const UpdateEntry& entry : gUpdateList)
        if (entry.id == id)
            return entry.packFileName;
    return nullptr;
}

int UpdateList_FindByFolder(const char* name) {
    const size_t length = std::strlen(name);
    int prefixMatch = -1;
    for (uint32_t i = 0; i < gUpdateList.count; ++i) {
        const UpdateEntry& entry = gUpdateList[i];
        if (entry.kind != UPDATE_KIND_LEVEL_PACK || std::strncmp(entry.packFileName, name, length))
            continue;
        // "Pack" is the pack "Pack.dat", even when "Pack2.dat" is listed first.
        if (std::strcmp(entry.packFileName + length, ".dat") == 0)
            return static_cast<int>(i);
        // Remembers the first prefix match and goes on looking for an exact one. A full name such
        // as "Pack.dat" is also found this way, since nothing is left after the prefix to compare
        // with ".dat".
        if (prefixMatch < 0)
            prefixMatch = static_cast<int>(i);
    }
    return prefixMatch;
}

void UpdateList_CheckInstalled() {
    for (UpdateEntry& entry : gUpdateList) {
        // Both flags are cleared up front, so each continue below leaves the entry at the state
        // reached so far.
        entry.installed = 0;
        entry.upToDate = 0;
        char packPath[VFS_PATH_LENGTH];
        int n = std::snprintf(packPath, sizeof(packPath), "%sLevels\\%s", GetCommonDataFolder(),
                              entry.packFileName);
        if (n < 0 || static_cast<size_t>(n) >= sizeof(packPath) || !entry.packFileName[0])
            continue;
        // Installed means that the pack is mounted in gFileSystem under this path; a file merely
        // lying in the folder does not count.
        CPackArchive* pack = gFileSystem.FindByName(packPath);
        if (!pack)
            continue;
        entry.installed = 1;
        char datePath[VFS_PATH_LENGTH];
        n = std::snprintf(datePath, sizeof(datePath), "Levels\\%s", entry.packFileName);
        if (n < 0 || static_cast<size_t>(n) >= sizeof(datePath) ||
            !SetExtension(datePath, "", sizeof(datePath)) ||
            std::strlen(datePath) + std::strlen("\\date.txt") >= sizeof(datePath))
            continue;
        std::strcat(datePath, "\\date.txt");
        CVFile* file = pack->Open(datePath, "rb");
        if (!file) {
            entry.upToDate = 1; // a pack without a date is taken as it comes
            continue;
        }
        char date[kDateTextLength + 1] = {};
        const bool whole = file->Read(date, kDateTextLength) == kDateTextLength;
        gFileSystem.Close(file);
        if (!whole)
            continue;
        // Packs the date into one decimal number: "2024-03-05" becomes 20240000 + 300 + 5 =
        // 20240305. Only an equal number counts as up to date, so a pack with a later date does
        // not.
        const uint32_t stamp =
            DateNumberAt(date, 0) * 10000 + DateNumberAt(date, 5) * 100 + DateNumberAt(date, 8);
        entry.upToDate = stamp == entry.date ? 1 : 0;
    }
}

void UpdateList_LoadIcons() {
    for (UpdateEntry& entry : gUpdateList) {
        // Entries that already have a texture are skipped, so this can be called again after new
        // entries arrive. One whose image could not be read is tried again each time.
        if (entry.icon || !entry.iconBytes || !entry.iconSize)
            continue;
        Texture* texture = new Texture;
        if (FAILED(texture->CreateFromMemory(entry.iconBytes, entry.iconSize, D3DFMT_UNKNOWN))) {
            delete texture;
            continue;
        }
        entry.icon = texture;
    }
}

// The icon bytes stay, so UpdateList_LoadIcons can build the textures again.
void UpdateList_FreeIcons() {
    for (UpdateEntry& entry : gUpdateList) {
        delete entry.icon;
        entry.icon = nullptr;
    }
}

void UpdateList_Clear() {
    // The icon memory has to be released entry by entry while the list still holds the pointers to
    // it.
    for (UpdateEntry& entry : gUpdateList)
        UpdateEntry_Free(&entry);
    gUpdateList.Clear();
}
