// The level browser: rows of the current folder, the unlock rule, drawing and acting on
// a row, pack downloads.
#include "frontend/levelbrowser.h"

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/gamestate.h"
#include "core/gameuid.h"
#include "core/trace.h"
#include "frontend/menupages.h"
#include "frontend/menustate.h"
#include "frontend/netjobs.h"
#include "frontend/recordschart.h"
#include "frontend/texttable.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "records/updatelist.h"
#include "world/formattime.h"
#include "world/gameflow.h"

#include <cstdio>
#include <cstring>

CLevelBrowser gLevelBrowser;

// Also the hit area of the records icon: a pointer left of it means the chart, right of it the
// level.
#define BROWSER_CHART_ICON_WIDTH 33
#define BROWSER_TIME_COLOUR 0xFF6090ACu

namespace {

// Makes a distinct tooltip id out of the page's address and an offset. Rows use their number,
// records icons the number plus 1000 and the update buttons 5000, so moving from a row to its icon
// counts as a new owner.
uint32_t TooltipOwner(const void* p, int k) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) + static_cast<uint32_t>(k);
}

int LevelFinishedByCurrentPlayer(CLevelEntry* entry) {
    if (!entry || !gCurrentPlayer)
        return 0;
    return entry->records.FindPlayerRecord(RECORDS_LOCAL, gGameUID, gCurrentPlayer->id) ? 1 : 0;
}

// The update entry of a folder item (its name), or null.
UpdateEntry* UpdateOfFolder(const CLevelFolder* node) {
    if (!node || !node->IsFolder())
        return nullptr;
    const int i = UpdateList_FindByFolder(node->GetName());
    return i < 0 ? nullptr : &gUpdateList[static_cast<uint32_t>(i)];
}

// "A\\B" becomes "A", and "A" becomes the empty path, which stands for the root.
void CutLastPart(char* path) {
    char* last = std::strrchr(path, '\\');
    if (last)
        *last = '\0';
    else
        path[0] = '\0';
}

} // namespace

// Walks the folder in order with an allowance that grows by one for each folder and each finished
// level. The first level whose index the allowance does not exceed is locked. With no folders and
// nothing finished, that is the item at index BROWSER_START_ALLOWANCE, and each finished level
// before it moves the lock one further.
int LevelBrowser_FirstLocked(const SUnlockItem* items, int count, int* finishedFlags) {
    int allowance = BROWSER_START_ALLOWANCE;
    for (int i = 0; i < count; ++i) {
        const SUnlockItem& item = items[i];
        // A missing item neither adds to the allowance nor locks, but it still uses up its index.
        if (!item.present)
            continue;
        if (item.isFolder) {
            ++allowance;
            continue;
        }
        if (item.finished) {
            ++allowance;
            // Shifted by one, as IsFinished reads it, so the array needs count + 1 slots. Items
            // after the first locked one are not visited, and their flags stay as the caller set
            // them.
            if (finishedFlags)
                finishedFlags[i + 1] = 1;
        }
        if (allowance <= i)
            return i;
    }
    return BROWSER_NONE_LOCKED;
}

// Keeps a few locked rows in sight as a preview. In the root with 20 items and the first lock at
// 5, 8 rows remain: items 0 to 7, of which the last three are locked.
int LevelBrowser_RowCount(int itemCount, int belowRoot, int firstLocked) {
    const int rows = itemCount + belowRoot;
    // Only a locked level cuts the list (and nothing locked must not overflow the bound).
    if (firstLocked != BROWSER_NONE_LOCKED && firstLocked + 3 < rows)
        return firstLocked + 3;
    return rows;
}

// Accepts any index: the parent row's negative item and items past the flags count as not
// finished.
int CLevelBrowser::IsFinished(int item) const {
    const uint32_t flag = static_cast<uint32_t>(item + 1);
    return item >= 0 && flag < finishedFlags.count ? finishedFlags[flag] : 0;
}

// Compares the position only, so a folder behind the lock would also read as locked. Callers must
// rule out folders first, as DrawRow and OpenEntry do.
int CLevelBrowser::IsLocked(int item) const {
    return item >= firstLocked ? 1 : 0;
}

