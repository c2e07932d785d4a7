// The game screen: one frame of the running level (Game_Render) and its passes, in this
// order: render states and light, camera, background, the stencil mark of the board, the
// reflection confined to it, the board with ball and wall shadows, decals (holes, magnets,
// finish circles), walls and their outlines, balls and springs sorted by depth, finish
// numbers, the frame around the board with its rising copies at the end, and the HUD.
//
// The game state calls Game_Render between BeginScene and EndScene after Level_BuildScene;
// the level editor draws its test play through it too. Drawing changes no simulation state.
#pragma once

#include "platform/d3d8/d3d8.h"

#include <cstddef>
#include <cstdint>

class CImageStrip;

// What the HUD takes from later parts of the game (the level catalogue, the GUI skin and
// the tutorials), registered by them; an unset entry leaves its piece out.
struct SGameHudHooks {
    const char* (*levelTitle)(); // the current level's name, or NULL
    int (*isTutorialReplay)();   // 1 while the tutorial's demonstration plays
    CImageStrip* hudPanelLeft;   // the skin's HUD panel halves
    CImageStrip* hudPanelRight;
};
void Game_SetHudHooks(const SGameHudHooks* hooks);
const SGameHudHooks& Game_GetHudHooks();

void Game_Render();

// The passes Game_Render calls.
void Game_DrawScene();
void Game_DrawShadows();
void Game_DrawBallShadow(float x, float y, float z, float radius);
void Game_DrawWallOutlines();
void Game_DrawObjects();
void Game_DrawBoard();
void Game_DrawFinishNumbers();
void Game_DrawHud();

// What the HUD shows this frame. The time: tenths while playing, the final time once the
// level is over (FormatTime's text).
void Hud_TimeText(char* out, size_t outSize);
// The line in the middle of the screen: "Get Ready..." growing and fading during the
// countdown, "GO!" fading in the first second of play, else no text.
struct SHudBanner {
    const char* text; // NULL when nothing shows
    float scale;
    D3DCOLOR colour; // white with the fading alpha
    int pixelSnap;
};
SHudBanner Hud_Banner();

// Room in the depth-sorted list of balls and springs; the scene builder sizes it from the
// level, so that drawing does not allocate.
void Game_ReserveDrawList(uint32_t entries);

// Render states of one frame and the per-frame switches (gamescreen/gamecamera.cpp).
void Game_SetFrameStates();
// Light 0 of a frame: 0.66 grey ambient, white diffuse and specular.
void Game_SetFrameLight();
// View and projection of the frame from the game camera; 4:3 and narrower screens keep a
// vertical field of view of 0.9, wider ones see more to the sides.
void Game_SetFrameCamera();
// Render states, fog, light and camera when the game screen opens.
void Game_SetUpScreen();

// The per-object draw operations (gamescreen/objectdraw.cpp).
class CBall;
class CMushroom;
class CMagnet;
class CFinish;
void Ball_Draw(const CBall* ball);
void Mushroom_DrawTop(const CMushroom* spring);
void Magnet_Draw(const CMagnet* magnet);
void Finish_DrawCircle(const CFinish* finish);
void Finish_DrawNumber(const CFinish* finish);
// Stencil on with function and reference, fail and depth-fail := fail, pass := pass,
// masks 255.
void Stencil_Set(D3DCMPFUNC function, DWORD reference, D3DSTENCILOP fail, D3DSTENCILOP pass);
void Stencil_Off();
