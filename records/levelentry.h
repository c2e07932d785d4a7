// One level of the catalogue and one node of its folder tree.
//
// A level's UID names it to the records, the replays and the sync server: the number of
// its text's "levelUID {xxxxxxxx}" line, else a hash of its directory and path (so the
// same text in another folder is another level).
#pragma once

#include "core/array.h"
#include "records/recordtable.h"
#include "records/replaystore.h"

#include <cstdint>

class Texture;

#define LEVEL_NAME_LENGTH 64 // name, directory and path: at most 63 characters each
#define LEVEL_ICON_SUFFIX "Icon.tga"

class CLevelEntry {
public:
    char name[LEVEL_NAME_LENGTH] = {};      // file name without folder and extension
    char directory[LEVEL_NAME_LENGTH] = {}; // "Levels\...\" with the final backslash
    char path[LEVEL_NAME_LENGTH] = {};      // as the file search gave it
    uint32_t reserved = 0;
    uint32_t uid = 0;
    Texture* icon = nullptr; // owned
    CRecordTable records;
    CReplayDB replays;

    CLevelEntry() = default;
    ~CLevelEntry();
    CLevelEntry(const CLevelEntry&) = delete;
    CLevelEntry& operator=(const CLevelEntry&) = delete;

    // Fills the entry from its level text: texts, UID, records and replays, icon. A text
    // that cannot be opened leaves the entry empty (UID 0). Returns 1.
    int Init(const char* levelPath);
    uint32_t ComputeFallbackUID() const;
    // Makes this level the running level.
    void LoadLevel() const;
};

// The fallback UID of a directory and a path text (bytes taken as signed).
uint32_t Level_HashUID(const char* directory, const char* path);
// The number of a "levelUID {xxxxxxxx}" line's second word, 0 when it has none.
uint32_t Level_ParseUIDWord(const char* word);

class CLevelFolder {
public:
    CLevelEntry* entry = nullptr; // the level of a leaf
    uint32_t isFolder = 0;
    CPtrArray<CLevelFolder> children{2};
    char name[LEVEL_NAME_LENGTH] = {};
    CLevelFolder* parent = nullptr;
    uint32_t browserData = 0; // the level browser's scroll position for this folder

    const char* GetName() const { return name; }
    int IsFolder() const { return isFolder ? 1 : 0; }
    // The folder child of exactly this name, or NULL.
    CLevelFolder* FindFolderChild(const char* childName) const;
};
