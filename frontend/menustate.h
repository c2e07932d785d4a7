// The menu state: the main menu with its main widget (the welcome screen while no player
// exists, else the main frame) and the page beside it. Its first Init of a run decides
// whether an automatic synchronisation is due.
#pragma once

#include "core/gamestate.h"
#include "graphics/imagestrip.h"

class Texture;

class CMenuState : public CGameState {
public:
    HRESULT Init() override;
    HRESULT Close() override;
    HRESULT FrameMove() override;
    HRESULT Render() override;
};
extern CMenuState gsMenu;

extern int gMenuFirstInit; // 1 until the first Init of the run
extern int gAutoSyncDue;   // set by that Init; consumed by the main frame's Open
extern int gHeaderHover;   // the pointer is over the main frame's header

// The menu's own pictures, loaded by Init and given back by Close.
extern Texture* gMenuTexLocked;
extern Texture* gMenuTexRecordsIcon;
extern Texture* gMenuTexHelpIcons;
extern Texture* gMenuTexHelpCameras;
extern Texture* gMenuTexClickHere;
extern Texture* gMenuTexBackground;
extern CImageStrip gHelpIconStrip;    // ball, finish, hole, spring, magnet: 64 x 32 each
extern CImageStrip gRecordsIconStrip; // normal and hovered chart icon

// The first-Init part of Init: the automatic-sync rule on gOptions at the current time.
void Menu_DecideAutoSync();
