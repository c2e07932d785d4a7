// wsprintfA / wvsprintfA: the Win32 text formatter the reports use. It knows the integer,
// character and string conversions only (no floating point), never allocates and touches
// no locale, so it may run inside the crash handler.
#pragma once

#include "platform/base/win32.h"

#include <cstdarg>
#include <cstddef>

// Conversions: %c %d %i %u %x %X %s %p %%, with the flags '-', '0' and '#', a width, a
// precision (digits for numbers, characters for %s) and the sizes h, l and ll (ll for the
// 64-bit registers and addresses of the crash report). A NULL %s prints "(null)".
// At most 1024 characters are written, as the platform does, plus the terminating NUL;
// the result is the number of characters written.
int wvsprintfA(LPSTR output, LPCSTR format, va_list arguments);
int wsprintfA(LPSTR output, LPCSTR format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The same formatting into a buffer of a given size (terminated when size > 0); the
// result is the number of characters written. Async-signal-safe.
int Platform_FormatN(char* output, size_t size, const char* format, va_list arguments);
