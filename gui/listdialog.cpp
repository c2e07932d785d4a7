// List dialogs and the file dialog.
#include "gui/listdialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/d3dapp.h"
#include "core/vfs.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/wndmgr.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"
#include "platform/win32/keymap.h"

namespace {

const uint32_t kButtonStyle = 0x10002; // framed face without shadow

// Leaves the destination untouched when the source and its terminator do not fit, which lets Open
// substitute a default and Populate skip the entry.
bool CopyFits(char* destination, size_t size, const char* source) {
    const size_t length = std::strlen(source);
    if (length >= size)
        return false;
    std::memcpy(destination, source, length + 1);
    return true;
}

// folder + "\" + leaf, or just the leaf at the top; false when it does not fit.
bool JoinPath(char* out, size_t size, const char* folder, const char* leaf) {
    const int written = folder[0] ? std::snprintf(out, size, "%s\\%s", folder, leaf)
                                  : std::snprintf(out, size, "%s", leaf);
    // A negative value is an encoding error; a value of size or more means the text was cut, as
    // the count leaves out the terminator.
    return written >= 0 && static_cast<size_t>(written) < size;
}

// "a\b/c" gives "c", and a path that ends in a separator gives an empty string. The result points
// into the argument.
const char* LeafOf(const char* path) {
    const char* leaf = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            leaf = p + 1;
    return leaf;
}

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // Stops at the first difference or when both strings end together. A string that ends
        // first compares as smaller: "Map" against "map2" gives 0 - '2', which is negative.
        if (ca != cb || !ca)
            return ca - cb;
    }
}

// Folders come before files whatever their names; names are compared only between entries of the
// same kind.
bool ComesBefore(const SFileDialogEntry& a, const SFileDialogEntry& b) {
    if (a.isFolder != b.isFolder)
        return a.isFolder != 0;
    return CompareNoCase(a.name, b.name) < 0;
}

} // namespace

// --- List dialog ---------------------------------------------------------------------------

void CGuiListDialog::Create(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t itemHeight, const char* title, int withCaption,
                            int withPreview) {
    hasCaption = withCaption ? 1 : 0;
    hasPreview = withPreview ? 1 : 0;
    CGuiWnd::Create(left, top, right, bottom, parentWnd, WS_GUI_DIALOG);
    SetText(title);
    const int32_t cw = ClientWidth(), ch = ClientHeight();
    // The fonts are handed out before the children are created, because the list box passes its
    // own on to its scroll bar in OnCreate.
    list.font = ok.font = cancel.font = caption.font = font;
    // With a preview the list ends at ch - 171, 5 pixels above the preview frame; without one it
    // ends at ch - 30, 5 pixels above the buttons.
    list.Create(5, hasCaption ? 30 : 5, cw - 5, ch - 5 - (hasPreview ? 141 : 0) - 25, this,
                WS_GUI_SUNKEN | WS_GUI_NOFRAME);
    // Needs the list's client height, so it follows Create, and it must precede SetItemCount,
    // which limits the visible part by the rows worked out here.
    list.SetItemHeight(itemHeight);
    modalWnd = this;
    SetFocus(0);
    if (hasCaption)
        caption.Create(5, 5, cw - 5, 25, this, WS_GUI_SUNKEN | WS_GUI_NOFRAME);
    // A square of 136 pixels in client coordinates; Draw moves it to the screen.
    previewRect = {cw / 2 - 68, ch - 166, cw / 2 + 68, ch - 30};
    // Each button is 70 wide with 5 between them: a client width of 300 puts Ok at 72 to 142 and
    // Cancel at 147 to 217.
    const int32_t okLeft = (cw - 155) / 2, okRight = (cw - 15) / 2;
    ok.Create(okLeft, ch - 25, okRight, ch - 5, this, kButtonStyle);
    ok.SetText("Ok");
    cancel.Create(okLeft + 75, ch - 25, okRight + 75, ch - 5, this, kButtonStyle);
    cancel.SetText("Cancel");
    list.SetItemCount(0);
    list.hoverItem = list.selectedItem = -1;
    // Runs the derived class's override, which fills the list and may set the caption, so both
    // must exist by now. The list was emptied first in case the override adds nothing.
    Populate();
    CenterOnScreen();
}

