// The window base of the toolkit. Every widget, page and dialog is a CGuiWnd in one tree
// under the root window; windows talk only through GUI messages (GM_ numbers below, the
// toolkit's own, not the platform's). The window manager (gui/wndmgr.h) ticks, feeds and
// draws the tree.
#pragma once
#include <cstdint>

#include "core/array.h"

class CFont;

// Style bits; a window's style is fixed at Create.
enum : uint32_t {
    WS_GUI_NOFRAME = 0x2,       // no window frame and no shadow
    WS_GUI_THICKFRAME = 0x100,  // frame edge 16 px, client inset 5
    WS_GUI_OUTLINE = 0x200,     // black one-pixel outline, client inset 1
    WS_GUI_SUNKEN = 0x400,      // sunken client edge instead of the frame, client inset 4
    WS_GUI_CAPTION = 0x800,     // the text at the top-left, client top + 12
    WS_GUI_UNDRAWN = 0x2000,    // the window itself draws nothing (children still do)
    WS_GUI_SKINBUTTON = 0x4000, // skin button face
    WS_GUI_TOGGLE = 0x20000,
    WS_GUI_RADIO = 0x40000,
    WS_GUI_ALIGNRIGHT = 0x100000,
    WS_GUI_ALIGNCENTRE = 0x200000,
    WS_GUI_DIALOG = 2305, // caption and thick frame
};

// GUI messages. Arguments that carry a window or a record are pointers as uintptr_t.
enum : uint32_t {
    GM_CLICKED = 16,
    GM_COMMAND = 17,
    GM_CHANGED = 18,
    GM_MOUSEMOVE = 256,
    GM_LBUTTONDOWN = 257,
    GM_LBUTTONUP = 258,
    GM_RBUTTONDOWN = 259,
    GM_RBUTTONUP = 260,
    GM_MOUSEENTER = 261,
    GM_MOUSELEAVE = 262,
    GM_LBUTTONDBLCLK = 263,
    GM_KEYDOWN = 512,
    GM_KEYUP = 513,
    GM_CHAR = 514,
    GM_DIALOG_OK = 768,
    GM_DIALOG_CANCEL = 769,
    GM_LIST_DRAWITEM = 0x100000,
    GM_LIST_SELECT = 0x200000,
};

#define GUI_TEXT_SIZE 256  // the window text buffer
#define GUI_TEXT_LENGTH 63 // what SetText and GetText move

struct SGuiRect {
    int32_t left, top, right, bottom;
};

// The root of everything kept in gWndList: the flag says whether it is listed.
class CRegisteredObject {
public:
    uint32_t listed = 0;
    CRegisteredObject() = default;
    virtual ~CRegisteredObject();
    CRegisteredObject(const CRegisteredObject&) = delete;
    CRegisteredObject& operator=(const CRegisteredObject&) = delete;
};

// Every created window in order of creation. The list outlives every window: pages are
// globals of later libraries, whose destructors at exit may run after this library's.
extern CArray<CRegisteredObject*>& gWndList;
void ObjectList_Add(CRegisteredObject* object);
void ObjectList_Remove(CRegisteredObject* object);

class CGuiWnd : public CRegisteredObject {
public:
    uint32_t created = 0;
    uint32_t shown = 1;       // the owner hides and shows a window by setting it
    SGuiRect rect = {};       // in the parent's client coordinates
    SGuiRect clientRect = {}; // relative to the window's own top-left corner
    SGuiRect absRect = {};    // screen pixels
    CGuiWnd* parent = nullptr;
    char text[GUI_TEXT_SIZE] = {};
    uint32_t style = 0;
    CFont* font;
    CPtrArray<CGuiWnd> children{16}; // drawing order: the last is on top and hit first

    CGuiWnd();
    ~CGuiWnd() override;

    virtual void BringToFront();
    virtual int Create(int32_t left, int32_t top, int32_t right, int32_t bottom, CGuiWnd* parentWnd,
                       uint32_t windowStyle);
    virtual void PreCreate(SGuiRect* newRect, CGuiWnd* parentWnd, uint32_t* windowStyle);
    virtual void OnCreate();
    virtual void OnDestroy();
    virtual void Destroy();
    virtual void Hook7(uint32_t argument);
    virtual void SetText(const char* newText);
    virtual void GetText(char* out);
    virtual void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void Draw();
    virtual int SetFocus(int argument);
    virtual void KillFocus();
    virtual void CycleFocus(int forward);
    virtual int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b);
    virtual void Tick();
    virtual void AddChild(CGuiWnd* child);
    virtual void RemoveChild(CGuiWnd* child);

    void Layout();
    CGuiWnd* NextSibling();
    CGuiWnd* PrevSibling();
    bool IsDescendantOf(const CGuiWnd* ancestor) const;
    int SendMessage(uint32_t msg, uintptr_t a, uintptr_t b);
    void DrawTree();

    int32_t ClientWidth() const { return clientRect.right - clientRect.left; }
    int32_t ClientHeight() const { return clientRect.bottom - clientRect.top; }
};

// Takes the mouse messages no other window took (the gGuiFree flags tell the editor) and
// swallows the keys that reached no focus window.
class CGuiRootWnd : public CGuiWnd {
public:
    void Draw() override {}
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
};

// Point in a rectangle, edges included.
bool Rect_Contains(const SGuiRect& rect, int32_t x, int32_t y);
