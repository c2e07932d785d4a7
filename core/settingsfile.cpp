#include "core/settingsfile.h"

#include "core/bytebuffer.h"
#include "core/lzhuf.h"
#include "core/memtrack.h"
#include "core/options.h"
#include "core/trace.h"
#include "core/vfs.h"
#include "platform/base/win32.h"
#include "platform/win32/files.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// A packed body is never much larger than the body itself; a file beyond this cannot
// hold a body the loader would accept, so it is not read at all.
const uint32_t kMaxSettingsFileSize = 2u * SETTINGS_MAX_BODY_SIZE + 64u;

// Room for the packed body beyond the body's own length. LZHUF can grow data that does
// not compress; an eighth more covers that for any body.
uint32_t PackedCapacity(uint32_t bodyLength) {
    return bodyLength + bodyLength / 8u + 1024u;
}

const uint32_t kPlayerHeadSize = 20;     // gGameUID, next id, three counts
const uint32_t kPlayerProfileSize = 160; // one local or deleted profile
const uint32_t kPlayerNameSize = 72;     // one cached name
const uint32_t kFirstPlayerId = 1000;
const uint32_t kSyncHeadSize = 16; // "QLSY", stamp minute, two counts
const uint32_t kSyncSentSize = 8;
const uint32_t kSyncWorldSize = 12;

SSettingsBlockHandlers sHandlers[SETTINGS_BLOCK_COUNT];
bool sRegistered[SETTINGS_BLOCK_COUNT];

// Serialises saves: the main thread and a network-job thread both save.
std::mutex sSaveLock;

uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void StoreU32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

int AppendU32(CByteBuffer* buffer, uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return buffer->Append(bytes, 4);
}

uint32_t CurrentMinute() {
    return static_cast<uint32_t>(Platform_TimeSeconds() / 60);
}

// ---------------------------------------------------------------------------------------
// The settings file's own handling of blocks whose owner has not registered: the block's
// framing is checked as its owner checks it, and its bytes are kept and written back.

std::vector<uint8_t> sKeptBlock[SETTINGS_BLOCK_COUNT];
uint32_t sSyncStampMinute = 0; // of an empty "QLSY" block written before any was read

const uint8_t* KeepBlock(ESettingsBlock block, const uint8_t* data, uint64_t length) {
    sKeptBlock[block].assign(data, data + length);
    return data + length;
}

// The roster block: gGameUID, next player id, nPlayers, nDeleted, nNames, then
// 160-byte profiles (players and deleted ones) and 72-byte cached names. gGameUID is
// taken from it even while no roster is registered, as the registry check needs it.
const uint8_t* KeptPlayersLoad(const uint8_t* data, uint32_t size) {
    sKeptBlock[SETTINGS_BLOCK_PLAYERS].clear();
    if (size < kPlayerHeadSize)
        return nullptr;
    gGameUID = ReadU32(data);
    const uint64_t profiles = uint64_t(ReadU32(data + 8)) + ReadU32(data + 12);
    const uint64_t length = kPlayerHeadSize + kPlayerProfileSize * profiles +
                            kPlayerNameSize * uint64_t(ReadU32(data + 16));
    if (length > size)
        return nullptr;
    return KeepBlock(SETTINGS_BLOCK_PLAYERS, data, length);
}

int KeptPlayersSave(CByteBuffer* buffer) {
    std::vector<uint8_t>& kept = sKeptBlock[SETTINGS_BLOCK_PLAYERS];
    if (kept.empty()) {
        return AppendU32(buffer, gGameUID) && AppendU32(buffer, kFirstPlayerId) &&
               AppendU32(buffer, 0) && AppendU32(buffer, 0) && AppendU32(buffer, 0);
    }
    StoreU32(kept.data(), gGameUID);
    return buffer->Append(kept.data(), static_cast<int32_t>(kept.size()));
}

void KeptPlayersReset() {
    sKeptBlock[SETTINGS_BLOCK_PLAYERS].clear();
    gGameUID = 0;
}

