#pragma once
#include "gui/wnd.h"

// A line of text; style WS_GUI_ALIGNRIGHT or WS_GUI_ALIGNCENTRE aligns it.
class CGuiLabel : public CGuiWnd {
public:
    void Draw() override;
};
