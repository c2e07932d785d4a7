// The game screen's shared resources in the tests, loaded as the loading screen loads
// them and freed as shutdown frees them, over whichever device the test made the game's
// (tools/renderharness/gamescreen.h).
#pragma once

#include "tools/renderharness/gamescreen.h"

namespace gamescreentest {

using renderharness::LoadGameScreen;
using renderharness::ReleaseGameScreen;

} // namespace gamescreentest
