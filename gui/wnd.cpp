// The window base: creation, layout, destruction, focus cycling and the per-window parts
// of delivery and drawing.
#include "gui/wnd.h"

#include <cstring>

#include "graphics/font.h"
#include "gui/wndmgr.h"

// Never destroyed (see gui/wnd.h); reachable until exit, so no leak checker counts it.
CArray<CRegisteredObject*>& gWndList = *new CArray<CRegisteredObject*>{16};

// Does not look for an earlier entry, so an object must be added once. A window added during
// TickAll still ticks in that pass, because the loop reads the count again on each turn.
void ObjectList_Add(CRegisteredObject* object) {
    object->listed = 1;
    gWndList.Add(object);
}

// TickAll advances gTickIndex before it calls Tick: a window at 3 that destroys itself runs with
// the index at 4, and the removal brings it back to 3, where the next window now stands. Outside
// that loop the index is 0 and stays 0.
void ObjectList_Remove(CRegisteredObject* object) {
    for (uint32_t i = 0; i < gWndList.count; ++i) {
        if (gWndList[i] == object) {
            gWndList.RemoveAt(static_cast<int>(i));
            // The tick loop walks the list by index: an entry removed before its position
            // would make it skip the window behind.
            if (i < gTickIndex)
                --gTickIndex;
            break;
        }
    }
    object->listed = 0;
}

CRegisteredObject::~CRegisteredObject() {
    // Only a listed object has anything to take out (a window never created has not).
    if (listed)
        ObjectList_Remove(this);
}

bool Rect_Contains(const SGuiRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

CGuiWnd::CGuiWnd() : font(&gDefaultFont) {}

// Virtual calls from a destructor stop at this class, so Destroy runs only the base OnDestroy
// here. A derived class whose own OnDestroy must run has to be destroyed before it is deleted.
CGuiWnd::~CGuiWnd() {
    if (created)
        Destroy();
    // A window deleted without Destroy (never created) may still be remembered.
    WndMgr_ForgetWindow(this);
}

// The child list also gives the sibling order, so moving the window to its end changes where
// CycleFocus goes next.
void CGuiWnd::BringToFront() {
    if (!parent)
        return;
    for (uint32_t i = 0; i < parent->children.count; ++i) {
        if (parent->children[i] == this) {
            parent->children.RemoveAt(static_cast<int>(i));
            parent->children.Add(this);
            return;
        }
    }
}

int CGuiWnd::Create(int32_t left, int32_t top, int32_t right, int32_t bottom, CGuiWnd* parentWnd,
                    uint32_t windowStyle) {
    SGuiRect newRect = {left, top, right, bottom};
    PreCreate(&newRect, parentWnd, &windowStyle);
    rect = newRect;
    style = windowStyle;
    created = 1;
    // WndMgr_Init sets rootWnd before it creates the root; the second test keeps the root from
    // becoming its own parent.
    if (!parentWnd && this != rootWnd)
        parentWnd = rootWnd;
    parent = parentWnd;
    if (parent) {
        children.Clear();
        parent->AddChild(this);
    }
    // Laid out before OnCreate so that the hook can place children by clientRect. Children created
    // there enter gWndList, and so tick, ahead of this window.
    Layout();
    OnCreate();
    ObjectList_Add(this);
    return 1;
}

void CGuiWnd::PreCreate(SGuiRect*, CGuiWnd*, uint32_t*) {}
void CGuiWnd::OnCreate() {}

void CGuiWnd::OnDestroy() {
    KillFocus();
}

void CGuiWnd::Destroy() {
    ObjectList_Remove(this);
    OnDestroy();
    modalWnd = nullptr;
    // Each child's Destroy takes the child out of this list through RemoveChild, which is what
    // ends the loop. No window is deleted here.
    while (children.count)
        children[0]->Destroy();
    if (parent)
        parent->RemoveChild(this);
    WndMgr_ForgetWindow(this);
    created = 0;
}

void CGuiWnd::Hook7(uint32_t) {}

void CGuiWnd::SetText(const char* newText) {
    // Zeroing the whole buffer supplies the terminator and turns a null argument into an empty
    // text. newText must not point into text, which is wiped before it is read.
    std::memset(text, 0, sizeof(text));
    if (newText)
        std::memcpy(text, newText, strnlen(newText, GUI_TEXT_LENGTH));
}

void CGuiWnd::GetText(char* out) {
    // The caller's buffer holds GUI_TEXT_LENGTH characters and a terminator; the rest of
    // it is padded with zeros.
    const size_t length = strnlen(text, GUI_TEXT_LENGTH);
    std::memcpy(out, text, length);
    std::memset(out + length, 0, GUI_TEXT_LENGTH + 1 - length);
}

void CGuiWnd::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect = {left, top, right, bottom};
    CGuiWnd::Layout();
}

// CycleFocus stops at a window that answers nonzero. The base takes the key focus but answers 0,
// so the walk goes on past a plain window.
int CGuiWnd::SetFocus(int) {
    keyFocusWnd = this;
    return 0;
}

