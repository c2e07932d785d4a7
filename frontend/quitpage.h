// The quit page: "Are you sure to quit?" with Yes (the program ends through a fade) and
// No (back to the main frame on "Play").
#pragma once

#include "gui/menulistpage.h"
#include "gui/menurow.h"

class CQuitPage : public CMenuListPage {
public:
    CMenuRow quitRows[4];

    void Open() override;
    void Draw() override;
    int OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) override;
    int OnButton(int index) override;
};
