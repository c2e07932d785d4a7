/*
 * Checks the options record in two forms: the COptions structure in memory and the fixed-size byte
 * record that Options_Encode writes and Options_Decode and Options_Load read. The layout tests
 * look at single bytes and offsets, because a shifted field would make stored settings unreadable.
 * The remaining tests cover resetting and the stack of saved copies, where Options_Push stores the
 * current options and Options_Pop ends that level, cancelling with 0 and committing with 1.
 * gOptions and the stack are global, so the fixture puts both back around each test.
 */
#include "core/options.h"

#include "tests/core/settingstesthome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reads the bytes low end first, whatever the host's byte order. The top byte is widened to
// uint32_t before the shift, since as an int a value of 0x80 or more would run into the sign bit.
uint32_t U32At(const uint8_t* bytes, size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (uint32_t(bytes[offset + 3]) << 24);
}

// Copying the bits avoids reading a float through a misaligned or wrongly typed pointer.
float F32At(const uint8_t* bytes, size_t offset) {
    const uint32_t bits = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settingstest::TestHome();
        gOptions = gDefaultOptions;
    }
    void TearDown() override {
        // A test that stops at a failed assertion may leave levels pushed. Cancelling them can
        // bring back values that test had saved, so the defaults are copied in afterwards.
        while (gOptionsStackDepth > 0)
            Options_Pop(0);
        gOptions = gDefaultOptions;
    }
};

// Every default of the record, checked in the bytes the settings file stores.
TEST_F(OptionsTest, DefaultsSitAtTheirOffsets) {
    // isFloat picks which of integer and real is compared; the other one is ignored.
    struct Field {
        const char* name;
        size_t offset;
        bool isFloat;
        uint32_t integer;
        float real;
    };
    const Field fields[] = {
        {"width", 0x00, false, 800, 0},
        {"height", 0x04, false, 600, 0},
        {"bits", 0x08, false, 32, 0},
        {"music volume", 0x10, true, 0, 0.3f},
        {"sound volume", 0x14, true, 0, 0.6f},
        {"mouse sensitivity", 0x1C, true, 0, 0.3f},
        {"full screen", 0x20, false, 1, 0},
        {"detail", 0x24, true, 0, 1.0f},
        {"mirror", 0x2C, false, 1, 0},
        {"shadow quality", 0x30, false, 2, 0},
        {"auto sync daily", 0x3C, false, 1, 0},
        {"chart length", 0x40, false, 20, 0},
        {"loading steps", 0x48, false, 39, 0},
        {"loading steps echo", 0x4C, false, 100, 0},
        {"use window rect", 0x50, false, 1, 0},
        {"progress weight", 0x68, true, 0, 2.0f},
        {"unused 0x6C", 0x6C, true, 0, 2.0f},
        {"sync phase", 0x70, true, 0, 5.0f},
        {"second sync phase", 0x74, true, 0, 5.0f},
        {"unused 0x1B0", 0x1B0, false, 0x01000001u, 0},
    };
    uint8_t bytes[OPTIONS_RECORD_SIZE];
    Options_Encode(gDefaultOptions, bytes);

    // Marks the bytes accounted for by the table and the two special cases after it. The last loop
    // wants 0 in the rest, such as 0x0C to 0x0F between bits and music volume, so a new non-zero
    // default fails here until it is listed.
    std::vector<bool> covered(OPTIONS_RECORD_SIZE, false);
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        if (field.isFloat) {
            EXPECT_EQ(F32At(bytes, field.offset), field.real);
        } else {
            EXPECT_EQ(U32At(bytes, field.offset), field.integer);
        }
        for (size_t i = 0; i < 4; ++i)
            covered[field.offset + i] = true;
    }
    EXPECT_EQ(bytes[0x1EA], 1) << "greeting constant";
    covered[0x1EA] = true;
    for (size_t i = 0x34; i < 0x38; ++i)
        covered[i] = true; // the installation stamp: any fixed value
    for (size_t i = 0; i < OPTIONS_RECORD_SIZE; ++i) {
        if (!covered[i]) {
            EXPECT_EQ(bytes[i], 0) << "offset 0x" << std::hex << i;
        }
    }
}

TEST_F(OptionsTest, EncodeAndDecodeKeepEveryByte) {
    COptions original;
    uint8_t* raw = reinterpret_cast<uint8_t*>(&original);
    for (size_t i = 0; i < sizeof(original); ++i)
        raw[i] = static_cast<uint8_t>(i * 7 + 3);
    // The name gets its NUL before encoding, so the comparison still holds if reading terminates
    // the name.
    original.controllerName[OPTIONS_CONTROLLER_NAME_LENGTH - 1] = '\0';
    original.windowRect[2] = -5;
    original.usage[USAGE_GAMEUID_REPLACEMENTS] = 0xA1B2C3D4u;
    original.volumeSummary = 0x0635;

    uint8_t bytes[OPTIONS_RECORD_SIZE];
    Options_Encode(original, bytes);
    // windowRect starts at 0x54, so element 2 lies at 0x54 + 2 * 4 = 0x5C; -5 is stored in two's
    // complement.
    EXPECT_EQ(U32At(bytes, 0x5C), 0xFFFFFFFBu) << "right edge of the window rectangle";
    EXPECT_EQ(U32At(bytes, 0x1E0), 0xA1B2C3D4u) << "last usage counter";
    // A 16-bit field, low byte first: 0x0635 becomes 0x35, 0x06.
    EXPECT_EQ(bytes[0x1E6], 0x35);
    EXPECT_EQ(bytes[0x1E7], 0x06);

    COptions decoded;
    Options_Decode(bytes, &decoded);
    EXPECT_EQ(std::memcmp(&decoded, &original, sizeof(COptions)), 0);
}

