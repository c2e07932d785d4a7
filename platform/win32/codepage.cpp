// Windows-1252, the game's code page, against SDL's UTF-8.
#include "platform/win32/windowobject.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character.
const uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The byte of a code point, or -1.
int ByteOf(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (int index = 0; index < 32; ++index)
        if (kHighControls[index] != 0 && kHighControls[index] == codePoint)
            return 0x80 + index;
    return -1;
}

} // namespace

std::string Text_1252ToUtf8(const char* text) {
    std::string out;
    if (!text)
        return out;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at; ++at) {
        const unsigned char byte = *at;
        if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0)
            AppendUtf8(out, kHighControls[byte - 0x80]);
        else
            AppendUtf8(out,
                       byte); // the five unassigned bytes stay C1 controls, as Windows maps them
    }
    return out;
}

std::string Text_Utf8To1252(const char* text) {
    std::string out;
    if (!text)
        return out;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at) {
        const unsigned char lead = *at;
        int length = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            ++at; // a stray continuation or invalid lead byte
            continue;
        }
        bool valid = true;
        for (int index = 1; index < length; ++index) {
            if ((at[index] & 0xC0) != 0x80) {
                valid = false;
                length = index; // resume at the byte that broke the sequence
                break;
            }
            codePoint = (codePoint << 6) | (at[index] & 0x3F);
        }
        at += length;
        // Overlong forms would smuggle in bytes the sequence does not stand for.
        static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || codePoint < kMinimum[length > 4 ? 0 : length])
            continue;
        const int byte = ByteOf(codePoint);
        if (byte > 0)
            out += static_cast<char>(byte);
    }
    return out;
}
