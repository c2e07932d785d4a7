// Internal to the platform layer: the name of a named mutex, made system-wide with a lock
// file, so that a second process (or a second CreateMutexA in this one) sees
// ERROR_ALREADY_EXISTS, as the game's single-instance check expects.
#pragma once

#include "platform/win32/threads.h"

#include <string>

// CreateMutexA with a name: a mutex as an unnamed one (waits and releases work within
// the process), whose name is claimed by an exclusive flock on a file in
// $XDG_RUNTIME_DIR (else /tmp, one file per user). GetLastError is ERROR_ALREADY_EXISTS
// when another holder has the name, else ERROR_SUCCESS. The claim lasts until the
// process ends (closing the handle keeps it). NULL with ERROR_INVALID_PARAMETER for an
// empty name, ERROR_ACCESS_DENIED when the lock file cannot be opened.
HANDLE Platform_CreateNamedMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);

// The lock file a name maps to (tests).
std::string Platform_NamedMutexPath(LPCSTR name);
