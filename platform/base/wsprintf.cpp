/*
 * Formats text in one pass over the format string into a caller's buffer. Platform_FormatN copies
 * plain characters, parses each conversion into an SField and hands the value to PutNumber or
 * PutText, which pad it and send it on through SOutput. SOutput alone enforces the buffer limit,
 * so the layout code need not check for space. The two Win32 entry points are thin wrappers that
 * supply a fixed limit.
 */
#include "platform/base/wsprintf.h"

#include <cstddef>
#include <cstdint>

namespace {

const int kWsprintfLimit = 1024;

struct SOutput {
    char* text;
    size_t capacity; // characters, without the NUL
    size_t length;

    // Past capacity the character is dropped but length still grows, so Platform_FormatN must
    // clamp length before using it as an index.
    void Put(char c) {
        if (length < capacity)
            text[length] = c;
        ++length;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i)
            Put(c);
    }
};

struct SField {
    bool leftAlign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the whole
    // text.
    int precision = -1;
};

// Lays out spaces, sign, prefix, zeros, then digits. For -42, "%08d" has a body of 3 and a padding
// of 5, put after the sign: "-0000042". "%8.4d" has 2 precision zeros, a body of 5 and 3 leading
// spaces: "   -0042".
void PutNumber(SOutput& out, const SField& field, uint64_t magnitude, bool negative, unsigned base,
               bool upper, const char* prefix) {
    // Filled lowest digit first and printed backwards; the largest 64-bit value takes 20 decimal
    // digits, so 24 is enough.
    char digits[24];
    int count = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Tests after the first digit so that a magnitude of 0 still yields "0".
    do {
        digits[count++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    int precisionZeros = field.precision > count ? field.precision - count : 0;
    int prefixLength = 0;
    while (prefix[prefixLength])
        ++prefixLength;
    int signLength = negative ? 1 : 0;
    int body = signLength + prefixLength + precisionZeros + count;
    int padding = field.width > body ? field.width - body : 0;
    // A precision turns zero padding off, as printf does.
    bool padWithZeros = field.zeroPad && !field.leftAlign && field.precision < 0;
    if (!field.leftAlign && !padWithZeros)
        out.Repeat(' ', padding);
    if (negative)
        out.Put('-');
    for (int i = 0; i < prefixLength; ++i)
        out.Put(prefix[i]);
    if (padWithZeros)
        out.Repeat('0', padding);
    out.Repeat('0', precisionZeros);
    while (count > 0)
        out.Put(digits[--count]);
    if (field.leftAlign)
        out.Repeat(' ', padding);
}

void PutText(SOutput& out, const SField& field, const char* text, int length) {
    int padding = field.width > length ? field.width - length : 0;
    if (!field.leftAlign)
        out.Repeat(' ', padding);
    for (int i = 0; i < length; ++i)
        out.Put(text[i]);
    if (field.leftAlign)
        out.Repeat(' ', padding);
}

} // namespace

int Platform_FormatN(char* output, size_t size, const char* format, va_list arguments) {
    // One byte is kept back for the NUL; with size 0 the capacity is 0 and output is never
    // written.
    SOutput out{output, size > 0 ? size - 1 : 0, 0};
    va_list args;
    // Works on a copy, so the caller's argument list is not advanced.
    va_copy(args, arguments);
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        SField field;
        for (;; ++p) {
            if (*p == '-')
                field.leftAlign = true;
            else if (*p == '0')
                field.zeroPad = true;
            else if (*p == '#')
                field.alternate = true;
            else
                break;
        }
        while (*p >= '0' && *p <= '9')
            field.width = field.width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            // A '.' without digits after it counts as precision 0.
            field.precision = 0;
            while (*p >= '0' && *p <= '9')
                field.precision = field.precision * 10 + (*p++ - '0');
        }
        // 'h' is skipped without effect, since a short arrives promoted to int; its value is not
        // cut to 16 bits. 'z' is read as a 64-bit argument.
        int longs = 0;
        while (*p == 'l' || *p == 'h' || *p == 'z') {
            if (*p == 'l')
                ++longs;
            else if (*p == 'z')
                longs = 2;
            ++p;
        }
        switch (*p) {
        case 'd':
        case 'i': {
            int64_t value = longs >= 2   ? va_arg(args, long long)
                            : longs == 1 ? va_arg(args, long)
                                         : va_arg(args, int);
            // Negated as unsigned because the lowest int64_t has no positive counterpart; it gives
            // 2^63 without signed overflow.
            uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value)
                                           : static_cast<uint64_t>(value);
            PutNumber(out, field, magnitude, value < 0, 10, false, "");
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint64_t value = longs >= 2   ? va_arg(args, unsigned long long)
                             : longs == 1 ? va_arg(args, unsigned long)
                                          : va_arg(args, unsigned int);
            unsigned base = *p == 'u' ? 10 : 16;
            const char* prefix = "";
            // Zero gets no prefix: "%#x" prints 255 as "0xff" but 0 as "0".
            if (field.alternate && base == 16 && value != 0)
                prefix = *p == 'X' ? "0X" : "0x";
            PutNumber(out, field, value, false, base, *p == 'X', prefix);
            break;
        }
        case 'p': {
            uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            SField pointerField = field;
            // Forces full width, 16 digits for 8-byte pointers; having a precision also turns off
            // the '0' flag.
            pointerField.precision = 2 * static_cast<int>(sizeof(void*));
            PutNumber(out, pointerField, value, false, 16, false, "0x");
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            PutText(out, field, &c, 1);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "(null)";
            int length = 0;
            while (text[length] && (field.precision < 0 || length < field.precision))
                ++length;
            PutText(out, field, text, length);
            break;
        }
        case '%':
            out.Put('%');
            break;
        case '\0':
            // Stepping back lets the loop's ++p land on the NUL and stop, instead of passing it.
            --p; // a lone '%' at the end prints nothing
            break;
        default:
            // An unknown conversion is written as it stands.
            out.Put('%');
            out.Put(*p);
            break;
        }
    }
    va_end(args);
    // Returns what was stored, not what was needed, so a caller cannot tell from the result that
    // text was cut.
    size_t written = out.length < out.capacity ? out.length : out.capacity;
    if (size > 0)
        output[written] = '\0';
    return static_cast<int>(written);
}

int wvsprintfA(LPSTR output, LPCSTR format, va_list arguments) {
    if (!output)
        return 0;
    // The buffer's real size is unknown here: output must have room for the whole result, up to
    // 1025 bytes.
    return Platform_FormatN(output, kWsprintfLimit + 1, format, arguments);
}

int wsprintfA(LPSTR output, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int written = wvsprintfA(output, format, args);
    va_end(args);
    return written;
}
