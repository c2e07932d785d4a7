// The menu state: Init, the per-frame step, drawing and Close.
#include "frontend/menustate.h"

#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/settingsfile.h"
#include "core/trace.h"
#include "frontend/autosync.h"
#include "frontend/gameplay.h"
#include "frontend/menuframe.h"
#include "frontend/menupages.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "gui/wndmgr.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "records/updatelist.h"
#include "world/gameflow.h"

#include <algorithm>

// One colour for both the fade that Init sets up and the clear in Render, so the area the
// background picture leaves free matches the fade.
#define MENU_BACKGROUND 0xFF004872u

CMenuState gsMenu;
int gMenuFirstInit = 1;
int gAutoSyncDue = 0;
int gHeaderHover = 0;
Texture* gMenuTexLocked = nullptr;
Texture* gMenuTexRecordsIcon = nullptr;
Texture* gMenuTexHelpIcons = nullptr;
Texture* gMenuTexHelpCameras = nullptr;
Texture* gMenuTexClickHere = nullptr;
Texture* gMenuTexBackground = nullptr;
CImageStrip gHelpIconStrip;
CImageStrip gRecordsIconStrip;

namespace {

int gMenuFrameDrawn = 0; // the menu's first frame since Init was traced

// Nulling the pointer makes a repeated release do nothing and lets the null test in Render skip a
// picture that is gone.
void ReleaseMenuTexture(Texture** texture) {
    if (*texture)
        ReleaseTexture(*texture);
    *texture = nullptr;
}

void LoadMenuTextures() {
    gMenuTexLocked = LoadTexture("tmap/locked.tga");
    gMenuTexRecordsIcon = LoadTexture("tmap/GUIRecordsIcon.tga");
    gMenuTexHelpIcons = LoadTexture("tmap/helpIcons.tga");
    gMenuTexHelpCameras = LoadTexture("tmap/helpCameras.tga");
    gMenuTexClickHere = LoadTexture("tmap/clickHere.tga");
    if (gMenuTexHelpIcons) {
        const RECT icon = {0, 0, 64, 32};
        gHelpIconStrip.Split(gMenuTexHelpIcons, icon, 5, 0);
    }
    if (gMenuTexRecordsIcon) {
        // The frame size follows the file: a picture of 128 x 64 gives two frames of 64 x 64. An
        // odd width loses its last column in the halving.
        const LONG half = static_cast<LONG>(gMenuTexRecordsIcon->width / 2);
        const RECT icon = {0, 0, half, static_cast<LONG>(gMenuTexRecordsIcon->height)};
        gRecordsIconStrip.Split(gMenuTexRecordsIcon, icon, 2, 0);
    }
    gMenuTexBackground = LoadTexture("tmap\\GUIBackTex.tga");
}

// The strip's frames keep the texture that was given back: none of them draws again.
void ForgetStripTexture(CImageStrip* strip) {
    // Each frame in the chain holds its own texture pointer, so clearing the head alone would
    // leave the others pointing at the released texture.
    for (CImageStrip* frame = strip; frame; frame = frame->next)
        frame->texture = nullptr;
}

} // namespace

void Menu_DecideAutoSync() {
    int changed = 0;
    gAutoSyncDue = AutoSync_Decide(&gOptions, AutoSync_Now(), &changed);
    // The decision gets the settings by pointer and reports through changed whether it altered
    // them; only then is the file written.
    if (changed)
        Settings_Save();
    if (gAutoSyncDue)
        DebugTrace("automatic sync due\n");
}

