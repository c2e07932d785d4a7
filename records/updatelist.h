// The level-update list: the downloadable level packs the sync server announces, with
// their texts, icons, pack file names, sizes and dates. Kept in "updates.dat" in the
// common data folder (not scrambled): "QUPD", u32 count, then count entries in the
// entry form, which is also the body of the sync's update chunk (little-endian):
//   u32 id, u32 kind, texts 1 to 5 (u16 length + bytes each), icon (u32 n, u32 0,
//   n bytes), u32 pack size, pack file name (u16 length + bytes), u32 date YYYYMMDD.
// Id 1 is reserved and never stored. Only kind 1 (a level pack) becomes a folder of the
// catalogue.
//
// Threads: changed by the network-job thread under gGuiMutex, read by the main thread.
#pragma once

#include "core/array.h"

#include <cstdint>

class CByteBuffer;
class Texture;

#define UPDATES_FILE_NAME "updates.dat"
#define UPDATES_MAGIC "QUPD"
#define UPDATE_KIND_LEVEL_PACK 1
#define UPDATE_RESERVED_ID 1
#define UPDATE_ICON_MAX_SIZE (256u * 1024u)
#define UPDATE_PACK_NAME_LENGTH 260
// A pack's levels lie at "Levels\<pack name>\<level>.lev", which must stay within the
// catalogue's 63 characters: pack names are kept short enough to leave room.
#define UPDATE_PACK_NAME_MAX 36

struct UpdateEntry {
    uint32_t id;
    uint32_t kind;
    char text1[128];
    char text2[128];
    char text3[512]; // the pack's description
    char text4[256];
    char text5[256];
    uint32_t date; // YYYYMMDD
    uint32_t iconSize;
    uint8_t* iconBytes; // tracked heap, owned; or NULL
    uint32_t packSize;
    char packFileName[UPDATE_PACK_NAME_LENGTH];
    Texture* icon; // owned; or NULL
    uint32_t installed;
    uint32_t upToDate;
};

extern CArray<UpdateEntry> gUpdateList;

// Copies texts, numbers and flags, and the icon bytes; the copy has no icon texture.
void UpdateEntry_Copy(UpdateEntry* to, const UpdateEntry& from);
// Frees the icon bytes and the texture.
void UpdateEntry_Free(UpdateEntry* entry);
// Appends the entry form.
int UpdateEntry_Write(CByteBuffer* buffer, const UpdateEntry& entry);

// 1 for a plain pack file name the game may turn into paths: ends with ".dat", no
// folder separator, no "..", no leading '.', at most UPDATE_PACK_NAME_MAX characters.
int UpdateList_IsSafePackName(const char* name);

int UpdateList_Load();
int UpdateList_Save();
// Reads count entries in the entry form from [data, data + size) and merges each with
// UpdateList_Put, except id 1 and entries whose pack file name is not a safe one.
// Returns 1 when all count entries were read; 0 when the data ended first (the entries
// before stay merged).
int UpdateList_Parse(uint32_t count, const uint8_t* data, uint32_t size);
void UpdateList_Put(const UpdateEntry& entry);
const char* UpdateList_FolderById(uint32_t id);
// The kind-1 entry of the pack "<name>.dat", else the first kind-1 entry whose pack file
// name begins with the name; -1 for none.
int UpdateList_FindByFolder(const char* name);
void UpdateList_CheckInstalled();
void UpdateList_LoadIcons();
void UpdateList_FreeIcons();
void UpdateList_Clear();
