// The help page: controls, how to play and the objects of a level, with their pictures.
#pragma once

#include "gui/menupanel.h"

class CHelpPage : public CMenuPanel {
public:
    void Draw() override;
    void OnBack() override;
};

// The three texts the page prints one after the other.
extern const char* const kHelpTexts[3];
