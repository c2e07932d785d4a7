// The property panels of the object data window: a small form of numeric fields for the
// position and parameters of the current object, one class per kind (a wind has none).
// A committed field writes its value straight into gCurrentObject and records an undo
// snapshot; the panel reads the object again while a drag or a creation runs.
#pragma once

#include "gui/edit.h"
#include "gui/label.h"

class CEditorObjectWnd;
class CLevelObject;

#define PANEL_MAX_ROWS 5

class CObjectPanel : public CGuiWnd {
public:
    CGuiLabel labels[PANEL_MAX_ROWS];

    void OnCreate() override; // title, rows, then LoadFields
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    // Every field from gCurrentObject, with its range.
    virtual void LoadFields() = 0;
    // That field's value into the matching field of gCurrentObject.
    virtual void ApplyField(CGuiWnd* field) = 0;

protected:
    virtual const char* Title() const = 0;
    virtual void CreateRows() = 0;
    // A row: its label over x 0..labelRight, and its fields.
    void Label(int row, const char* text, int32_t labelRight);
    void Field(CGuiWnd* field, int row, int32_t left, int32_t right, uint32_t fieldStyle);
};

// GM_CHANGED from a field: ApplyField, then an undo snapshot; returns 1. Else 0.
int ObjectPanel_OnMessage(CObjectPanel* panel, uint32_t msg, uintptr_t sender);

// Position rows share these two fields.
struct SPosFields {
    CGuiEditPos x, y;
};

class CPanelLine : public CObjectPanel {
public:
    SPosFields pos1, pos2;
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Line >"; }
    void CreateRows() override;
};

class CPanelLineEx : public CObjectPanel {
public:
    SPosFields pos1, pos2;
    CGuiEditFloat width;
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< LineEx >"; }
    void CreateRows() override;
};

class CPanelArc : public CObjectPanel {
public:
    SPosFields pos;
    CGuiEditFloat radius;
    CGuiEditAngle angle1, angle2;
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Arc >"; }
    void CreateRows() override;
};

class CPanelArcEx : public CPanelArc {
public:
    CGuiEditFloat width;
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< ArcEx >"; }
    void CreateRows() override;
};

// Position and one single value: circle, ball, spring, hole, magnet.
class CPanelPosValue : public CObjectPanel {
public:
    SPosFields pos;
    CGuiEditFloat value;

protected:
    void CreateRows() override;
    virtual const char* ValueLabel() const { return "Radius:"; }
    virtual uint32_t FieldStyle() const { return 0x100402; }
    virtual int32_t PosLeft() const { return 30; }
};

class CPanelCircle : public CPanelPosValue {
public:
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Circle >"; }
    uint32_t FieldStyle() const override { return 0x402; }
    int32_t PosLeft() const override { return 35; }
};

class CPanelFinish : public CPanelPosValue {
public:
    CGuiEditInt balls;
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Finish >"; }
    void CreateRows() override;
};

class CPanelBall : public CPanelPosValue {
public:
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Ball >"; }
};

class CPanelSpring : public CPanelPosValue {
public:
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Spring >"; }
};

class CPanelMagnet : public CPanelPosValue {
public:
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Magnet >"; }
    const char* ValueLabel() const override { return "Strength:"; }
    uint32_t FieldStyle() const override { return 0x402; }
};

class CPanelHole : public CPanelPosValue {
public:
    void LoadFields() override;
    void ApplyField(CGuiWnd* field) override;

protected:
    const char* Title() const override { return "< Hole >"; }
};

// The panel class of an object's kind; null for a wind (or no object).
CObjectPanel* ObjectPanel_New(CLevelObject* object);

// Per frame: the hosted panel made to match gCurrentObject (rebuilt whenever the objects
// were replaced, gEditorGeneration), its fields following a drag, the window fitted.
void Editor_ShowObjectPanel(CEditorObjectWnd* window);