// Rebuilds everything derived from the current folder: path, flags, lock, rows and buttons. It has
// to run after each change of folder, because rows and items are matched by index.
void CLevelBrowser::BuildList() {
    std::snprintf(path, sizeof path, "%s", GetCurrentFolderPath());
    belowRoot = path[0] ? 1 : 0;
    itemCount = GetFolderItemCount();
    // The uncut number, used to size the flags; the lock shortens it further down.
    browserRows = itemCount + belowRoot;
    folderDepth = GetCurrentFolder() ? GetFolderDepth(GetCurrentFolder()) : 0;

    finishedFlags.Clear();
    for (int i = 0; i < browserRows + 2; ++i)
        finishedFlags.Add(0);

    // Gets one element per folder item, even for a null node, so that indices here equal those of
    // GetFolderItem.
    CArray<SUnlockItem> items{16};
    for (int i = 0; i < itemCount; ++i) {
        CLevelFolder* node = GetFolderItem(i);
        SUnlockItem item = {};
        item.present = node ? 1 : 0;
        item.isFolder = node && node->IsFolder() ? 1 : 0;
        item.finished = node && !node->IsFolder() ? LevelFinishedByCurrentPlayer(node->entry) : 0;
        items.Add(item);
    }
    // An empty folder passes null, since element 0 of an empty array must not be touched.
    firstLocked = LevelBrowser_FirstLocked(items.count ? &items[0] : nullptr, itemCount,
                                           finishedFlags.count ? &finishedFlags[0] : nullptr);
    browserRows = LevelBrowser_RowCount(itemCount, belowRoot, firstLocked);

    SetRows(browserRows, BROWSER_ROW_WIDTH, BROWSER_ROW_PITCH);
    DebugTrace("browser: folder '%s': %d items, %d rows, first locked %d, row 0 at (%d, %d)\n",
               path, itemCount, browserRows, firstLocked == BROWSER_NONE_LOCKED ? -1 : firstLocked,
               RowsLeft() + rowWidth / 2, RowsTop() + rowPitch / 2);
    char finished[128] = "";
    // Stops while there is still room for another number, so in a large folder the traced list can
    // end early.
    for (int i = 0, n = 0; i < itemCount && n + 8 < static_cast<int>(sizeof finished); ++i)
        if (IsFinished(i))
            n += std::snprintf(finished + n, sizeof finished - n, " %d", i);
    DebugTrace("browser: finished items:%s\n", finished[0] ? finished : " none");
    rowsTraced = 0;
    buttons.Clear();
    // Adds a button for each folder with a pending update, in item order. OnButton turns a
    // button's index back into its folder by the same walk, so both must skip the same items.
    for (int i = 0; i < itemCount; ++i) {
        const UpdateEntry* update = UpdateOfFolder(GetFolderItem(i));
        if (update && !update->upToDate) {
            CPageButton button = {};
            button.Init(font, 330, 47 + BROWSER_ROW_PITCH * i, UiText(54));
            button.decoration = 1;
            PageButtonArray_Add(&buttons, button);
        }
    }

    // The hover follows the new rows at once.
    if (!Fade_IsRunning() && !Gui_IsFading() &&
        Rect_Contains(absRect, gInput.pointerX, gInput.pointerY))
        WndMgr_SendMessage(this, GM_MOUSEMOVE, static_cast<uintptr_t>(gInput.pointerX),
                           static_cast<uintptr_t>(gInput.pointerY));
}

void CLevelBrowser::RestoreScroll() {
    CLevelFolder* folder = GetCurrentFolder();
    // The scroll limits must fit the new rows before the remembered offset is applied. Draw keeps
    // that offset in the folder itself, so each folder comes back where it was left.
    UpdateScroll();
    SetScroll(folder ? static_cast<int32_t>(folder->browserData) : 0);
}

void CLevelBrowser::GoToParent() {
    // Works on the path that BuildList stored. The new folder must be set before the rebuild,
    // which reads the current one.
    CutLastPart(path);
    SetCurrentFolder(path);
    BuildList();
    RestoreScroll();
}

void CLevelBrowser::Open() {
    CMenuPanel::Open();
    downloadStarted = 0;
    BuildList();
    RestoreScroll();
}

void CLevelBrowser::Close() {
    if (created)
        Destroy();
    // A pack fetched meanwhile becomes part of the catalogue here, on the main thread.
    if (downloadStarted) {
        // The rescan comes first, so that the check of installed packs sees the folders just
        // added.
        RescanLevels();
        downloadStarted = 0;
        UpdateList_CheckInstalled();
    }
}

// Climbs one folder at a time and leaves the page only from the root.
void CLevelBrowser::OnBack() {
    if (!belowRoot) {
        PopPage();
        return;
    }
    GoToParent();
    QueueGuiSound(GUISOUND_CANCEL);
}

int CLevelBrowser::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    // Has to be updated before OpenEntry runs, which reads it to choose between the chart and the
    // level.
    if (msg == GM_MOUSEMOVE || msg == GM_LBUTTONDOWN)
        chartHovered = static_cast<int32_t>(a) < BROWSER_CHART_ICON_WIDTH ? 1 : 0;
    if (msg == GM_LBUTTONDOWN) {
        OpenEntry();
        return 1;
    }
    return CMenuListPage::OnRowMessage(row, msg, a, b);
}

