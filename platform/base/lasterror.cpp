/*
 * Keeps one error code per thread, so threads never overwrite each other's.
 */
#include "platform/base/win32.h"

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return tLastError;
}

void SetLastError(DWORD errorCode) {
    tLastError = errorCode;
}
