// The level catalogue: every level text ("*.lev") below the folder "Levels" on disk and
// in the mounted level packs, arranged as a folder tree, plus a folder for each level
// pack that the update list announces. Built by the start-up loader (LoadLevelList),
// extended after a pack download (RescanLevels), freed at shutdown (FreeLevelList).
//
// Threads: built on the loader thread while the main thread draws the loading screen;
// afterwards changed on the main thread, and by a network job under gGuiMutex.
#pragma once

#include "core/array.h"
#include "records/levelentry.h"

#include <cstdint>

#define LEVELS_BASE_FOLDER "Levels\\"
#define FOLDER_PATH_LENGTH 256

extern CPtrArray<CLevelEntry> gLevelList;    // in scan order, owning
extern CPtrArray<CLevelFolder> gFolderNodes; // every node, owning
extern CLevelFolder* gRootFolder;
extern CLevelFolder* gCurrentFolder;
extern char gCurrentFolderPath[FOLDER_PATH_LENGTH]; // below the root, "" at the root
extern CLevelEntry* gCurrentLevel;
extern CLevelEntry* gPendingLevel;
extern int gLevelIconsResident;
extern int gLocalChartPos;  // of the last run; -1 none
extern int gGlobalChartPos; // of the last run; -1 none

void LoadLevelList();
void RescanLevels();
void FreeLevelList();

// Scans base + relativeFolder into node (recursive).
void ScanLevelFolder(CLevelFolder* node, const char* relativeFolder, CLevelFolder* parent,
                     const char* base);
void AddUpdateFolder(CLevelFolder* node, const char* packFileName);
void SortLevelFolder(CLevelFolder* node);

// Opens the entry's replay store, loads its records and drops orphan replays.
void RefreshRecords(CLevelEntry* entry);
// After a finished run whose records were added: cuts the charts, stores the replay of
// gReplay and refreshes the current level.
void Game_SaveResult();

void SelectLevel(CLevelEntry* entry);
void SetPendingLevel(CLevelEntry* entry);
void ApplyPendingLevel();

void SetCurrentFolder(const char* folderPath);
CLevelFolder* GetCurrentFolder();
const char* GetCurrentFolderPath();
int GetFolderItemCount();
CLevelFolder* GetFolderItem(int i);
int GetFolderDepth(const CLevelFolder* node);
CLevelFolder* FindFolderByPath(CLevelFolder* node, const char* folderPath);

CLevelEntry* GetNextLevel();
CLevelEntry* FindLevelByUID(uint32_t uid);

void LoadLevelIcons();
void UnloadLevelIcons();

// The current level's name for the game screen's HUD, or NULL.
const char* Catalogue_LevelTitle();
