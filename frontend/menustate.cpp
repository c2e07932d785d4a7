// The menu state. The menu pages are not built yet: on entry the state says so and ends
// the run through the normal shutdown (a switch to no state), so a run goes through the
// loading screen and closes cleanly.
#include "frontend/menustate.h"

#include "core/appstate.h"
#include "core/trace.h"
#include "platform/win32/window.h"

CMenuState gsMenu;

HRESULT CMenuState::Init() {
    DebugTrace("FUNC:   gsMenu.Init()\n");
    MessageBoxA(gHWnd, "The menus are not part of this build yet.", "Tiltora", MB_ICONINFORMATION);
    ChangeState(nullptr);
    return 0;
}
