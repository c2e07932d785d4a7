#include "core/gameuid.h"

#include "core/datafolders.h"
#include "core/options.h"
#include "core/trace.h"

#include <cstring>

uint32_t gGameUID = 0;

bool Reg_ReadDword(HKEY root, const char* key, const char* name, uint32_t* value) {
    HKEY opened = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &opened, &disposition) != ERROR_SUCCESS)
        return false;
    // A key that had to be created holds nothing yet.
    bool found = false;
    if (disposition == REG_OPENED_EXISTING_KEY) {
        DWORD type = REG_NONE;
        DWORD number = 0;
        DWORD size = sizeof(number);
        if (RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&number),
                             &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof(number)) {
            *value = number;
            found = true;
        }
    }
    RegCloseKey(opened);
    return found;
}

bool Reg_WriteDword(HKEY root, const char* key, const char* name, uint32_t value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD number = value;
    const bool written =
        RegSetValueExA(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                       sizeof(number)) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return written;
}

HKEY GameUID_RegistryRoot() {
    return IsVistaOrLater() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

void Reg_StoreGameUid() {
    const bool stored =
        Reg_WriteDword(GameUID_RegistryRoot(), GAME_REGISTRY_KEY, GAME_REGISTRY_GID, gGameUID);
    gOptions.gameUidStored = stored ? 1 : 0;
}

void GameUID_Sync() {
    uint32_t registryValue = 0;
    const bool present =
        Reg_ReadDword(GameUID_RegistryRoot(), GAME_REGISTRY_KEY, GAME_REGISTRY_GID, &registryValue);
    const bool stored = gOptions.gameUidStored != 0;

    if (!stored) {
        // Never stored (or the registry could not be written last time): store it now.
        // A registry that refuses the write only leaves the flag clear; it never resets.
        Reg_StoreGameUid();
        Settings_Save();
        return;
    }
    if (present && registryValue == gGameUID)
        return;

    // Settings from another installation, or a registry value that changed or vanished:
    // start over with fresh settings, no players and no online id.
    DebugTrace("GameUID_Sync: registry game id does not match the settings\n");
    if (gOptions.mismatchCount < 255)
        ++gOptions.mismatchCount;
    Settings_ResetDefaults();
    gOptions.gameUidStored = 0;
    Reg_WriteDword(GameUID_RegistryRoot(), GAME_REGISTRY_KEY, GAME_REGISTRY_GID, gGameUID);
    Settings_Save();
}
