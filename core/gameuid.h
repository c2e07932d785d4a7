// The installation's online game id and its mirror in the registry value "gid" under
// "Software\Dremvo Interactive\Tiltora to Win" (HKEY_CURRENT_USER from Windows Vista on,
// HKEY_LOCAL_MACHINE before). The mirror ties a settings file to the installation that
// wrote it: settings copied from elsewhere, or a registry value that changed, start over.
#pragma once

#include "platform/win32/registry.h"

#include <cstdint>

#define GAME_REGISTRY_KEY "Software\\Dremvo Interactive\\Tiltora to Win"
#define GAME_REGISTRY_GID "gid"

// Given by the sync server; 0 until the first sync answer. Kept in the player block of
// the settings file.
extern uint32_t gGameUID;

// Opens the key with full access (a missing key is created). True only when the key
// existed already and the value is a 4-byte REG_DWORD.
bool Reg_ReadDword(HKEY root, const char* key, const char* name, uint32_t* value);
// Creates the key when needed and writes the value. True on success.
bool Reg_WriteDword(HKEY root, const char* key, const char* name, uint32_t value);

// HKEY_CURRENT_USER from Windows Vista on, else HKEY_LOCAL_MACHINE.
HKEY GameUID_RegistryRoot();

// Writes gGameUID to "gid" and records in the settings whether that worked.
void Reg_StoreGameUid();

// Checks "gid" against the settings once at start-up: a value that differs from
// gGameUID, or one that is missing although the settings say it was stored, counts a
// mismatch and resets the settings (no players, no online id); a value not yet stored is
// stored. Saves the settings file when anything changed.
void GameUID_Sync();