void CGuiWnd::KillFocus() {
    keyFocusWnd = nullptr;
}

// Tries the siblings in a circle: forward from B among A, B and C it asks C, then A, then B
// itself, where the walk ends at the latest.
void CGuiWnd::CycleFocus(int forward) {
    if (!parent)
        return;
    KillFocus();
    CGuiWnd* candidate = this;
    for (;;) {
        candidate = forward ? candidate->NextSibling() : candidate->PrevSibling();
        if (!candidate)
            return;
        if (candidate == this) {
            if (SetFocus(1))
                KillFocus(); // a lone focusable window ends with no focus
            return;
        }
        if (candidate->SetFocus(1))
            return;
    }
}

int CGuiWnd::OnMessage(uint32_t, uintptr_t, uintptr_t) {
    return 0;
}

void CGuiWnd::Tick() {}

void CGuiWnd::AddChild(CGuiWnd* child) {
    children.Add(child);
}

void CGuiWnd::RemoveChild(CGuiWnd* child) {
    for (uint32_t i = 0; i < children.count; ++i) {
        if (children[i] == child) {
            children.RemoveAt(static_cast<int>(i));
            return;
        }
    }
}

// A 100 by 80 window with WS_GUI_DIALOG gets the client rectangle (0, 12, 100, 80) from its
// caption and (5, 17, 95, 75) after the inset of 5. Nothing is clamped: a window smaller than its
// insets has a negative client size.
void CGuiWnd::Layout() {
    clientRect = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (style & WS_GUI_CAPTION)
        clientRect.top += 12;
    int32_t inset = 0;
    if (style & WS_GUI_THICKFRAME)
        inset = 5;
    else if (style & WS_GUI_OUTLINE)
        inset = 1;
    else if (style & WS_GUI_SUNKEN)
        inset = 4;
    clientRect.left += inset;
    clientRect.top += inset;
    clientRect.right -= inset;
    clientRect.bottom -= inset;
    absRect = rect;
    if (parent) {
        // Reads the parent's finished absRect and clientRect, so a parent has to be laid out
        // before its children; the recursion below keeps that order.
        const int32_t dx = parent->absRect.left + parent->clientRect.left;
        const int32_t dy = parent->absRect.top + parent->clientRect.top;
        absRect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    for (uint32_t i = 0; i < children.count; ++i)
        children[i]->Layout();
}

namespace {
int IndexInParent(const CGuiWnd* wnd) {
    if (!wnd->parent)
        return -1;
    for (uint32_t i = 0; i < wnd->parent->children.count; ++i)
        if (wnd->parent->children[i] == wnd)
            return static_cast<int>(i);
    return -1;
}
} // namespace

CGuiWnd* CGuiWnd::NextSibling() {
    const int index = IndexInParent(this);
    if (index < 0)
        return nullptr;
    const uint32_t count = parent->children.count;
    return parent->children[(static_cast<uint32_t>(index) + 1) % count];
}

CGuiWnd* CGuiWnd::PrevSibling() {
    const int index = IndexInParent(this);
    if (index < 0)
        return nullptr;
    const uint32_t count = parent->children.count;
    // Adding count before subtracting 1 keeps the unsigned sum from wrapping below zero: index 0
    // of 3 gives (0 + 3 - 1) % 3 = 2.
    return parent->children[(static_cast<uint32_t>(index) + count - 1) % count];
}

bool CGuiWnd::IsDescendantOf(const CGuiWnd* ancestor) const {
    for (const CGuiWnd* up = parent; up; up = up->parent)
        if (up == ancestor)
            return true;
    return false;
}

// Tests the window's own shown flag, not those of its parents. A blocked message returns 0, the
// same answer as one that OnMessage did not take.
int CGuiWnd::SendMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    if (!shown || !WndMgr_PassesModalRule(this))
        return 0;
    return OnMessage(msg, a, b);
}

void CGuiWnd::DrawTree() {
    if (!shown || rect.bottom - rect.top <= 0)
        return;
    Draw();
    // A Draw may not change the tree, but a child list read by index stays safe if it does.
    for (uint32_t i = 0; i < children.count; ++i)
        children[i]->DrawTree();
}

// The free-button flags stay set until the next WndMgr_ProcessInput clears them. While a modal
// window is open SendMessage stops these messages before they get here, so the flags stay 0.
int CGuiRootWnd::OnMessage(uint32_t msg, uintptr_t, uintptr_t) {
    switch (msg) {
    case GM_MOUSEMOVE:
        return 1;
    case GM_LBUTTONDOWN:
        gGuiFreeLButtonDown = 1;
        return 1;
    case GM_LBUTTONUP:
        gGuiFreeLButtonUp = 1;
        return 1;
    case GM_RBUTTONDOWN:
        gGuiFreeRButtonDown = 1;
        return 1;
    case GM_RBUTTONUP:
        gGuiFreeRButtonUp = 1;
        return 1;
    case GM_KEYDOWN:
    case GM_KEYUP:
    case GM_CHAR:
        return 1;
    default:
        return 0;
    }
}
