// Modal list dialogs: a scrolling list with Ok and Cancel, an optional caption line and
// an optional preview box (the file picker, gui/filedialog.h, is built on it). A dialog answers its
// parent with GM_DIALOG_OK(dialog, result) or GM_DIALOG_CANCEL(dialog, 0) as it closes.
#pragma once
#include "gui/button.h"
#include "gui/label.h"
#include "gui/listbox.h"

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

    // The children take the dialog's font, which the caller sets before. The window's own
    // Create stays callable beside this one.
    using CGuiWnd::Create;
    void Create(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t itemHeight, const char* title, int withCaption, int withPreview);
    void CenterOnScreen();

private:
    void Close(uint32_t answer);
};
