// Every seam an earlier library leaves for a later one is filled by the program's one
// registration (Main_RegisterHooks), or is listed below as left empty on purpose, with
// the reason: a seam never fails silently.
#include "app/app.h"
#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/report.h"
#include "core/settingsfile.h"
#include "editor/leveleditor.h"
#include "frontend/netjobs.h"
#include "gamescreen/gamerender.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "gui/page.h"
#include "world/gameflow.h"
#include "world/simevents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct SSlot {
    std::string name;
    bool set;
};

// Every slot of every hook table, by name.
std::vector<SSlot> AllSlots() {
    const SDeviceHooks& device = Device_GetHooks();
    const SGameStateHooks& state = GameState_GetHooks();
    const SCameraDeviceHooks& camera = Camera_GetDeviceHooks();
    const SGameHudHooks& hud = Game_GetHudHooks();
    const SNetJobHooks& jobs = NetJobs_GetHooks();
    return {
        {"Device.initResources", device.initResources != nullptr},
        {"Device.restoreResources", device.restoreResources != nullptr},
        {"Device.invalidateResources", device.invalidateResources != nullptr},
        {"Device.deleteResources", device.deleteResources != nullptr},
        {"Device.restoreMain", device.restoreMain != nullptr},
        {"Device.invalidateMain", device.invalidateMain != nullptr},
        {"Device.probePixelFormats", device.probePixelFormats != nullptr},
        {"Device.setFullScreenLayout", device.setFullScreenLayout != nullptr},
        {"Device.changeDisplaySettings", device.changeDisplaySettings != nullptr},
        {"Device.showErrorReport", device.showErrorReport != nullptr},
        {"Device.closeWindow", device.closeWindow != nullptr},
        {"GameState.clearScreen", state.clearScreen != nullptr},
        {"GameState.drawOverlay", state.drawOverlay != nullptr},
        {"GameState.applyFadeVolumes", state.applyFadeVolumes != nullptr},
        {"GameState.requestQuit", state.requestQuit != nullptr},
        {"Camera.setTransform", camera.setTransform != nullptr},
        {"Camera.setViewport", camera.setViewport != nullptr},
        {"Primitives.keyQuery", Primitives_GetKeyQuery() != nullptr},
        {"Report.uploadFactory", Report_GetUploadFactory() != nullptr},
        {"Settings.players", Settings_GetBlockHandlers(SETTINGS_BLOCK_PLAYERS) != nullptr},
        {"Settings.syncBook", Settings_GetBlockHandlers(SETTINGS_BLOCK_SYNCBOOK) != nullptr},
        {"Settings.sound", Settings_GetBlockHandlers(SETTINGS_BLOCK_SOUND) != nullptr},
        {"World.impactSound", Sound_GetImpactHook() != nullptr},
        {"World.gameEvent", Game_GetEventHook() != nullptr},
        {"World.inputFlush", World_GetInputFlushHook() != nullptr},
        {"Hud.levelTitle", hud.levelTitle != nullptr},
        {"Hud.isTutorialReplay", hud.isTutorialReplay != nullptr},
        {"Hud.hudPanelLeft", hud.hudPanelLeft != nullptr},
        {"Hud.hudPanelRight", hud.hudPanelRight != nullptr},
        {"Editor.windows", Editor_GetWindowHooks().create != nullptr},
        {"Editor.exitState", Editor_ExitState() != nullptr},
        {"NetJobs.startSync", jobs.startSync != nullptr},
        {"NetJobs.startPackDownload", jobs.startPackDownload != nullptr},
        {"NetJobs.startDownloadReplay", jobs.startDownloadReplay != nullptr},
        {"NetJobs.takeSyncFinished", jobs.takeSyncFinished != nullptr},
        {"NetJobs.takeDownloadFinished", jobs.takeDownloadFinished != nullptr},
        {"NetJobs.dialogOpen", jobs.dialogOpen != nullptr},
        {"Gui.jobUpdateCurrent", Gui_GetJobHooks().updateCurrent != nullptr},
        {"Gui.jobCancelAndJoin", Gui_GetJobHooks().cancelAndJoin != nullptr},
    };
}

// Slots the program leaves empty, each for its reason.
const std::set<std::string> kLeftEmpty = {
    // Unset means the real thing: ChangeDisplaySettingsA, the error-report dialog and
    // WM_CLOSE to the window; tests put their watchers here.
    "Device.changeDisplaySettings",
    "Device.showErrorReport",
    "Device.closeWindow",
};

// The slots that break the rule: unset and not listed, or listed and set after all.
std::vector<std::string> SlotsOutOfPlace() {
    std::vector<std::string> wrong;
    for (const SSlot& slot : AllSlots()) {
        const bool leftEmpty = kLeftEmpty.count(slot.name) != 0;
        if (slot.set == leftEmpty)
            wrong.push_back(slot.name +
                            (slot.set ? " is set: take it off the list" : " is never registered"));
    }
    return wrong;
}

TEST(HookRegistration, EverySlotIsRegisteredOrLeftEmptyOnPurpose) {
    Main_RegisterHooks();
    EXPECT_EQ(SlotsOutOfPlace(), std::vector<std::string>{});
}

TEST(HookRegistration, AMissingRegistrationIsNamed) {
    Main_RegisterHooks();
    // As if the registration had forgotten the impact sounds and had set a slot that the
    // program leaves to the real dialog.
    Sound_SetImpactHook(nullptr);
    SDeviceHooks device = Device_GetHooks();
    device.closeWindow = [](HWND) {};
    Device_SetHooks(device);
    EXPECT_EQ(SlotsOutOfPlace(),
              (std::vector<std::string>{"Device.closeWindow is set: take it off the list",
                                        "World.impactSound is never registered"}));
    Main_RegisterHooks();
    Device_SetHooks(SDeviceHooks{});
}

} // namespace
