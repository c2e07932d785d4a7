// Win32 threads, mutexes and waits, declared from the platform's documented behaviour and
// implemented over std::thread and the standard mutexes in platform/win32/threads.cpp.
//
// Behaviour kept from the platform:
// - a thread handle may be closed while the thread runs (the thread goes on) and waited
//   on by any number of threads, any number of times;
// - mutexes are recursive: the owning thread may wait on its mutex again, and releases
//   it as often as it took it; only the owner may release it;
// - WaitForSingleObject takes a time-out in milliseconds (INFINITE, or 0 to test).
// Not provided: a mutex whose owner thread ends without releasing it stays owned (no
// WAIT_ABANDONED). A named mutex claims its name system-wide (platform/win32/namedmutex.h:
// GetLastError gives ERROR_ALREADY_EXISTS when the name is held), but waits on it are
// within the process.
// Kernel objects are reference counted: a wait keeps its object alive even when another
// thread closes the handle meanwhile.
#pragma once

#include "platform/base/win32.h"

#include <cstddef>

typedef size_t SIZE_T;
typedef DWORD* LPDWORD;

#define WINAPI

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000
#define WAIT_ABANDONED 0x00000080
#define WAIT_TIMEOUT 0x00000102
#define WAIT_FAILED 0xFFFFFFFF
#define STILL_ACTIVE 259

// The stack size is left to the C++ runtime; flags other than 0 (CREATE_SUSPENDED) are
// refused with NULL. The thread gets an alternate signal stack of its own for its whole
// run, so that the crash filter (platform/win32/crash.h) reports a crash on it, even one that
// ran out of stack.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetCurrentThreadId();

// A named mutex sets GetLastError to ERROR_ALREADY_EXISTS when the name was held.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a handle that is not open.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
BOOL CloseHandle(HANDLE hObject);

// The layer's kernel objects: what a HANDLE of this module (and of other modules of the
// layer that have waitable or closable objects) stands for.
class PlatformKernelObject {
public:
    virtual ~PlatformKernelObject() = default;
    // Waits until the object is signalled (and, for a mutex, takes it).
    virtual DWORD Wait(DWORD milliseconds) = 0;
};

// Hands out a handle that owns one reference to the object; CloseHandle drops it.
HANDLE Platform_OpenHandle(PlatformKernelObject* object);