HRESULT CMenuState::Init() {
    DebugTrace("FUNC:   gsMenu.Init()\n");
    gMenuFrameDrawn = 0;
    // Both volumes go to zero ahead of the Play call further down, and Init does not raise them
    // again.
    Sound_SetSfxVolume(0.0f);
    Sound_SetMusicVolume(0.0f);
    // The detail the scene was last built with is the setting as the menu opens: the
    // in-game menu rebuilds the scene only for a change made after this.
    gSceneDetail = gOptions.detail;
    Gui_SetShown(1);
    SetPage(nullptr);

    LoadLevelIcons();
    LoadMenuTextures();

    App_Begin2D();
    World_Reset();
    Fade_In();
    Fade_SetColor(MENU_BACKGROUND);
    gMusicPlayer.Play("sound/music/menu.ogg", 0);

    // This must come before SetMainWidget, because the main frame's Open consumes gAutoSyncDue.
    // Later Inits leave the flag as it stands.
    if (gMenuFirstInit) {
        gMenuFirstInit = 0;
        gAutoSyncDue = 0;
        Menu_DecideAutoSync();
    }

    DebugTrace("gsMenu: %s\n", gPlayers.count > 0 ? "main frame" : "welcome screen");
    // The player count is looked at anew on each Init. The casts are needed because the two widget
    // classes share only a base, and the conditional operator wants one type.
    SetMainWidget(gPlayers.count > 0 ? static_cast<CGuiPage*>(&gMenuFrame)
                                     : static_cast<CGuiPage*>(&gWelcomeScreen));
    Timer_Start();
    return 0;
}

HRESULT CMenuState::FrameMove() {
    // Sounds are queued during the updates and played once at the end of the step. Whatever was
    // queued before this call is dropped, so the clear has to stay first and Gui_PlaySound last.
    Gui_ClearSound();
    Timer_Update();
    // Input is read before Gui_Update so that the widgets react to this frame's state and not to
    // the previous one.
    gInput.Update();
    Gui_Update();
    Tooltip_Update();
    Gui_PlaySound();
    return 0;
}

HRESULT CMenuState::Render() {
    if (gD3DDevice)
        gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, MENU_BACKGROUND, 1.0f, 0);
    if (gMenuTexBackground) {
        const SGuiRect& f = Gui_GetFrameRect();
        // The picture is a square slightly larger than the frame's shorter side, centred on the
        // frame. For a frame from (0, 0) to (800, 600) the side is 606 and the corner is (97, -3),
        // so it overlaps the top and bottom edges by 3 pixels.
        const float side = 1.01f * static_cast<float>(std::min(f.right - f.left, f.bottom - f.top));
        const float cx = static_cast<float>(f.left + f.right) * 0.5f;
        const float cy = static_cast<float>(f.top + f.bottom) * 0.5f;
        Sprite_DrawStretched(gMenuTexBackground, cx - side * 0.5f, cy - side * 0.5f, side, side);
    }
    // Drawing order is depth here: the widgets cover the background and the tooltip covers the
    // widgets.
    WndMgr_DrawAll();
    Tooltip_Render();
    if (!gMenuFrameDrawn) {
        gMenuFrameDrawn = 1;
        DebugTrace("gsMenu: first frame drawn\n");
    }
    return 0;
}

HRESULT CMenuState::Close() {
    DebugTrace("FUNC:   gsMenu.Close()\n");
    // The page and the main widget are detached before their pictures are released, so neither is
    // still set when the textures go.
    SetPage(nullptr);
    SetMainWidget(nullptr);
    ReleaseMenuTexture(&gMenuTexLocked);
    ReleaseMenuTexture(&gMenuTexRecordsIcon);
    ReleaseMenuTexture(&gMenuTexHelpIcons);
    ReleaseMenuTexture(&gMenuTexHelpCameras);
    ReleaseMenuTexture(&gMenuTexClickHere);
    ReleaseMenuTexture(&gMenuTexBackground);
    // ReleaseMenuTexture nulls only the global pointers; the strips hold copies that need clearing
    // separately.
    ForgetStripTexture(&gHelpIconStrip);
    ForgetStripTexture(&gRecordsIconStrip);
    UpdateList_FreeIcons();
    UnloadLevelIcons();
    return 0;
}
