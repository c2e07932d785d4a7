/*
 * Builds the level tree from disk folders and mounted packs, then answers queries about the
 * current folder and level. The first load and a rescan share one path: packs are mounted, the
 * tree is scanned, folders for announced packs are added, and the result is sorted. Two flat lists
 * own the entries and the nodes, while the tree's child and parent pointers only refer to them. A
 * rescan adds to the tree in place, so pointers to existing levels and folders stay valid. The
 * current folder is held both as a pointer and as a path, which SetCurrentFolder sets together.
 */
#include "records/catalogue.h"

#include "core/datafolders.h"
#include "core/gamestate.h"
#include "core/options.h"
#include "core/pathutil.h"
#include "core/vfs.h"
#include "graphics/texture.h"
#include "records/updatelist.h"
#include "world/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

CPtrArray<CLevelEntry> gLevelList;
CPtrArray<CLevelFolder> gFolderNodes;
CLevelFolder* gRootFolder = nullptr;
CLevelFolder* gCurrentFolder = nullptr;
char gCurrentFolderPath[FOLDER_PATH_LENGTH] = {};
CLevelEntry* gCurrentLevel = nullptr;
CLevelEntry* gPendingLevel = nullptr;
int gLevelIconsResident = 0;
int gLocalChartPos = -1;
int gGlobalChartPos = -1;

namespace {

const char kFolderMask[] = "*.*";
const char kLevelMask[] = "*.lev";

// The paths of gLevelList, so that a rescan skips what is listed already without a walk
// over the whole list for every file.
std::unordered_set<std::string> sListedPaths;

// The node is entered in the owning list at once, so FreeLevelList finds it even before it hangs
// in the tree.
CLevelFolder* NewNode() {
    CLevelFolder* node = new CLevelFolder;
    gFolderNodes.PtrArray_Push(&node);
    return node;
}

// Folds only the letters A to Z; other bytes compare by their unsigned value. The loop ends at the
// first difference or when both texts end, so "Ice" sorts before "Iceberg" (0 minus 'b' is
// negative).
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int x = (*a >= 'A' && *a <= 'Z') ? *a - 'A' + 'a' : static_cast<unsigned char>(*a);
        const int y = (*b >= 'A' && *b <= 'Z') ? *b - 'A' + 'a' : static_cast<unsigned char>(*b);
        if (x != y || !*a)
            return x - y;
    }
}

// A folder's name in the tree: its last component, without a trailing backslash and
// without an extension.
void FolderNameOf(char* out, size_t outSize, const char* folder) {
    char trimmed[PACK_NAME_LENGTH];
    std::snprintf(trimmed, sizeof(trimmed), "%s", folder);
    size_t length = std::strlen(trimmed);
    // Without this cut the last backslash of "Bonus\Ice\" would be the one found below, and the
    // name would come out empty. The root's empty path passes through as an empty name.
    if (length > 0 && trimmed[length - 1] == '\\')
        trimmed[--length] = 0;
    const char* last = std::strrchr(trimmed, '\\');
    std::snprintf(out, outSize, "%s", last ? last + 1 : trimmed);
    // Dropping the extension gives a pack file "Ice.dat" the same name as the folder "Levels\Ice"
    // that its mount creates, which is how AddUpdateFolder recognises a pack that is already
    // there.
    SetExtension(out, "", outSize);
}

// Level packs in the common folder's "Levels", mounted so that their levels appear
// below "Levels\<pack name>" like folders on disk.
void MountLevelPacks() {
    const char* common = GetCommonDataFolder();
    char pattern[VFS_PATH_LENGTH];
    // The common folder is joined as it stands, so it has to end in its own separator.
    int n = std::snprintf(pattern, sizeof(pattern), "%sLevels\\*.dat", common);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(pattern))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        char packPath[VFS_PATH_LENGTH];
        char prefix[VFS_PATH_LENGTH];
        n = std::snprintf(packPath, sizeof(packPath), "%sLevels\\%s", common, found.cFileName);
        const int m = std::snprintf(prefix, sizeof(prefix), "Levels\\%s", found.cFileName);
        // A name that does not fit is left out, since a cut path would name another file or
        // folder. The prefix loses its extension here: "Levels\Ice.dat" is mounted as
        // "Levels\Ice".
        if (n < 0 || static_cast<size_t>(n) >= sizeof(packPath) || m < 0 ||
            static_cast<size_t>(m) >= sizeof(prefix) || !SetExtension(prefix, "", sizeof(prefix)))
            continue;
        gFileSystem.MountPack(packPath, prefix, &gPackFilter);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void AddUpdateFolders() {
    // Runs after the scan, so a pack whose levels were found already has its folder and only the
    // others gain an empty one.
    for (const UpdateEntry& entry : gUpdateList)
        if (entry.kind == UPDATE_KIND_LEVEL_PACK)
            AddUpdateFolder(gRootFolder, entry.packFileName);
}