void CLevelBrowser::OpenEntry() {
    if (hoverRow < 0)
        return;
    const int item = ItemOfRow(hoverRow);
    if (item < 0) {
        GoToParent();
        QueueGuiSound(GUISOUND_ENTER);
        return;
    }
    CLevelFolder* node = GetFolderItem(item);
    if (!node)
        return;
    if (node->IsFolder()) {
        // An empty folder is not entered; the player only hears the refusal.
        if (node->children.count == 0) {
            QueueGuiSound(GUISOUND_CANCEL);
            return;
        }
        // Room for the current path, a separator and one name.
        char next[sizeof path + LEVEL_NAME_LENGTH + 1];
        if (path[0])
            std::snprintf(next, sizeof next, "%s\\%s", path, node->GetName());
        else
            std::snprintf(next, sizeof next, "%s", node->GetName());
        SetCurrentFolder(next);
        BuildList();
        QueueGuiSound(GUISOUND_ENTER);
        return;
    }
    // Checked before SelectLevel, so clicking a locked level leaves the current level unchanged.
    if (IsLocked(item)) {
        QueueGuiSound(GUISOUND_LEFTRIGHT);
        return;
    }
    // The level becomes current on both ways out, for the records chart as well as for the start.
    SelectLevel(node->entry);
    gWatchingReplay = 0;
    if (chartHovered) {
        // The chart opens only for a level the player has finished; otherwise a sound is the sole
        // answer.
        if (IsFinished(item)) {
            SetMainWidget(&gLevelStartPopup);
            PushPage(&gRecordsChart);
            QueueGuiSound(GUISOUND_ENTER);
        } else {
            QueueGuiSound(GUISOUND_LEFTRIGHT);
        }
        return;
    }
    Menu_StartLevel(0);
}

int CLevelBrowser::OnButton(int index) {
    int n = 0;
    for (int i = 0; i < itemCount; ++i) {
        UpdateEntry* update = UpdateOfFolder(GetFolderItem(i));
        if (!update || update->upToDate)
            continue;
        // Counts only folders with a pending update. If items 2 and 5 have one, index 1 passes
        // over item 2 and stops at item 5.
        if (n++ != index)
            continue;
        QueueGuiSound(GUISOUND_ENTER);
        // Set only when the download really began, as the flag makes Close rescan the levels.
        if (NetJobs_StartPackDownload(update->id))
            downloadStarted = 1;
        return 1;
    }
    return 0;
}

