// The game screen's shared resources, loaded as the loading screen loads them and freed as
// shutdown frees them, over whichever device the caller made the game's (an OpenGL device
// or the recording device of the headless tests).
#pragma once

namespace renderharness {

void LoadGameScreen();
// Also lets go of the device: the caller releases it afterwards.
void ReleaseGameScreen();

} // namespace renderharness