void ScanSubFolders(CLevelFolder* node, const char* relativeFolder, const char* base) {
    char pattern[PACK_NAME_LENGTH];
    const int n =
        std::snprintf(pattern, sizeof(pattern), "%s%s%s", base, relativeFolder, kFolderMask);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(pattern))
        return;
    // Collected first: a folder on disk and in a pack is listed twice, and is scanned once.
    std::vector<std::string> folders;
    {
        // The search object is gone before the recursion starts, so a deep tree does not keep one
        // open for each level.
        CFileFind find;
        find.Start(pattern, FILEFIND_DISK | FILEFIND_PACKS);
        char found[PACK_NAME_LENGTH];
        while (find.Next(found, sizeof(found))) {
            if (find.IsDirectory() &&
                std::find(folders.begin(), folders.end(), found) == folders.end())
                folders.push_back(found);
        }
    }
    for (const std::string& folder : folders) {
        // Strips the base from the found path: "Levels\Bonus\Ice" becomes "Bonus\Ice\" below. Only
        // the first component is removed, so the base must be a single folder, as
        // LEVELS_BASE_FOLDER is.
        const char* belowBase = std::strchr(folder.c_str(), '\\');
        if (!belowBase)
            continue;
        char childFolder[PACK_NAME_LENGTH];
        const int m = std::snprintf(childFolder, sizeof(childFolder), "%s\\", belowBase + 1);
        if (m < 0 || static_cast<size_t>(m) >= sizeof(childFolder))
            continue;
        char childName[LEVEL_NAME_LENGTH];
        FolderNameOf(childName, sizeof(childName), childFolder);
        // Only a child of this node is the same folder: "A\A" is two folders, and
        // "P\Bonus" and "Q\Bonus" stay apart.
        CLevelFolder* child = node->FindFolderChild(childName);
        if (child) {
            // A known folder is scanned again into the same node, so its scroll position and the
            // pointers to it outlive a rescan.
            ScanLevelFolder(child, childFolder, node, base);
        } else {
            child = NewNode();
            ScanLevelFolder(child, childFolder, node, base);
            node->children.PtrArray_Push(&child);
        }
    }
}

void ScanLevels(CLevelFolder* node, const char* relativeFolder, const char* base) {
    char pattern[PACK_NAME_LENGTH];
    const int n =
        std::snprintf(pattern, sizeof(pattern), "%s%s%s", base, relativeFolder, kLevelMask);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(pattern))
        return;
    CFileFind find;
    find.Start(pattern, FILEFIND_DISK | FILEFIND_PACKS);
    char found[PACK_NAME_LENGTH];
    while (find.Next(found, sizeof(found))) {
        if (find.IsDirectory())
            continue;
        // Paths are kept in 64 bytes: a longer one is left out rather than cut.
        if (std::strlen(found) >= LEVEL_NAME_LENGTH)
            continue;
        // The path is claimed before anything is allocated. A file listed both on disk and in a
        // pack, or found by an earlier scan, thus gets one entry, and the first listing wins.
        if (!sListedPaths.insert(found).second)
            continue;
        CLevelFolder* leaf = NewNode();
        CopyFileNamePart(leaf->name, found, sizeof(leaf->name));
        SetExtension(leaf->name, "", sizeof(leaf->name));
        CLevelEntry* entry = new CLevelEntry;
        gLevelList.PtrArray_Push(&entry);
        leaf->entry = entry;
        // Init reads the level text and also loads the level's records, replays and icon. Its
        // result carries no failure: a text that cannot be opened still leaves an entry and a leaf
        // here, with UID 0.
        entry->Init(found);
        leaf->parent = node;
        node->children.PtrArray_Push(&leaf);
        Loading_Step();
    }
}

} // namespace

void ScanLevelFolder(CLevelFolder* node, const char* relativeFolder, CLevelFolder* parent,
                     const char* base) {
    // The relative folder must be empty or end in a backslash, because the masks are appended
    // directly: "Levels\" + "Bonus\" + "*.lev". Scanning sub-folders first puts the levels of
    // deeper folders ahead of this folder's own in gLevelList.
    node->isFolder = 1;
    FolderNameOf(node->name, sizeof(node->name), relativeFolder);
    node->parent = parent;
    ScanSubFolders(node, relativeFolder, base);
    ScanLevels(node, relativeFolder, base);
}

