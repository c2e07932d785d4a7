// The file picker: a list dialog over a folder and the folders below it (never above the
// folder it opened in), folders first, with a preview of the chosen picture.
#pragma once
#include "core/array.h"
#include "gui/listdialog.h"

class Texture;

struct SFileDialogEntry {
    char name[256]; // the leaf name, without folder
    uint32_t isFolder;
};

#define FILEDIALOG_PATH_SIZE 256

class CGuiFileDialog : public CGuiListDialog {
public:
    CArray<SFileDialogEntry> entries{16};
    char startFolder[FILEDIALOG_PATH_SIZE] = {}; // cannot be left upward
    char currentFolder[FILEDIALOG_PATH_SIZE] = {};
    char filter[256] = {};
    char result[260] = {}; // folder + "\" + leaf of the chosen file; empty when none
    uint32_t belowStart = 0;
    Texture* preview = nullptr;

    void Open(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right, int32_t bottom,
              const char* title, const char* folder, const char* fileFilter);
    void Populate() override;
    void DrawItem(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t index,
                  int selected, int hover) override;
    void OnSelect(int32_t index) override;
    void DrawPreview(const SGuiRect& screenRect) override;
    uintptr_t GetResult() override;
    void Destroy() override;
    void Tick() override;

    // The name or NULL when none was chosen.
    const char* ResultName() const { return result[0] ? result : nullptr; }
    void GoUp();
    void ReleasePreview();
};

// Where a picture of w x h goes inside a box: the full box for a square, else the full
// width (wide) or height (tall) with the other side in proportion, centred.
SGuiRect FileDialog_FitPreview(const SGuiRect& box, uint32_t width, uint32_t height);