void CLevelBrowser::DrawRow(int32_t x, int32_t y, int row, int highlighted) {
    const int item = ItemOfRow(row);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float right = fx + BROWSER_ROW_WIDTH;
    CLevelFolder* node = item >= 0 ? GetFolderItem(item) : nullptr;
    const bool isLevel = node && !node->IsFolder();
    const bool locked = isLevel && IsLocked(item);
    bool iconHovered = false;

    // A locked row explains itself in a tooltip and gives up its highlight, so it does not look
    // clickable.
    if (locked && highlighted) {
        Gui_SetTooltip(TooltipOwner(this, row), UiText(56), -1, -1, 0);
        highlighted = 0;
    }
    // Over the records icon the highlight passes from the row to the icon, showing which of the
    // two a click would open.
    if (isLevel && highlighted && gInput.pointerX < x + BROWSER_CHART_ICON_WIDTH) {
        iconHovered = true;
        highlighted = 0;
        Gui_SetTooltip(TooltipOwner(this, row + 1000), UiText(IsFinished(item) ? 57 : 58), -1, -1,
                       0);
    }

    Sprite_SetColors(0xFFFFFFFFu, highlighted ? 0xFF606060u : 0xFF000000u);
    gSkinRowBack.DrawFrame(fx, fy, right, fy + 72.0f, highlighted ? 1 : 0);

    if (isLevel) {
        CLevelEntry* entry = node->entry;
        float shade = 0.0f;
        if (locked) {
            // Locked rows fade out step by step: k = 1, 2, 3 give shades of 0.475, 0.65 and 0.825,
            // and from 4 on the shade is 1. The first locked icon is thus drawn with alpha 133
            // under a red tint of alpha 39.
            const int k = item - firstLocked + 1;
            shade = k >= 4 ? 1.0f : 0.25f * static_cast<float>(k) * 0.7f + 0.3f;
        }
        const uint32_t specular = highlighted ? 0xFF606060u : 0xFF000000u;
        if (gMenuTexRecordsIcon) {
            // Without a finished run the icon is drawn at a quarter of its opacity, matching the
            // click that is refused.
            Sprite_SetColors(IsFinished(item) ? 0xFFFFFFFFu : 0x40FFFFFFu, specular);
            gRecordsIconStrip.DrawFrameAt(fx + 1.0f, fy + 1.0f, iconHovered ? 1 : 0);
        }
        if (entry && entry->icon) {
            const uint32_t alpha = static_cast<uint32_t>((1.0f - shade) * 255.0f);
            Sprite_SetColors((alpha << 24) | 0x00FFFFFFu, specular);
            Sprite_Draw(entry->icon, fx + 33.0f, fy + 1.0f);
        }
        // Drops the level icon's alpha, which would otherwise carry over to what is drawn next.
        Sprite_SetColors(0xFFFFFFFFu, specular);
        if (!locked && IsFinished(item))
            gSkinBrowserMark.DrawFrameAt(fx + 135.0f, fy + 3.0f, 0);
        gFontSmall.SetAlign(FONT_ALIGN_LEFT);
        // The third locked item shows a fixed text in place of its name.
        gFontSmall.DrawText(item == firstLocked + 2 ? UiText(62) : (entry ? entry->name : ""),
                            fx + 162.0f, fy + 8.0f, 0);
        if (entry && entry->records.GetCount(RECORDS_GLOBAL) > 0) {
            const CRecord* best = entry->records.GetRecord(RECORDS_GLOBAL, 0);
            char time[32], holder[PLAYER_NAME_LENGTH] = {};
            // Record times are in milliseconds: 42500 is formatted as 42.5 seconds.
            FormatTime(time, sizeof time, static_cast<float>(best->t) / 1000.0f);
            GetPlayerName(best->g, best->p, holder, 1);
            gFontSmall.SetAlign(FONT_ALIGN_RIGHT);
            gFontSmall.SetColor(BROWSER_TIME_COLOUR);
            gFontSmall.PrintAt(right - 10.0f, fy + 26.0f, "%s\n%s", time, holder);
            gFontSmall.SetColor(0xFFFFFFFFu);
            gFontSmall.SetAlign(FONT_ALIGN_LEFT);
        }
        if (locked) {
            if (gMenuTexLocked)
                Sprite_Draw(gMenuTexLocked, fx + 33.0f, fy + 1.0f);
            const uint32_t alpha = static_cast<uint32_t>(shade * 0.33f * 255.0f);
            Sprite_FillRect(fx, fy, BROWSER_ROW_WIDTH, 66.0f, (alpha << 24) | 0x00FF0000u);
        }
    } else if (node) {
        const UpdateEntry* update = UpdateOfFolder(node);
        if (gTexFolder)
            Sprite_Draw(gTexFolder, fx + 2.0f, fy + 2.0f);
        float nameY = 21.0f;
        // A folder with a pending update has its name moved to the top of the row, leaving space
        // for the button below it.
        if (update)
            nameY = update->upToDate ? 22.0f : 2.0f;
        gFontBig.DrawText(node->GetName(), fx + 85.0f, fy + nameY, 0);
        if (update && highlighted) {
            // The server's description is shown as it is, never as a format.
            char tip[TOOLTIP_TEXT_SIZE];
            std::snprintf(tip, sizeof tip, "%s%s", update->text3,
                          update->upToDate ? "" : UiText(61));
            Gui_SetTooltip(TooltipOwner(this, row), tip, -1, -1, 0);
        }
    } else if (item < 0) {
        if (gTexFolderBack)
            Sprite_Draw(gTexFolderBack, fx + 2.0f, fy + 2.0f);
        gFontBig.DrawText(UiText(59), fx + 85.0f, fy + 21.0f, 0);
    }
    // The sprite colours are shared state, so the next row or page must find them neutral.
    Sprite_SetColors(0xFFFFFFFFu, 0xFF000000u);
}

void CLevelBrowser::Draw() {
    CMenuListPage::Draw();
    // Traces the row position once per list, and only when no fade or page movement would make it
    // wrong.
    if (!rowsTraced && gFrameOffset == 0.0f && !Fade_IsRunning() && !Gui_IsFading()) {
        rowsTraced = 1;
        DebugTrace("browser: at rest, row 0 at (%d, %d)\n", RowsLeft() + rowWidth / 2,
                   RowsTop() + rowPitch / 2);
    }
    CLevelFolder* folder = GetCurrentFolder();
    // Saved on every draw, so RestoreScroll finds it whichever way the folder is left. The field
    // is unsigned, so a scroll pulled above the top is stored as 0.
    if (folder)
        folder->browserData = static_cast<uint32_t>(scroll < 0 ? 0 : scroll);
    if (hoverButton >= 0)
        Gui_SetTooltip(TooltipOwner(this, 5000), UiText(55), -1, -1, 0);
}