void AddUpdateFolder(CLevelFolder* node, const char* packFileName) {
    if (!node || !packFileName || !packFileName[0])
        return;
    char name[LEVEL_NAME_LENGTH];
    FolderNameOf(name, sizeof(name), packFileName);
    // Names are compared without extension, so calling this again for the same pack adds nothing.
    if (node->FindFolderChild(name))
        return;
    CLevelFolder* folder = NewNode();
    std::snprintf(folder->name, sizeof(folder->name), "%s", name);
    folder->isFolder = 1;
    folder->parent = node;
    node->children.PtrArray_Push(&folder);
}

void SortLevelFolder(CLevelFolder* node) {
    // The comparison treats two levels as equal, and only a stable sort then keeps their order. A
    // rescan appends new nodes at the end, so the sort has to follow each scan.
    if (!node)
        return;
    // Folders first, in name order without case; levels keep their scan order.
    std::stable_sort(node->children.begin(), node->children.end(),
                     [](const CLevelFolder* a, const CLevelFolder* b) {
                         if (a->isFolder != b->isFolder)
                             return a->isFolder > b->isFolder;
                         return a->isFolder && CompareNoCase(a->name, b->name) < 0;
                     });
    // Leaves have no children, so the recursion ends at them.
    for (CLevelFolder* child : node->children)
        SortLevelFolder(child);
}

void FreeLevelList() {
    // Deleting an entry also frees its icon. The nodes do not delete their entries, so each object
    // is freed once, through the list that owns it.
    for (CLevelEntry* entry : gLevelList)
        delete entry;
    gLevelList.Clear();
    for (CLevelFolder* node : gFolderNodes)
        delete node;
    gFolderNodes.Clear();
    // If the paths stayed, the next load would take every level for a listed one and produce an
    // empty tree.
    sListedPaths.clear();
    gRootFolder = nullptr;
    gCurrentFolder = nullptr;
    gCurrentFolderPath[0] = 0;
    gCurrentLevel = nullptr;
    gPendingLevel = nullptr;
}

void LoadLevelList() {
    FreeLevelList();
    Records_CreateFolder();
    // Must come before the scan, which sees a pack's levels only once the pack is mounted.
    MountLevelPacks();
    gCurrentFolder = nullptr;
    gRootFolder = NewNode();
    ScanLevelFolder(gRootFolder, "", nullptr, LEVELS_BASE_FOLDER);
    AddUpdateFolders();
    SortLevelFolder(gRootFolder);
    SetCurrentFolder("");
    // This is the first level in scan order, not in the sorted tree, and it may lie in a
    // sub-folder.
    if (gLevelList.count > 0)
        SelectLevel(gLevelList[0]);
}

void RescanLevels() {
    // Nothing is freed here: new files gain entries, while levels whose files have gone stay
    // listed until the next full load.
    MountLevelPacks();
    if (!gRootFolder)
        gRootFolder = NewNode();
    ScanLevelFolder(gRootFolder, "", nullptr, LEVELS_BASE_FOLDER);
    AddUpdateFolders();
    SortLevelFolder(gRootFolder);
    // A folder already chosen keeps its pointer, since its node survives the scan.
    if (!gCurrentFolder)
        SetCurrentFolder(gCurrentFolderPath);
}

void RefreshRecords(CLevelEntry* entry) {
    if (!entry)
        return;
    const char* userFolder = GetUserDataFolder();
    char storePath[REPLAYDB_PATH_LENGTH];
    char recordsPath[RECORDS_PATH_LENGTH];
    // Both paths are built from the directory, name and UID, so these must be set before the call;
    // Init calls this only after choosing the UID.
    Records_BuildPath(storePath, sizeof(storePath), userFolder, entry->directory, entry->name,
                      entry->uid, "replayDB");
    Records_BuildPath(recordsPath, sizeof(recordsPath), userFolder, entry->directory, entry->name,
                      entry->uid, "rec");
    entry->replays.Open(storePath, 0);
    entry->records.Load(recordsPath, entry);
    // Orphans are judged against the records just loaded, so this has to stay the last step.
    entry->replays.RemoveOrphans(&entry->records);
}

void Game_SaveResult() {
    if (!gCurrentLevel)
        return;
    // The charts are cut before the replay is stored, and the refresh comes last because it opens
    // the store and loads the records again.
    gCurrentLevel->records.TrimAndCheck(gOptions.chartLength, 0);
    gReplay.Save();
    RefreshRecords(gCurrentLevel);
}

