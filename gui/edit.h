// One-line edit fields: a caret, a mouse selection, the editing keys, a visible span that
// follows the caret, and a filter of allowed characters; and the numeric fields that parse
// their text, tint their frame red while the typed value is out of range, and write the
// value back in their format when they lose the focus. Every change sends GM_CHANGED to
// the parent.
#pragma once
#include "gui/wnd.h"

#define EDIT_MAX_LENGTH GUI_TEXT_LENGTH // the most characters a field holds

extern uint32_t gSelectionColor;

class CGuiEdit : public CGuiWnd {
public:
    int32_t anchor = 0; // where a mouse selection started
    int32_t selStart = 0, selEnd = 0;
    int32_t caret = 0;
    int32_t scratch[2] = {};
    int32_t viewFirst = 0, viewEnd = 0; // the visible span [viewFirst, viewEnd)

    void OnCreate() override;
    void SetText(const char* newText) override;
    void Draw() override;
    int SetFocus(int selectAll) override;
    void KillFocus() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    virtual void OnChange();
    virtual int IsCharAllowed(int c);

    void ReplaceSelection(const char* s);
    int32_t CharIndexAt(int32_t x);
    int32_t Length() const;
    void Normalise();
    void ScrollToCaret();
    void Refit();
    // Screen x where character i of the visible span starts (i in viewFirst..viewEnd).
    int32_t CharX(int32_t i);

protected:
    int32_t Advance(int32_t i);
    int32_t SpanWidth(int32_t first, int32_t end);
    void OnKeyDown(uint32_t key);
};

class CGuiEditFloat : public CGuiEdit {
public:
    uint32_t outOfRange = 0;
    float value = 0.0f;
    float min = -1000.0f, max = 1000.0f;
    uint32_t clamp = 0;
    const char* format = "%.3f";

    CGuiEditFloat();
    void Draw() override;
    void KillFocus() override;
    void OnChange() override;
    int IsCharAllowed(int c) override;

    void SetFloat(float v);
    int Clamp();
    // Reads the text into value; 1 when the typed value lies out of range.
    int Parse();
};

class CGuiEditPos : public CGuiEditFloat {
public:
    CGuiEditPos();
};

class CGuiEditAngle : public CGuiEditFloat {
public:
    CGuiEditAngle();
    void SetAngle(float radians);
};

class CGuiEditInt : public CGuiEdit {
public:
    uint32_t outOfRange = 0;
    int32_t value = 0;
    int32_t min = 0, max = 1000;
    uint32_t clamp = 0;

    CGuiEditInt();
    void Draw() override;
    void KillFocus() override;
    void OnChange() override;
    int IsCharAllowed(int c) override;

    void SetInt(int32_t v);
    int Clamp();
    int Parse();
};
