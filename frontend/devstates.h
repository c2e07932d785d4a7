// Two states for developers, entered only through the start-up test seam: gsIcons draws
// every level of the catalogue once and writes the icon the level browser shows beside
// it, then ends the program; gsTest prints the raw mouse and keyboard state.
#pragma once

#include "core/gamestate.h"

class CIconsState : public CGameState {
public:
    HRESULT Init() override;
    HRESULT Close() override;
    HRESULT Render() override;
};
extern CIconsState gsIcons;
extern int gIconsNextLevel;

class CInputTestState : public CGameState {
public:
    HRESULT Init() override;
    HRESULT Close() override;
    HRESULT Render() override;
};
extern CInputTestState gsTest;

// Creates every folder along a backslash-separated path: each prefix ending before a
// backslash, then the whole path; folders that exist are no error. 1 when the whole path
// exists afterwards.
int MakeDirs(const char* path);
