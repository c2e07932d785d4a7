// Device files and their control codes: the Win32 calls the game makes to talk to a
// driver. The one device of this machine is the accelerometer "\\.\ShockMgr", served
// from the Linux hdaps driver's position file (see below). Ordinary files are opened
// through platform/win32/files.h, not here: CreateFileA opens device names only.
#pragma once

#include "platform/base/win32.h"
#include "platform/win32/threads.h" // LPSECURITY_ATTRIBUTES, LPDWORD, CloseHandle

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif

#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#ifndef ERROR_INVALID_FUNCTION
#define ERROR_INVALID_FUNCTION 1L
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_READ_FAULT
#define ERROR_READ_FAULT 30L
#endif
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// The accelerometer driver's reading: a 36-byte record whose signed 16-bit values at
// bytes 4 (y) and 6 (x) are the acceleration the driver measures; the rest is zero here.
#define SHOCKMGR_DEVICE_NAME "\\\\.\\ShockMgr"
#define SHOCKMGR_IOCTL_READ 0x733FC
#define SHOCKMGR_READING_SIZE 36

// Opens "\\.\ShockMgr" for reading (OPEN_EXISTING) when the hdaps position file can be
// read. Any other name fails: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND for a
// device that is not there, ERROR_NOT_SUPPORTED for a name that is not a device.
// CloseHandle closes the handle.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// SHOCKMGR_IOCTL_READ on the accelerometer, no input, at least 36 output bytes: reads
// the position file "(x,y)" and returns the reading with y at byte 4 and x at byte 6
// (TRUE, 36 bytes returned). When the file gives nothing readable: FALSE, 0 bytes
// returned, ERROR_READ_FAULT. Overlapped calls are not offered (FALSE,
// ERROR_NOT_SUPPORTED).
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped);

// The position file behind the accelerometer: the path given here; else the one named
// by the environment variable TILTORA_HDAPS_POSITION; else the driver's
// "/sys/devices/platform/hdaps/position". NULL returns to the default. Tests point it at
// a file of their own. Takes effect at the next CreateFileA.
void Platform_SetAccelerometerPath(const char* path);
