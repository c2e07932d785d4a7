// Every picture of the game, one function each, grouped by the source that draws them.
// Each returns the finished canvas at the size the game expects.
#pragma once

#include "canvas.h"

#include <string>

// The warm palette of the menus and the loading screen (its background is 0xED9D54).
namespace palette {
const uint32_t kOrange = 0xED9D54;
const uint32_t kDeepOrange = 0xC8692A;
const uint32_t kCream = 0xFFF1D6;
const uint32_t kSand = 0xF6C98E;
const uint32_t kBrown = 0x5A3219;
const uint32_t kDarkBrown = 0x2E190C;
} // namespace palette

// boardart.cpp: board surfaces, balls, level backgrounds.
Canvas Art_BoardWood();       // "Levels/tex1.jpg"
Canvas Art_BoardMaple();      // "Levels/map1.jpg"
Canvas Art_Ball(bool mirror); // "Levels/ballSprite.tga", "Levels/ballMirror.tga"
Canvas Art_Background();      // "Levels/TiltoraBack1.jpg"

// tableart.cpp: the decals and sprites of the game screen.
Canvas Art_Finish();     // the spinning spiral of a finish circle
Canvas Art_BallShadow(); // soft round shadow
Canvas Art_Hole();
Canvas Art_Spring();
Canvas Art_Magnet(bool positive);
Canvas Art_BoardRim(); // "Tmap/helper.tga": the profile of the frame around the board
Canvas Art_Line();     // "Tmap/line.tga": the profile across an outline band
Canvas Art_ReplaySign();
Canvas Art_Digit(int digit); // "Tmap/num%i.tga"

// windowart.cpp: the five edge textures of the window chrome.
Canvas Art_WindowEdge();
Canvas Art_WindowShadow();
Canvas Art_ClientEdge();
Canvas Art_ButtonFace(bool pressed);

// skinatlas.cpp: the two skin atlases.
Canvas Art_SkinAtlas(int atlas); // 1 "tmap/GUIbk.tga", 2 "tmap/GUIbk2.tga"

// menuart.cpp: pictures of the menus.
Canvas Art_LevelComplete();
Canvas Art_ClickHere();
Canvas Art_MenuBackground();
Canvas Art_Locked();
Canvas Art_Folder(bool back);
Canvas Art_RecordsIcon();
Canvas Art_NetSync();
Canvas Art_HelpIcons();
Canvas Art_HelpCameras();

// tutorialart.cpp: the pictures of the three tutorial intro boxes.
Canvas Art_Tutorial(int number); // 1..3

// editorart.cpp: the handle icons of the level editor and their shadows.
Canvas Art_EditorIcon(bool scale, bool shadow);