void CGuiListDialog::CenterOnScreen() {
    // The distance between the two centres: a screen 1024 wide and a window from 100 to 300 give
    // 512 - 200 = 312. The same shift is applied to rect, and the next call then finds 0 and
    // leaves the window alone.
    const int32_t dx = gScreenWidth / 2 - (absRect.left + absRect.right) / 2;
    const int32_t dy = gScreenHeight / 2 - (absRect.top + absRect.bottom) / 2;
    if (dx || dy)
        SetRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
}

void CGuiListDialog::Tick() {
    // Repeated every tick, so the dialog follows a change of screen size and cannot stay moved. An
    // override has to call this to keep that.
    CenterOnScreen();
}

void CGuiListDialog::Destroy() {
    ok.Destroy();
    cancel.Destroy();
    KillFocus();
    CGuiWnd::Destroy();
}

void CGuiListDialog::Close(uint32_t answer) {
    // The result is taken before Destroy, which may free what it points into.
    const uintptr_t resultValue = answer == GM_DIALOG_OK ? GetResult() : 0;
    // Read before Destroy, so that the answer reaches the owner whatever the teardown does to
    // parent.
    CGuiWnd* owner = parent;
    Destroy();
    // Sent last, with the dialog's address to tell the owner which dialog answered. A cancel
    // carries 0 as its result.
    WndMgr_SendMessage(owner, answer, reinterpret_cast<uintptr_t>(this), resultValue);
}

int CGuiListDialog::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    switch (msg) {
    case GM_LIST_DRAWITEM: {
        const SListDrawItem* item = reinterpret_cast<const SListDrawItem*>(a);
        DrawItem(item->left, item->top, item->right, item->bottom, item->index, item->selected,
                 item->hover);
        return 1;
    }
    case GM_LIST_SELECT:
        if (a == reinterpret_cast<uintptr_t>(&list))
            OnSelect(static_cast<int32_t>(b));
        return 1;
    case GM_KEYDOWN:
        // Escape takes the same path as a press on Cancel. Other keys are claimed and do nothing.
        if (a == VK_ESCAPE)
            return OnMessage(GM_COMMAND, reinterpret_cast<uintptr_t>(&cancel), 0);
        return 1;
    case GM_COMMAND:
        // The sender's address tells the buttons apart; a command from any other sender is claimed
        // and ignored.
        if (a == reinterpret_cast<uintptr_t>(&cancel))
            Close(GM_DIALOG_CANCEL);
        else if (a == reinterpret_cast<uintptr_t>(&ok))
            Close(GM_DIALOG_OK);
        return 1;
    default:
        return 0;
    }
}

void CGuiListDialog::Draw() {
    CGuiWnd::Draw();
    if (!hasPreview)
        return;
    const int32_t dx = absRect.left + clientRect.left, dy = absRect.top + clientRect.top;
    const SGuiRect frame = {previewRect.left + dx, previewRect.top + dy, previewRect.right + dx,
                            previewRect.bottom + dy};
    DrawSkinFrame(frame, gTexClientEdge, 6.0f, nullptr, 5.0f);
    // The 4 pixels taken off each side leave 128 x 128 for the picture, inside the frame drawn
    // before it.
    DrawPreview({frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4});
}

// --- File dialog ---------------------------------------------------------------------------

void CGuiFileDialog::Open(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const char* title, const char* folder,
                          const char* fileFilter) {
    if (!folder || !CopyFits(startFolder, sizeof(startFolder), folder))
        startFolder[0] = 0;
    if (!fileFilter || !CopyFits(filter, sizeof(filter), fileFilter))
        std::strcpy(filter, "*.*");
    // Browsing starts at the folder that also forms the upper limit. It has to be set here, as
    // Create fills the list before it returns.
    std::strcpy(currentFolder, startFolder);
    ReleasePreview();
    CGuiListDialog::Create(parentWnd, left, top, right, bottom, 18, title, 1, 1);
}

