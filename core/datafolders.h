// The folders the game's own files live in. The per-user folder holds the settings,
// records and replays; the common folder the update list and the downloaded level
// packs. From Windows Vista on they are "<application data>\Dremvo Interactive\Tiltora
// to Win\" (when that can be written); before, and as the fallback, the working folder
// ".\". Every folder ends with a backslash.
#pragma once

#define DATA_FOLDER_LENGTH 260 // MAX_PATH
#define DATA_FOLDER_NO_FALLBACK (-1)

// 1 when the Windows major version is 6 (Vista) or higher.
int IsVistaOrLater();

// Fills buffer (DATA_FOLDER_LENGTH bytes) with the game's folder under the shell folder
// folderId (fallbackId when that one is not available; DATA_FOLDER_NO_FALLBACK for
// none), creating its two levels and testing that a file can be written there; ".\"
// when there is no such folder or it cannot be written, and always before Vista.
// Returns buffer.
char* GetDataFolder(int folderId, int fallbackId, char* buffer);

// The per-user folder (CSIDL_APPDATA) and the common folder (CSIDL_COMMON_APPDATA,
// falling back to the per-user one). Each is computed once; later calls return the same
// buffer.
const char* GetUserDataFolder();
const char* GetCommonDataFolder();