void SelectLevel(CLevelEntry* entry) {
    gCurrentLevel = entry;
    // The chart positions belong to a run on the previous level, so any selection, even of the
    // same level, drops them.
    gLocalChartPos = -1;
    gGlobalChartPos = -1;
}

void SetPendingLevel(CLevelEntry* entry) {
    gPendingLevel = entry;
}

void ApplyPendingLevel() {
    // With nothing pending, the selection and its chart positions stay untouched.
    if (!gPendingLevel)
        return;
    SelectLevel(gPendingLevel);
    gPendingLevel = nullptr;
}

void SetCurrentFolder(const char* folderPath) {
    // The path may be gCurrentFolderPath itself (a rescan keeps the folder).
    char kept[FOLDER_PATH_LENGTH];
    // Formatting a buffer into itself is undefined, hence the detour through a second one. NULL
    // counts as the root.
    std::snprintf(kept, sizeof(kept), "%s", folderPath ? folderPath : "");
    std::memcpy(gCurrentFolderPath, kept, sizeof(kept));
    gCurrentFolder = FindFolderByPath(gRootFolder, gCurrentFolderPath);
    // An unknown folder falls back to the root and clears the path, so pointer and path keep
    // naming the same place.
    if (!gCurrentFolder) {
        gCurrentFolder = gRootFolder;
        gCurrentFolderPath[0] = 0;
    }
}

CLevelFolder* GetCurrentFolder() {
    return gCurrentFolder;
}

const char* GetCurrentFolderPath() {
    return gCurrentFolderPath;
}

int GetFolderItemCount() {
    return gCurrentFolder ? static_cast<int>(gCurrentFolder->children.count) : 0;
}

CLevelFolder* GetFolderItem(int i) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!gCurrentFolder || i < 0 || static_cast<uint32_t>(i) >= gCurrentFolder->children.count)
        return nullptr;
    return gCurrentFolder->children[static_cast<uint32_t>(i)];
}

int GetFolderDepth(const CLevelFolder* node) {
    int depth = 0;
    // Counts the parents: the root and NULL give 0, and a level in "Levels\Bonus" gives 2.
    for (const CLevelFolder* at = node ? node->parent : nullptr; at; at = at->parent)
        ++depth;
    return depth;
}

CLevelFolder* FindFolderByPath(CLevelFolder* node, const char* folderPath) {
    if (!node || !folderPath)
        return nullptr;
    // Walks down one component at a time: "Bonus\Ice" first matches a child of length 5, steps
    // over the backslash, then looks for "Ice" below it. An empty path returns the start node, and
    // a trailing backslash does no harm.
    const char* component = folderPath;
    while (*component) {
        const char* end = std::strchr(component, '\\');
        const size_t length = end ? static_cast<size_t>(end - component) : std::strlen(component);
        CLevelFolder* match = nullptr;
        for (CLevelFolder* child : node->children) {
            // Equal lengths are required, or "Bon" would match "Bonus". Case counts here, unlike
            // in the sort.
            if (std::strlen(child->name) == length &&
                std::strncmp(child->name, component, length) == 0) {
                match = child;
                break;
            }
        }
        if (!match)
            return nullptr;
        node = match;
        component += length;
        if (*component == '\\')
            ++component;
    }
    return node;
}

CLevelEntry* GetNextLevel() {
    if (!gCurrentLevel || !gCurrentFolder)
        return nullptr;
    CPtrArray<CLevelFolder>& children = gCurrentFolder->children;
    for (uint32_t i = 0; i < children.count; ++i) {
        // Folders have a null entry and so cannot match, as gCurrentLevel is set here. The search
        // stays in the current folder and does not wrap round after the last level.
        if (children[i]->entry != gCurrentLevel)
            continue;
        if (i + 1 >= children.count)
            return nullptr;
        return children[i + 1]->entry; // a folder has none
    }
    return nullptr;
}

CLevelEntry* FindLevelByUID(uint32_t uid) {
    // If two levels share a UID, the first in scan order wins.
    for (CLevelEntry* entry : gLevelList)
        if (entry->uid == uid)
            return entry;
    return nullptr;
}

void LoadLevelIcons() {
    gLevelIconsResident = 1;
    for (CLevelEntry* entry : gLevelList)
        if (entry->icon)
            entry->icon->SetResident(1);
}

void UnloadLevelIcons() {
    gLevelIconsResident = 0;
    for (CLevelEntry* entry : gLevelList)
        if (entry->icon)
            entry->icon->SetResident(0);
}

const char* Catalogue_LevelTitle() {
    // The text lies inside the entry, so the pointer is good only until FreeLevelList.
    return gCurrentLevel ? gCurrentLevel->name : nullptr;
}
