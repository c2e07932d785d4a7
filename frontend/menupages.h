// The menu's pages and main widgets, one of each for the run.
#pragma once

#include "frontend/helppage.h"
#include "frontend/levelbrowser.h"
#include "frontend/menuframe.h"
#include "frontend/playerpages.h"
#include "frontend/quitpage.h"

extern CMenuFrame gMenuFrame;
extern CWelcomeScreen gWelcomeScreen;
extern CLevelStartPopup gLevelStartPopup;
extern CHelpPage gHelpPage;
extern CQuitPage gQuitPage;
extern CNewPlayerPage gNewPlayerPage;
extern CDeletePlayerPage gDeletePlayerPage;
extern CPlayersPage gPlayersPage;
extern CLevelBrowser gLevelBrowser;
