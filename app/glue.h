// Inside the main glue: what its modules share beyond app/app.h.
#pragma once

#include "platform/base/win32.h"

// The device resources of the graphics code, through the hooks the glue registers with
// the device framework.
void Glue_InvalidateResources();
void Glue_DeleteResources();

// The start-up test state (app/teststate.cpp): the mode TILTORA_TEST_STATE asks for.
// "gui" shows the GUI toolkit's test page; "editor" opens the level editor, which no menu
// leads to, after loading what the loading screen would; "play" loads what the loading
// screen loads and starts the playing state on the level TILTORA_TEST_LEVEL names (a level
// file name without extension in the root folder), for a player "Tester" when there is
// none, standing in for the menus that lead there.
enum ETestStateMode {
    TESTSTATE_OFF = 0,
    TESTSTATE_RUN,
    TESTSTATE_CRASH,
    TESTSTATE_GUI,
    TESTSTATE_EDITOR,
    TESTSTATE_ICONS, // the level-icon state: every level's icon written, then the end
    TESTSTATE_INPUT, // the input-test state
    TESTSTATE_PLAY,
};
ETestStateMode TestState_ModeFromEnvironment();
// Frames the state has drawn since its Init.
int TestState_Frames();
// The GUI test state (app/guiteststate.cpp), TILTORA_TEST_STATE=gui.
class CGameState;
CGameState* GuiTestState_Get();
