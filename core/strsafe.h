// Bounded text copy and formatting that always terminate the destination.
#pragma once

#include "platform/base/win32.h"

#include <cstdarg>
#include <cstddef>

// The text did not fit and was cut (still terminated).
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)
// Formatting refuses destination sizes above this.
#define STRSAFE_MAX_CCH 0x7FFFFFFF

// 0; E_INVALIDARG for size 0 (nothing written); STRSAFE_E_INSUFFICIENT_BUFFER when cut.
HRESULT Str_CopyN(char* destination, size_t size, const char* source);
// The same for printf-style formatting; E_INVALIDARG also for a size above STRSAFE_MAX_CCH.
HRESULT Str_FormatN(char* destination, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
HRESULT Str_VFormatN(char* destination, size_t size, const char* format, va_list arguments);
