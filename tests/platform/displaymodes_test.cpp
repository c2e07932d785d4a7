// The mode lists a test (or the environment's TILTORA_TEST_DISPLAY_MODES) gives the
// Direct3D layer in place of the display's modes.
#include "platform/d3d8/d3d8test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts a whole mode on one line, so a mismatch prints every field at once. The number after f is
// the numeric value of the D3DFORMAT.
std::string Describe(const D3DDISPLAYMODE& m) {
    return std::to_string(m.Width) + "x" + std::to_string(m.Height) + " f" +
           std::to_string((int)m.Format) + " @" + std::to_string(m.RefreshRate);
}

TEST(TestDisplayModes, ListsAreReadEntryByEntry) {
    D3DDISPLAYMODE modes[4];
    // Starts at a value no list here produces, which shows that the parser really writes the
    // count.
    UINT count = 99;
    // The third number selects the format by colour depth, and a refresh rate left out is reported
    // as 0.
    ASSERT_TRUE(D3D8Test_ParseDisplayModes("800x600x32@60,1024x768x16,1280x1024,640x480x15@75",
                                           modes, 4, &count));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(Describe(modes[0]), "800x600 f22 @60");  // D3DFMT_X8R8G8B8
    EXPECT_EQ(Describe(modes[1]), "1024x768 f23 @0");  // D3DFMT_R5G6B5
    EXPECT_EQ(Describe(modes[2]), "1280x1024 f22 @0"); // 32 bits when left out
    EXPECT_EQ(Describe(modes[3]), "640x480 f24 @75");  // D3DFMT_X1R5G5B5
}

TEST(TestDisplayModes, AMalformedListGivesNothing) {
    const char* bad[] = {"",
                         "800",
                         "800x",
                         "x600",
                         "800x600,",
                         "800x600x24",
                         "800x600x32@",
                         "0x600",
                         "800x600;",
                         "800 x 600",
                         "-800x600",
                         "800x600x32@60x",
                         "123456x600",
                         "800x600,,1024x768"};
    // Each text must be refused as a whole: even where valid entries come first, as in
    // "800x600,,1024x768", the count comes back as 0.
    for (const char* text : bad) {
        D3DDISPLAYMODE modes[4];
        UINT count = 99;
        EXPECT_FALSE(D3D8Test_ParseDisplayModes(text, modes, 4, &count)) << '"' << text << '"';
        EXPECT_EQ(count, 0u) << text;
    }
}

TEST(TestDisplayModes, AListLongerThanTheRoomIsRefused) {
    D3DDISPLAYMODE modes[2];
    UINT count = 99;
    // Three entries for room of two: the list is not cut to the first two, it fails and reports
    // none.
    EXPECT_FALSE(D3D8Test_ParseDisplayModes("800x600,1024x768,1280x1024", modes, 2, &count));
    EXPECT_EQ(count, 0u);
}

} // namespace
