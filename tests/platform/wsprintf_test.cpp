/*
 * Checks the printf-style formatter in two parts: the conversions and flags that wsprintfA
 * understands, and the cut-off when the output is too long, both at its fixed limit and at a size
 * the caller gives.
 */
#include "platform/base/wsprintf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wsprintf, Conversions) {
    char out[1100];
    const char* volatile noText = nullptr;
    // Each row formats into the shared buffer and then, after the comma, copies it into got before
    // the next row overwrites it.
    struct {
        std::string got;
        const char* expected;
    } const rows[] = {
        {(wsprintfA(out, "%d|%i|%u", -42, 7, 4000000000u), out), "-42|7|4000000000"},
        {(wsprintfA(out, "%08x|%04X|%02x", 0xBEEFu, 0xabu, 0x5u), out), "0000beef|00AB|05"},
        {(wsprintfA(out, "%016llx", 0x00007f0000001234ull), out), "00007f0000001234"},
        {(wsprintfA(out, "%lld|%ld", -9000000000ll, 123456789L), out), "-9000000000|123456789"},
        {(wsprintfA(out, "[%5s][%-5s][%.2s]", "ab", "ab", "abcdef"), out), "[   ab][ab   ][ab]"},
        {(wsprintfA(out, "%c%c %%", 'o', 'k'), out), "ok %"},
        {(wsprintfA(out, "%s", noText), out), "(null)"},
        {(wsprintfA(out, "%#x %#x", 255u, 0u), out), "0xff 0"},
        {(wsprintfA(out, "%5d|%-5d|%05d", -3, 3, -3), out), "   -3|3    |-0003"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.got, row.expected);
}

TEST(Wsprintf, OutputStopsAt1024Characters) {
    std::string longText(3000, 'y');
    char out[1100];
    // The result counts the characters written, without the terminator, not the 3000 asked for.
    EXPECT_EQ(wsprintfA(out, "%s", longText.c_str()), 1024);
    EXPECT_EQ(std::string(out), std::string(1024, 'y'));
}

TEST(Wsprintf, BoundedFormattingTerminates) {
    char out[6];
    va_list none;
    auto format = [&](const char* f, ...) {
        va_start(none, f);
        int n = Platform_FormatN(out, sizeof(out), f, none);
        va_end(none);
        return n;
    };
    // Six bytes hold five characters and the terminator.
    EXPECT_EQ(format("%s", "abcdefgh"), 5);
    EXPECT_STREQ(out, "abcde");
}

} // namespace