void CGuiFileDialog::Populate() {
    entries.Clear();
    // Every step down lengthens currentFolder and GoUp cuts it back by one part, so equal lengths
    // mean the start folder, where no ".." is offered.
    belowStart = std::strlen(currentFolder) > std::strlen(startFolder) ? 1 : 0;
    uint32_t firstSorted = 0;
    if (belowStart) {
        SFileDialogEntry up = {};
        std::strcpy(up.name, "..");
        up.isFolder = 1;
        entries.Add(up);
        firstSorted = 1; // ".." stays first, where the dialog looks for it
    }
    char pattern[PACK_NAME_LENGTH];
    if (JoinPath(pattern, sizeof(pattern), currentFolder, filter)) {
        CFileFind finder;
        finder.Start(pattern, FILEFIND_DISK | FILEFIND_PACKS);
        char found[PACK_NAME_LENGTH];
        while (finder.Next(found)) {
            SFileDialogEntry entry = {};
            // The finder's name holds its folder: the entry keeps the leaf, and only a
            // leaf whose full path fits the dialog's path fields is listed.
            char path[FILEDIALOG_PATH_SIZE];
            const char* leaf = LeafOf(found);
            if (!CopyFits(entry.name, sizeof(entry.name), leaf) ||
                !JoinPath(path, sizeof(path), currentFolder, leaf))
                continue;
            entry.isFolder = finder.IsDirectory() ? 1 : 0;
            entries.Add(entry);
        }
    }
    // Folders first, each group by name without case.
    for (uint32_t i = firstSorted; i < entries.count; ++i)
        for (uint32_t j = i + 1; j < entries.count; ++j)
            if (ComesBefore(entries[j], entries[i])) {
                // After each swap slot i holds the earliest entry met so far, so it is final once
                // j runs out: c, a, b becomes a, c, b and then a, b, c.
                const SFileDialogEntry kept = entries[i];
                entries[i] = entries[j];
                entries[j] = kept;
            }
    list.SetItemCount(static_cast<int32_t>(entries.count));
    // The list's own Tick would copy the reset scroll position only later; until then an old
    // firstVisible could lie past the new end.
    list.firstVisible = 0;
    list.hoverItem = list.selectedItem = -1;
    // A choice made in another folder does not outlive the move, so Ok then reports no file.
    result[0] = 0;
    char captionText[FILEDIALOG_PATH_SIZE + sizeof(filter) + 2];
    std::snprintf(captionText, sizeof(captionText), "%s\\%s", currentFolder, filter);
    caption.SetText(captionText);
}

void CGuiFileDialog::DrawItem(int32_t l, int32_t t, int32_t r, int32_t b, int32_t index,
                              int selected, int hover) {
    // Rows are asked for by index, so one that no longer matches an entry is skipped.
    if (index < 0 || static_cast<uint32_t>(index) >= entries.count)
        return;
    const SFileDialogEntry& entry = entries[static_cast<uint32_t>(index)];
    char shown[sizeof(entry.name) + 8];
    if (index == 0 && belowStart)
        std::strcpy(shown, "[ .. ]");
    else if (entry.isFolder)
        std::snprintf(shown, sizeof(shown), "[ %s ]", entry.name);
    else
        std::snprintf(shown, sizeof(shown), "%s", entry.name);
    if (selected) {
        font->SetColor2(0xFF002439);
        Sprite_FillRect(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                        static_cast<float>(b - t), 0x5F000000);
    } else if (hover) {
        Sprite_FillRect(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                        static_cast<float>(b - t), 0x1FFFFFFF);
    }
    // Drawn after the fill so that the text lies on top; a row of 18 and a line of 12 put it 3
    // pixels down.
    font->DrawText(shown, static_cast<float>(l + 5),
                   static_cast<float>(t + (b - t - static_cast<int32_t>(font->LineHeight())) / 2),
                   0);
    font->SetAlign(FONT_ALIGN_LEFT);
    font->SetColor(0xFFFFFFFF);
    font->SetColor2(0xFF000000);
}

