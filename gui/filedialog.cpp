// The file dialog: scanning and sorting a folder, moving between folders, the preview.
#include "gui/filedialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/vfs.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"

namespace {

// Copies all or nothing: a source of size characters or more is refused and the destination stays
// as it was, so the caller can choose a fallback instead of working with a cut path.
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
    // snprintf returns the length the whole text needs, so a cut path shows as written >= size:
    // "ab" and "c" give 4 characters, which fit a size of 5 but not of 4.
    return written >= 0 && static_cast<size_t>(written) < size;
}

// Returns a pointer into path, not a copy, so it lives as long as path does. Both separators
// count; a path without one comes back whole.
const char* LeafOf(const char* path) {
    const char* leaf = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            leaf = p + 1;
    return leaf;
}

int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
        // behaviour is undefined.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca)
            return ca - cb;
    }
}

// A strict order, as std::stable_sort requires: two entries of one kind whose names differ only in
// case give false both ways and so count as equal.
bool ComesBefore(const SFileDialogEntry& a, const SFileDialogEntry& b) {
    if (a.isFolder != b.isFolder)
        return a.isFolder != 0;
    return CompareNoCase(a.name, b.name) < 0;
}

} // namespace

void CGuiFileDialog::Open(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, const char* title, const char* folder,
                          const char* fileFilter) {
    // A null or overlong folder becomes the empty path, which JoinPath treats as the top.
    if (!folder || !CopyFits(startFolder, sizeof(startFolder), folder))
        startFolder[0] = 0;
    if (!fileFilter || !CopyFits(filter, sizeof(filter), fileFilter))
        std::strcpy(filter, "*.*");
    // The folder and the filter must be in place before Create, because Create calls Populate,
    // which reads them.
    std::strcpy(currentFolder, startFolder);
    ReleasePreview();
    CGuiListDialog::Create(parentWnd, left, top, right, bottom, 18, title, 1, 1);
}

void CGuiFileDialog::Populate() {
    entries.Clear();
    // Comparing lengths is enough: currentFolder begins as startFolder, grows by a separator and a
    // leaf in OnSelect, and loses its last part in GoUp, so a longer path is a deeper one.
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
        while (finder.Next(found, sizeof(found))) {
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
    // Folders first, each group by name without case (names equal but for case in the
    // order the finder gave them). A sort of pairs would move the records' 260 bytes
    // about n^2 / 2 times: tens of milliseconds for a folder of a thousand levels.
    std::stable_sort(entries.begin() + firstSorted, entries.end(), ComesBefore);
    // SetItemCount sends the scroll bar to 0, but the list copies that into firstVisible only in
    // its next Tick, so firstVisible is reset here too. The old hover and selection indexes mean
    // nothing among the new entries.
    list.SetItemCount(static_cast<int32_t>(entries.count));
    list.firstVisible = 0;
    list.hoverItem = list.selectedItem = -1;
    result[0] = 0;
    char captionText[FILEDIALOG_PATH_SIZE + sizeof(filter) + 2];
    std::snprintf(captionText, sizeof(captionText), "%s\\%s", currentFolder, filter);
    caption.SetText(captionText);
}

void CGuiFileDialog::DrawItem(int32_t l, int32_t t, int32_t r, int32_t b, int32_t index,
                              int selected, int hover) {
    if (index < 0 || static_cast<uint32_t>(index) >= entries.count)
        return;
    const SFileDialogEntry& entry = entries[static_cast<uint32_t>(index)];
    // The 8 spare bytes hold the brackets: a name of 255 characters becomes 259, plus the
    // terminator.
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
    font->DrawText(shown, static_cast<float>(l + 5),
                   static_cast<float>(t + (b - t - static_cast<int32_t>(font->LineHeight())) / 2),
                   0);
    // The font is shared with the dialog's other widgets, so the alignment and colours are put
    // back for whatever draws next.
    font->SetAlign(FONT_ALIGN_LEFT);
    font->SetColor(0xFFFFFFFF);
    font->SetColor2(0xFF000000);
}

void CGuiFileDialog::ReleasePreview() {
    ReleaseTexture(preview);
    preview = nullptr;
}

void CGuiFileDialog::GoUp() {
    if (std::strlen(currentFolder) > std::strlen(startFolder)) {
        // Drops the last part: "a\b" becomes "a". Without a separator the folder lay directly
        // below an empty start folder, so the path becomes empty.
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
    // Cleared before any return, so only a press that reaches the end of this method leaves a file
    // chosen; folders, ".." and paths that do not fit give none.
    result[0] = 0;
    if (index < 0 || static_cast<uint32_t>(index) >= entries.count)
        return;
    const SFileDialogEntry entry = entries[static_cast<uint32_t>(index)];
    if (index == 0 && belowStart) {
        GoUp();
        return;
    }
    char path[FILEDIALOG_PATH_SIZE];
    if (!JoinPath(path, sizeof(path), currentFolder, entry.name))
        return;
    if (entry.isFolder) {
        // The joined path has the same size limit as currentFolder, so the copy fits. Populate
        // must follow, since the entries still describe the folder just left.
        std::strcpy(currentFolder, path);
        Populate();
        ReleasePreview();
        return;
    }
    // The preview loads under the texture size limit in force (a small texture memory
    // keeps its cap).
    ReleasePreview();
    preview = LoadTexture(path);
    std::strcpy(result, path);
}

SGuiRect FileDialog_FitPreview(const SGuiRect& box, uint32_t width, uint32_t height) {
    const int32_t boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    if (width == 0 || height == 0 || width == height)
        return box;
    if (height < width) {
        // A wide picture takes the full width: 256 x 128 in a 128 x 128 box gives h = 128 * 128 /
        // 256 = 64, placed 32 pixels down. The 64-bit product cannot overflow before the division.
        const int32_t h = static_cast<int32_t>(static_cast<int64_t>(boxWidth) * height / width);
        const int32_t top = box.top + (boxHeight - h) / 2;
        return {box.left, top, box.right, top + h};
    }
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

// Hands out the address of the dialog's own buffer, or 0 when nothing is chosen. The text changes
// with the next selection or Populate, so a receiver that needs it longer must copy it.
uintptr_t CGuiFileDialog::GetResult() {
    return reinterpret_cast<uintptr_t>(ResultName());
}

void CGuiFileDialog::Destroy() {
    ReleasePreview();
    CGuiListDialog::Destroy();
}

void CGuiFileDialog::Tick() {
    // The base Tick keeps the dialog centred. The button test after it does not look at where the
    // pointer is.
    CGuiListDialog::Tick();
    if (gInput.buttonPressed[1])
        GoUp(); // the right button goes up one folder
}
