// Buttons and labels. A button clicks on the press: GM_CLICKED to itself (for a derived
// button to act) and GM_COMMAND(button) to its parent.
#pragma once
#include "gui/wnd.h"

class CGuiButton : public CGuiWnd {
public:
    uint32_t checked = 0; // toggle and radio state; also the pressed look of a skin button
    // Neighbours in a radio group, linked in both directions by whoever builds the group.
    CGuiButton* prevRadio = nullptr;
    CGuiButton* nextRadio = nullptr;

    void OnCreate() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    virtual void DrawFace(int pressed, int hover);

    void SetChecked(uint32_t state);
};

// The button of the menus: a hover sound and its own face. The caller sets its font.
class CMenuButton : public CGuiButton {
public:
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void DrawFace(int pressed, int hover) override;
};

// A line of text; style WS_GUI_ALIGNRIGHT or WS_GUI_ALIGNCENTRE aligns it.
class CGuiLabel : public CGuiWnd {
public:
    void Draw() override;
};

extern uint32_t gButtonTextColor;
