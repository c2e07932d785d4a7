// List dialogs: building, answering the parent, drawing the preview frame.
#include "gui/listdialog.h"

#include "core/d3dapp.h"
#include "gui/wndmgr.h"
#include "platform/win32/keymap.h"

namespace {

const uint32_t kButtonStyle = 0x10002; // framed face without shadow

} // namespace

void CGuiListDialog::Create(CGuiWnd* parentWnd, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t itemHeight, const char* title, int withCaption,
                            int withPreview) {
    hasCaption = withCaption ? 1 : 0;
    hasPreview = withPreview ? 1 : 0;
    CGuiWnd::Create(left, top, right, bottom, parentWnd, WS_GUI_DIALOG);
    SetText(title);
    const int32_t cw = ClientWidth(), ch = ClientHeight();
    list.font = ok.font = cancel.font = caption.font = font;
    list.Create(5, hasCaption ? 30 : 5, cw - 5, ch - 5 - (hasPreview ? 141 : 0) - 25, this,
                WS_GUI_SUNKEN | WS_GUI_NOFRAME);
    list.SetItemHeight(itemHeight);
    modalWnd = this;
    SetFocus(0);
    if (hasCaption)
        caption.Create(5, 5, cw - 5, 25, this, WS_GUI_SUNKEN | WS_GUI_NOFRAME);
    previewRect = {cw / 2 - 68, ch - 166, cw / 2 + 68, ch - 30};
    const int32_t okLeft = (cw - 155) / 2, okRight = (cw - 15) / 2;
    ok.Create(okLeft, ch - 25, okRight, ch - 5, this, kButtonStyle);
    ok.SetText("Ok");
    cancel.Create(okLeft + 75, ch - 25, okRight + 75, ch - 5, this, kButtonStyle);
    cancel.SetText("Cancel");
    list.SetItemCount(0);
    list.hoverItem = list.selectedItem = -1;
    Populate();
    CenterOnScreen();
}

void CGuiListDialog::CenterOnScreen() {
    const int32_t dx = gScreenWidth / 2 - (absRect.left + absRect.right) / 2;
    const int32_t dy = gScreenHeight / 2 - (absRect.top + absRect.bottom) / 2;
    if (dx || dy)
        SetRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
}

void CGuiListDialog::Tick() {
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
    CGuiWnd* owner = parent;
    Destroy();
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
        if (a == VK_ESCAPE)
            return OnMessage(GM_COMMAND, reinterpret_cast<uintptr_t>(&cancel), 0);
        return 1;
    case GM_COMMAND:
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
    DrawPreview({frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4});
}
