// The game's code page against SDL's UTF-8.
#include "platform/win32/windowobject.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion between UTF-8 and Windows-1252 in both directions. A table feeds fixed
// UTF-8 strings to Text_Utf8To1252, where characters without a place in the code page and
// malformed sequences must vanish while their neighbours stay. A loop then sends single bytes to
// UTF-8 and back.
TEST(CodePage, Utf8TextBecomesWindows1252) {
    struct Case {
        const char* name;
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"ascii", "Hello, world!", "Hello, world!"},
        {"latin-1", "\xC3\xA9t\xC3\xA9 \xC3\xBF", "\xE9t\xE9 \xFF"},
        {"1252 extras", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\x92", "\x80 \x93q\x94 \x8C"},
        {"outside the code page",
         "a\xE4\xB8\xAD"
         "b\xF0\x9F\x98\x80"
         "c",
         "abc"},
        {"malformed",
         "a\x80"
         "b\xC3"
         "c\xE2\x82"
         "d",
         "abcd"},
        {"overlong slash",
         "\xC0\xAF"
         "x",
         "x"},
        {"no-break space", "\xC2\xA0", "\xA0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(std::string(test.expected), Text_Utf8To1252(test.utf8));
    }
}

TEST(CodePage, EveryAssignedByteRoundTrips) {
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D ||
            byte == 0x7F)
            continue; // unassigned (and DEL): not text
        const char text[2] = {static_cast<char>(byte), 0};
        SCOPED_TRACE(byte);
        EXPECT_EQ(std::string(text), Text_Utf8To1252(Text_1252ToUtf8(text).c_str()));
    }
    // Fixed results for the other direction: two conversions that are wrong in matching ways would
    // still pass the round trip above.
    EXPECT_EQ("\xE2\x82\xAC", Text_1252ToUtf8("\x80"));
    EXPECT_EQ("\xC3\xA9", Text_1252ToUtf8("\xE9"));
}

} // namespace
