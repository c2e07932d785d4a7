// The game screen's application-wide resources: what the loading screen loads once for
// the menus and every game screen, and shutdown releases. They are the quad and frame
// buffers the 2D drawing shares, the line texture, the game-screen textures and the
// screen capture. Opening a game screen itself (impact samples, lights, fog, camera) is
// Game_LoadResources, which each state that shows one calls on top of these.
#pragma once

// In the loading screen's order; `step` (when given) is called after each load that
// counts as a loading step. Buffers and textures already there are kept, so the loading
// screen may create the buffers it draws with before it calls this.
void GameScreen_Load(void (*step)());
// Gives back everything GameScreen_Load made; safe to call twice.
void GameScreen_Release();