// "QLSY", stamp minute, nSent, nWorld, then 8-byte pairs and 12-byte triples.
const uint8_t* KeptSyncBookLoad(const uint8_t* data, uint32_t size) {
    sKeptBlock[SETTINGS_BLOCK_SYNCBOOK].clear();
    if (size < kSyncHeadSize || std::memcmp(data, "QLSY", 4) != 0)
        return nullptr;
    const uint64_t length = kSyncHeadSize + kSyncSentSize * uint64_t(ReadU32(data + 8)) +
                            kSyncWorldSize * uint64_t(ReadU32(data + 12));
    if (length > size)
        return nullptr;
    return KeepBlock(SETTINGS_BLOCK_SYNCBOOK, data, length);
}

int KeptSyncBookSave(CByteBuffer* buffer) {
    const std::vector<uint8_t>& kept = sKeptBlock[SETTINGS_BLOCK_SYNCBOOK];
    if (!kept.empty())
        return buffer->Append(kept.data(), static_cast<int32_t>(kept.size()));
    if (sSyncStampMinute == 0)
        sSyncStampMinute = CurrentMinute();
    return buffer->Append("QLSY", 4) && AppendU32(buffer, sSyncStampMinute) &&
           AppendU32(buffer, 0) && AppendU32(buffer, 0);
}

void KeptSyncBookReset() {
    sKeptBlock[SETTINGS_BLOCK_SYNCBOOK].clear();
    sSyncStampMinute = CurrentMinute();
}

// The sound block holds nothing: its reader reads nothing and its writer writes nothing.
const SSettingsBlockHandlers kBuiltInHandlers[SETTINGS_BLOCK_COUNT] = {
    {KeptPlayersLoad, KeptPlayersSave, KeptPlayersReset},
    {KeptSyncBookLoad, KeptSyncBookSave, KeptSyncBookReset},
    {nullptr, nullptr, nullptr},
};

const SSettingsBlockHandlers& HandlersOf(int block) {
    return sRegistered[block] ? sHandlers[block] : kBuiltInHandlers[block];
}

// ---------------------------------------------------------------------------------------

bool SettingsPath(char* out, size_t size) {
    const int n = std::snprintf(out, size, "%s%s", GetUserDataFolder(), SETTINGS_FILE_NAME);
    return n > 0 && static_cast<size_t>(n) < size;
}

// Reads the whole file into a tracked block; NULL when it cannot be opened or read, or
// is too large to be a settings file. *opened tells whether a file was there at all.
uint8_t* ReadSettingsFile(const char* path, uint32_t* size, bool* opened) {
    *opened = false;
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return nullptr;
    *opened = true;
    const uint32_t fileSize = file->GetSize();
    uint8_t* bytes = nullptr;
    if (fileSize <= kMaxSettingsFileSize) {
        bytes = static_cast<uint8_t*>(MemTrack_Alloc(fileSize > 0 ? fileSize : 1));
        if (bytes && file->Read(bytes, fileSize) != fileSize) {
            MemTrack_Free(bytes);
            bytes = nullptr;
        }
    }
    gFileSystem.Close(file);
    *size = fileSize;
    return bytes;
}

} // namespace

const SSettingsBlockHandlers* Settings_GetBlockHandlers(ESettingsBlock block) {
    if (block < 0 || block >= SETTINGS_BLOCK_COUNT || !sRegistered[block])
        return nullptr;
    return &sHandlers[block];
}

void Settings_SetBlockHandlers(ESettingsBlock block, const SSettingsBlockHandlers* handlers) {
    if (block < 0 || block >= SETTINGS_BLOCK_COUNT)
        return;
    sRegistered[block] = handlers != nullptr;
    if (handlers)
        sHandlers[block] = *handlers;
    sKeptBlock[block].clear();
}

