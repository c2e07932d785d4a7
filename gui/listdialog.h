// Modal list dialogs: a scrolling list with Ok and Cancel, an optional caption line and
// an optional preview box; and the file picker built on it. A dialog answers its parent
// with GM_DIALOG_OK(dialog, result) or GM_DIALOG_CANCEL(dialog, 0) as it closes.
#pragma once
#include "core/array.h"
#include "gui/button.h"
#include "gui/listbox.h"

class Texture;

class CGuiListDialog : public CGuiWnd {
public:
    CGuiListBox list;
    CGuiButton ok;
    CGuiButton cancel;
    CGuiLabel caption;
    uint32_t hasCaption = 0, hasPreview = 0;
    SGuiRect previewRect = {}; // client coordinates

    void Destroy() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void Tick() override;

    virtual void Populate() {}
    virtual void DrawItem(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t index,
                          int selected, int hover) {
        (void)left, (void)top, (void)right, (void)bottom, (void)index, (void)selected, (void)hover;
    }
    virtual void OnSelect(int32_t index) { (void)index; }
    virtual void Activate(int32_t index) { (void)index; }
    virtual void DrawPreview(const SGuiRect& screenRect) { (void)screenRect; }
    virtual uintptr_t GetResult() { return 0; }

    // The children take the dialog's font, which the caller sets before.
    void Create(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t itemHeight, const char* title, int withCaption, int withPreview);
    void CenterOnScreen();

private:
    void Close(uint32_t answer);
};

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