void CGuiFileDialog::ReleasePreview() {
    ReleaseTexture(preview);
    // Cleared so that DrawPreview does not use a released texture and a second call does not
    // release it again.
    preview = nullptr;
}

void CGuiFileDialog::GoUp() {
    // At the start folder the path and the list stay as they are, so the dialog cannot climb out
    // of it.
    if (std::strlen(currentFolder) > std::strlen(startFolder)) {
        char* cut = std::strrchr(currentFolder, '\\');
        if (cut)
            *cut = 0;
        else
            currentFolder[0] = 0;
        Populate();
    }
    ReleasePreview();
}

void CGuiFileDialog::OnSelect(int32_t index) {
    gClickEnter.Play();
    // Each press starts with no choice; the file's path is stored only at the very end.
    result[0] = 0;
    if (index < 0 || static_cast<uint32_t>(index) >= entries.count)
        return;
    const SFileDialogEntry entry = entries[static_cast<uint32_t>(index)];
    // Index 0 is the ".." row only below the start folder; at the start it is an ordinary entry.
    if (index == 0 && belowStart) {
        GoUp();
        return;
    }
    char path[FILEDIALOG_PATH_SIZE];
    if (!JoinPath(path, sizeof(path), currentFolder, entry.name))
        return;
    if (entry.isFolder) {
        std::strcpy(currentFolder, path);
        Populate();
        ReleasePreview();
        return;
    }
    // The preview loads under the texture size limit in force (a small texture memory
    // keeps its cap).
    ReleasePreview();
    preview = LoadTexture(path);
    // result has 260 bytes against the 256 of path, so the copy fits.
    std::strcpy(result, path);
}

SGuiRect FileDialog_FitPreview(const SGuiRect& box, uint32_t width, uint32_t height) {
    const int32_t boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    // A picture without a size would divide by zero below, and a square one needs no scaling by
    // side; both get the whole box.
    if (width == 0 || height == 0 || width == height)
        return box;
    if (height < width) {
        const int32_t h = static_cast<int32_t>(static_cast<int64_t>(boxWidth) * height / width);
        const int32_t top = box.top + (boxHeight - h) / 2;
        return {box.left, top, box.right, top + h};
    }
    // A tall picture takes the full height: 64 x 256 in a box of 128 gives w = 128 * 64 / 256 =
    // 32, with 48 pixels left free on either side.
    const int32_t w = static_cast<int32_t>(static_cast<int64_t>(boxHeight) * width / height);
    const int32_t left = box.left + (boxWidth - w) / 2;
    return {left, box.top, left + w, box.bottom};
}

void CGuiFileDialog::DrawPreview(const SGuiRect& box) {
    if (!preview)
        return;
    const SGuiRect r = FileDialog_FitPreview(box, preview->sourceWidth, preview->sourceHeight);
    Sprite_DrawStretched(preview, static_cast<float>(r.left), static_cast<float>(r.top),
                         static_cast<float>(r.right - r.left),
                         static_cast<float>(r.bottom - r.top));
}

// Close calls this before Destroy. The pointer leads into this object, so the owner must read the
// name while the dialog still exists.
uintptr_t CGuiFileDialog::GetResult() {
    return reinterpret_cast<uintptr_t>(ResultName());
}

void CGuiFileDialog::Destroy() {
    // The texture belongs to the dialog and is given back here, whether the answer was Ok or
    // Cancel.
    ReleasePreview();
    CGuiListDialog::Destroy();
}

void CGuiFileDialog::Tick() {
    CGuiListDialog::Tick();
    if (gInput.buttonPressed[1])
        GoUp(); // the right button goes up one folder
}
