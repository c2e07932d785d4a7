// The UI text table: its shape, the rows the menus quote, and the percent rule (only the
// rows used as printf formats carry a conversion; tooltips are drawn literally).
#include "frontend/texttable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TextTable, HoldsOneTerminatedEntryPerRowNumberedByPosition) {
    for (int row = 0; row < UI_TEXT_COUNT; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(gUiTexts[row].number, static_cast<uint32_t>(row));
        EXPECT_LT(strnlen(gUiTexts[row].text, UI_TEXT_SIZE), static_cast<size_t>(UI_TEXT_SIZE));
    }
    EXPECT_EQ(sizeof(gUiTexts) / sizeof(gUiTexts[0]), 197u);
    EXPECT_EQ(sizeof(SUiText), 4u + 184u);
}

TEST(TextTable, QuotedRowsReadAsTheMenusShowThem) {
    struct Row {
        int row;
        const char* text;
    } rows[] = {
        {0, ""},
        {3, "Back"},
        {59, "[ Back ]"},
        {62, "More levels to be unlocked\x85"},
        {75, "(%i day(s) since last update)"},
        {83, "    Ok    "},
        {100, "Are you sure to quit?"},
        {101, "  Yes  "},
        {103, "Play"},
        {114, "<back>"},
        {116, "\tDisplay mode..."},
        {139, "Switch between fullscreen and windowed mode.\nPress Alt+Enter for the same effect."},
        {146, "Set music volume.\nUse 0% to turn music off."},
        {147, "Set soundFX volume.\nUse 0% to turn sound off."},
        {151, "High"},
        {196, "Finished"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(UiText(r.row), r.text) << "row " << r.row;
    EXPECT_STREQ(UiText(-1), "");
    EXPECT_STREQ(UiText(UI_TEXT_COUNT), "");
}

TEST(TextTable, CongratulationsRowIsSevenLinesNamingTheGame) {
    const std::string text = UiText(184);
    EXPECT_NE(text.find("Tiltora"), std::string::npos);
    EXPECT_NE(text.find("Network"), std::string::npos);
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 7);
    const std::string last = "Thanks for playing!";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST(TextTable, OnlyTheFormatRowsHoldConversions) {
    for (int row = 0; row < UI_TEXT_COUNT; ++row) {
        const bool format = row >= 75 && row <= 77;
        const bool literalPercent = row == 146 || row == 147;
        const char* text = UiText(row);
        int percents = 0;
        for (const char* p = text; *p; ++p)
            percents += *p == '%';
        if (format) {
            EXPECT_EQ(percents, 1) << "row " << row;
            EXPECT_NE(std::strstr(text, "%i"), nullptr) << "row " << row;
        } else {
            EXPECT_EQ(percents, literalPercent ? 1 : 0) << "row " << row;
        }
    }
}

} // namespace