int Settings_LoadFromMemory(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size < 4 || std::memcmp(bytes, SETTINGS_MAGIC, 4) != 0)
        return 0;
    const uint8_t* packed = bytes + 4;
    const uint32_t packedSize = size - 4;
    if (packedSize < 4)
        return 0;
    // The stored length decides the size of the buffer: bound it before reserving.
    const uint32_t bodyLength = Lzhuf_GetLength(packed, packedSize);
    if (bodyLength < OPTIONS_RECORD_SIZE || bodyLength > SETTINGS_MAX_BODY_SIZE)
        return 0;
    CByteBuffer body;
    if (!body.Reserve(static_cast<int32_t>(bodyLength)))
        return 0;
    if (Lzhuf_Decode(packed, packedSize, body.data, bodyLength) != static_cast<int32_t>(bodyLength))
        return 0;

    const uint8_t* end = body.data + bodyLength;
    const uint8_t* position = Options_Load(body.data, bodyLength);
    if (!position)
        return 0;
    for (int block = 0; block < SETTINGS_BLOCK_COUNT; ++block) {
        if (position == end)
            break; // a block whose turn comes with no bytes left keeps its state
        const SSettingsBlockHandlers& handlers = HandlersOf(block);
        if (!handlers.load)
            continue;
        const uint8_t* behind = handlers.load(position, static_cast<uint32_t>(end - position));
        if (!behind || behind < position || behind > end)
            return 0;
        position = behind;
    }
    return 1;
}

void Settings_ResetDefaults() {
    const uint8_t resets = gOptions.resetCount;
    const uint8_t mismatches = gOptions.mismatchCount;
    for (int block = 0; block < SETTINGS_BLOCK_COUNT; ++block) {
        const SSettingsBlockHandlers& handlers = HandlersOf(block);
        if (handlers.reset)
            handlers.reset();
    }
    Options_Reset();
    gOptions.mismatchCount = mismatches;
    gOptions.resetCount = resets < 255 ? static_cast<uint8_t>(resets + 1) : resets;
}

int Settings_Load() {
    char path[MAX_PATH];
    uint32_t size = 0;
    bool opened = false;
    uint8_t* bytes =
        SettingsPath(path, sizeof(path)) ? ReadSettingsFile(path, &size, &opened) : nullptr;
    const int loaded = bytes && Settings_LoadFromMemory(bytes, size);
    MemTrack_Free(bytes);
    if (loaded)
        return 1;

    DebugTrace("Settings_Load: %s, settings reset\n", opened ? "damaged file" : "no file");
    if (opened) {
        // The reset below rewrites the file at once; the unreadable one is kept aside so
        // that what it held is not lost with it.
        char keptPath[MAX_PATH];
        const int n = std::snprintf(keptPath, sizeof(keptPath), "%s.bad", path);
        if (n > 0 && static_cast<size_t>(n) < sizeof(keptPath))
            CopyFileA(path, keptPath, FALSE);
    }
    Settings_ResetDefaults();
    Settings_Save();
    return 0;
}

int Settings_Build(CByteBuffer* out) {
    CByteBuffer body;
    if (!Options_Save(&body))
        return 0;
    for (int block = 0; block < SETTINGS_BLOCK_COUNT; ++block) {
        const SSettingsBlockHandlers& handlers = HandlersOf(block);
        if (handlers.save && !handlers.save(&body))
            return 0;
    }
    const uint32_t bodyLength = static_cast<uint32_t>(body.length);
    const uint32_t capacity = PackedCapacity(bodyLength);
    uint8_t* packed = static_cast<uint8_t*>(MemTrack_Alloc(capacity));
    if (!packed)
        return 0;
    const uint32_t packedSize = Lzhuf_Encode(body.data, bodyLength, packed, capacity);
    const int built = packedSize > 0 && out->Append(SETTINGS_MAGIC, 4) &&
                      out->Append(packed, static_cast<int32_t>(packedSize));
    MemTrack_Free(packed);
    return built;
}

int Settings_Save() {
    std::lock_guard<std::mutex> lock(sSaveLock);
    CByteBuffer contents;
    char path[MAX_PATH];
    if (!Settings_Build(&contents) || !SettingsPath(path, sizeof(path)))
        return 0;
    // A "wb" file of the file system is written to a temporary file and renamed over the
    // old one when it is closed, and only when every write succeeded.
    CVFile* file = gFileSystem.Open(path, "wb");
    if (!file)
        return 0;
    const uint32_t length = static_cast<uint32_t>(contents.length);
    const bool written = file->Write(contents.data, length) == length;
    const int committed = gFileSystem.Close(file);
    return written && committed ? 1 : 0;
}
