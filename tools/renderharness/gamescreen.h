// A game screen opened over whichever device the caller made the game's (an OpenGL device
// or the recording device of the headless tests): the application-wide resources as the
// loading screen loads them (GameScreen_Load), the sprite buffer a restored device has,
// and the screen opened as a game state opens it (Game_LoadResources); closed in the
// reverse order, as a state's close and shutdown release them.
#pragma once

namespace renderharness {

void LoadGameScreen();
// Also lets go of the device: the caller releases it afterwards.
void ReleaseGameScreen();

} // namespace renderharness
