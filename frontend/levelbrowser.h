// The level browser: the current folder of the level catalogue as rows ("[ Back ]" below
// the root, folders and packs, then levels), with the rule that opens later levels as
// earlier ones are finished, and the page buttons that download missing or outdated packs.
#pragma once

#include "core/array.h"
#include "gui/menulistpage.h"

#include <climits>
#include <cstdint>

#define BROWSER_ROW_WIDTH 420
#define BROWSER_ROW_PITCH 68
#define BROWSER_NONE_LOCKED INT_MAX
#define BROWSER_START_ALLOWANCE 3

// What the unlock rule reads of one folder item.
struct SUnlockItem {
    int present;  // 0: a missing node, skipped
    int isFolder; // folders sort before levels
    int finished; // a level with a local record of the current player
};

// The unlock rule: the allowance starts at 3; each folder and each finished level adds
// one; the first level at an index not below the allowance is the first locked one.
// Sets finishedFlags[i + 1] for each finished level (the array holds count + 2 entries,
// or is null). Returns the item index of the first locked level, or BROWSER_NONE_LOCKED.
int LevelBrowser_FirstLocked(const SUnlockItem* items, int count, int* finishedFlags);
// The rows shown: items plus the "[ Back ]" row below the root, ended two rows after the
// first locked level (the row that says more levels are to be unlocked) when one is locked.
int LevelBrowser_RowCount(int itemCount, int belowRoot, int firstLocked);

class CLevelBrowser : public CMenuListPage {
public:
    int downloadStarted = 0;
    CArray<int> finishedFlags{16};
    int itemCount = 0;
    int browserRows = 0;
    int firstLocked = BROWSER_NONE_LOCKED;
    int folderDepth = 0;
    int belowRoot = 0;
    char path[256] = {};
    int chartHovered = 0;
    int rowsTraced = 0; // where the rows stand once the menu rests, traced once per list

    void Open() override;
    void Close() override;
    void Draw() override;
    void OnBack() override;
    int OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) override;
    int OnButton(int index) override;
    void DrawRow(int32_t x, int32_t y, int row, int highlighted) override;
    virtual void OpenEntry();

    void BuildList();
    // The folder item a row shows; -1 for the "[ Back ]" row.
    int ItemOfRow(int row) const { return row - belowRoot; }
    int IsFinished(int item) const;
    int IsLocked(int item) const;

private:
    void GoToParent();
    void RestoreScroll();
};
