// The menu state the loading screen fades to.
#pragma once

#include "core/gamestate.h"

class CMenuState : public CGameState {
public:
    HRESULT Init() override;
};
extern CMenuState gsMenu;
