/*
 * Copying and formatting share one contract: text that does not fit is cut to size - 1 characters
 * plus a NUL, and the cut is told only through the result.
 */
#include "core/strsafe.h"

#include <cstdio>

HRESULT Str_CopyN(char* destination, size_t size, const char* source) {
    if (!destination || size == 0)
        return E_INVALIDARG;
    size_t i = 0;
    for (; source && source[i]; ++i) {
        // Reached only while a character is still waiting, so with size 4 "abc" fits and returns
        // S_OK, while "abcd" leaves "abc" and the error.
        if (i + 1 >= size) {
            destination[i] = '\0';
            return STRSAFE_E_INSUFFICIENT_BUFFER;
        }
        destination[i] = source[i];
    }
    destination[i] = '\0';
    return S_OK;
}

HRESULT Str_FormatN(char* destination, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    HRESULT result = Str_VFormatN(destination, size, format, args);
    va_end(args);
    return result;
}

HRESULT Str_VFormatN(char* destination, size_t size, const char* format, va_list arguments) {
    if (!destination || size == 0 || size > STRSAFE_MAX_CCH)
        return E_INVALIDARG;
    int written = std::vsnprintf(destination, size, format ? format : "", arguments);
    if (written < 0) {
        destination[0] = '\0';
        return E_INVALIDARG;
    }
    // vsnprintf returns the full length without the NUL, so a length equal to size was already
    // cut.
    return static_cast<size_t>(written) >= size ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}