TEST_F(OptionsTest, LoadNeedsAWholeRecordAndTerminatesTheControllerName) {
    uint8_t bytes[OPTIONS_RECORD_SIZE + 8];
    COptions stored = gDefaultOptions;
    stored.screenWidth = 1024;
    std::memset(stored.controllerName, 'A', sizeof(stored.controllerName)); // no terminator
    Options_Encode(stored, bytes);

    EXPECT_EQ(Options_Load(bytes, OPTIONS_RECORD_SIZE - 1), nullptr);
    EXPECT_EQ(gOptions.screenWidth, 800u) << "a short record changes nothing";

    // The buffer is 8 bytes longer than a record, so the returned pointer must mark the end of the
    // record, not the end of the buffer.
    EXPECT_EQ(Options_Load(bytes, sizeof(bytes)), bytes + OPTIONS_RECORD_SIZE);
    EXPECT_EQ(gOptions.screenWidth, 1024u);
    EXPECT_EQ(std::strlen(gOptions.controllerName), size_t(OPTIONS_CONTROLLER_NAME_LENGTH - 1));
}

TEST_F(OptionsTest, ResetRestoresDefaultsWithANewStamp) {
    gOptions.screenWidth = 1280;
    gOptions.resetCount = 9;
    Options_Reset();
    const uint32_t firstStamp = gOptions.installStamp;
    COptions withDefaultStamp = gOptions;
    // The stamp differs after a reset, so it is evened out first; the whole record can then be
    // compared at once.
    withDefaultStamp.installStamp = gDefaultOptions.installStamp;
    EXPECT_EQ(std::memcmp(&withDefaultStamp, &gDefaultOptions, sizeof(COptions)), 0);
    Options_Reset();
    EXPECT_NE(gOptions.installStamp, firstStamp) << "every reset draws a stamp";
}

TEST_F(OptionsTest, CancelRestoresAndCommitKeeps) {
    Options_Push();
    gOptions.musicVolume = 0.9f;
    Options_Pop(0);
    EXPECT_EQ(gOptions.musicVolume, 0.3f);
    EXPECT_EQ(gOptionsStackDepth, 0);

    Options_Push();
    gOptions.musicVolume = 0.9f;
    Options_Pop(1);
    EXPECT_EQ(gOptions.musicVolume, 0.9f);
    EXPECT_EQ(gOptionsStackDepth, 0);

    Options_Pop(0); // empty stack: nothing happens
    EXPECT_EQ(gOptions.musicVolume, 0.9f);
    EXPECT_EQ(gOptionsStackDepth, 0);
}

// The outer copy was saved while fullScreen was still 1, and simply restoring it would undo the
// inner commit. The committed 0 must therefore outlast the cancel of the level around it.
TEST_F(OptionsTest, InnerCommitSurvivesOuterCancel) {
    Options_Push();
    Options_Push();
    gOptions.fullScreen = 0;
    Options_Pop(1);
    EXPECT_EQ(gOptionsStackDepth, 1);
    Options_Pop(0);
    EXPECT_EQ(gOptions.fullScreen, 0u);
}

// Pushes 0 to 4 save the widths 100 to 104 and the push at 105 is refused. The refusal is
// remembered: the next pop is spent on it and leaves 999 alone, and the five after that restore
// 104 down to 100. Callers can thus pop once per push without looking at the result.
TEST_F(OptionsTest, SixthPushIsRefusedAndPopsStayPaired) {
    for (uint32_t level = 0; level < 6; ++level) {
        gOptions.screenWidth = 100 + level;
        EXPECT_EQ(Options_Push(), level < 5 ? 1 : 0) << "push " << level;
    }
    EXPECT_EQ(gOptionsStackDepth, OPTIONS_STACK_CAPACITY);
    gOptions.screenWidth = 999;
    Options_Pop(0); // pairs with the refused push: no copy to restore
    EXPECT_EQ(gOptions.screenWidth, 999u);
    for (int level = 4; level >= 0; --level) {
        Options_Pop(0);
        EXPECT_EQ(gOptions.screenWidth, uint32_t(100 + level));
    }
    EXPECT_EQ(gOptionsStackDepth, 0);
}

} // namespace
