// The Win32 registry calls the game makes: create/open a key, read and write a value,
// close the key. Each key is kept as a small text file under the user's configuration
// folder ($XDG_CONFIG_HOME, default ~/.config): the key
// "Software\Dremvo Interactive\Tiltora to Win" of HKEY_CURRENT_USER is the file
// "Dremvo Interactive/Tiltora to Win/HKEY_CURRENT_USER.reg" there (a leading "Software"
// component is dropped; the root names the file). A key exists when its file exists.
// Key files are rewritten through a temporary file in the same folder and a rename, so
// a crash never leaves a half-written key.
//
// The hardware description under HKEY_LOCAL_MACHINE is read-only and made from
// /proc/cpuinfo, never from files: "HARDWARE\DESCRIPTION\System\CentralProcessor\N"
// exists for each processor N the file lists, with the values "ProcessorNameString"
// (its model name), "VendorIdentifier" (vendor id), "Identifier" (as "Intel64 Family 6
// Model 158 Stepping 10", "AMD64 ..." for other makers) and "~MHz" (its clock, a DWORD).
// A value the file does not give is missing. The keys above them exist without values.
// Opening one for writing, creating a key below "HARDWARE" or setting a value there gives
// ERROR_ACCESS_DENIED, as it does for a user who is no administrator.
#pragma once

#include "platform/base/win32.h"
#include "platform/win32/files.h" // SECURITY_ATTRIBUTES

#include <cstdint>

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_ALL_ACCESS 0x000F003Fu

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_OUTOFMEMORY
#define ERROR_OUTOFMEMORY 14L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_BADDB
#define ERROR_BADDB 1009L
#endif

// Opens the key, creating it (and its folders) when it does not exist. The disposition,
// when asked for, tells which happened. hKey is a root or a key opened here.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                        PHKEY phkResult, LPDWORD lpdwDisposition);

// Opens a key that exists (ERROR_FILE_NOT_FOUND otherwise). ulOptions must be 0.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      PHKEY phkResult);

// Reads a value (names compare without case). With lpData NULL only the type and size
// are given; a buffer too small gives ERROR_MORE_DATA and the size needed.
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData);

// Stores a value, replacing one of the same name.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData);

LSTATUS RegCloseKey(HKEY hKey);

// Tests: the file the hardware description is read from (NULL: /proc/cpuinfo).
void Platform_SetCpuInfoPath(const char* path);
