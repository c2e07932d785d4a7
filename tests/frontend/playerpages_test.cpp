// The player pages: what a typed name may hold, when Ok is enabled, the roster's buttons,
// and what removing a player leaves current.
#include "tests/frontend/menutest.h"

#include "platform/win32/keymap.h"
#include "records/players.h"

#include <string>

namespace {

class PlayerPagesTest : public menutest::MenuTest {
protected:
    void TearDown() override {
        gsMenu.Close();
        MenuTest::TearDown();
    }
    // The menu with players, the New Player page pushed from the roster.
    void OpenNewPlayerFromRoster() {
        gsMenu.Init();
        gMenuFrame.SelectItem(MENU_ITEM_PLAYERS);
        ASSERT_EQ(GetPage(), &gPlayersPage);
        gPlayersPage.OnButton(gPlayersPage.newButton);
        ASSERT_EQ(GetPage(), &gNewPlayerPage);
    }
    void Type(const char* text) {
        for (const char* p = text; *p; ++p)
            gNewPlayerPage.OnMessage(GM_CHAR, static_cast<unsigned char>(*p), 0);
    }
};

TEST(NewPlayerName, TheAllowedCharacters) {
    const std::string allowed = "azAZ09 \"!?#$%&()*+-_.,/";
    for (char c : allowed)
        EXPECT_EQ(NewPlayerPage_IsCharAllowed(static_cast<unsigned char>(c)), 1) << c;
    const std::string refused = "@'~;:<>=[]\\^`{}|\t";
    for (char c : refused)
        EXPECT_EQ(NewPlayerPage_IsCharAllowed(static_cast<unsigned char>(c)), 0) << c;
    EXPECT_EQ(NewPlayerPage_IsCharAllowed(0xE9), 0) << "e acute";
    EXPECT_EQ(NewPlayerPage_IsCharAllowed(0), 0);
}

TEST_F(PlayerPagesTest, TypingKeepsToTheSetAndSixteenCharacters) {
    AddPlayer("Ann");
    OpenNewPlayerFromRoster();
    Type("Jo@\xE9"
         "e 100% \"x\"");
    EXPECT_STREQ(gNewPlayerPage.name, "Joe 100% \"x\"");
    Type("abcdefgh");
    EXPECT_EQ(std::string(gNewPlayerPage.name).size(), 16u) << "the 17th character is refused";
    gNewPlayerPage.OnMessage(GM_CHAR, VK_BACK, 0);
    EXPECT_EQ(std::string(gNewPlayerPage.name).size(), 15u);
    EXPECT_STREQ(gNewPlayerPage.nameRows[0].GetValue(), gNewPlayerPage.name);
}

TEST_F(PlayerPagesTest, AnEqualNameKeepsOkDisabledAnotherCasePasses) {
    AddPlayer("Ann");
    OpenNewPlayerFromRoster();
    EXPECT_EQ(gNewPlayerPage.OkEnabled(), 0) << "an empty name";
    Type("Ann");
    EXPECT_EQ(gNewPlayerPage.OkEnabled(), 0);
    Gui_ClearSound();
    gNewPlayerPage.OnMessage(GM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(TakeSound(), GUISOUND_CANCEL);
    EXPECT_EQ(gPlayers.count, 1u);

    gNewPlayerPage.OnMessage(GM_CHAR, VK_BACK, 0);
    Type("N");
    EXPECT_EQ(gNewPlayerPage.OkEnabled(), 1) << "\"AnN\" differs in case";
    gNewPlayerPage.OnMessage(GM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(TakeSound(), GUISOUND_ENTER);
    ASSERT_EQ(gPlayers.count, 2u);
    EXPECT_STREQ(gCurrentPlayer->name, "AnN");
    EXPECT_EQ(GetPage(), &gPlayersPage) << "Ok from the roster returns to it";
}

TEST_F(PlayerPagesTest, TheFirstRunHasNoCancelAndNoBack) {
    menutest::FixedMetrics(&gDefaultFont, 0.0f); // as in the game: the list font is gFontSmall
    gsMenu.Init();
    ASSERT_EQ(GetPage(), &gNewPlayerPage);
    EXPECT_EQ(gNewPlayerPage.rowPitch, 16) << "one line of the list font per row";
    ASSERT_EQ(gNewPlayerPage.buttons.count, 1u);
    EXPECT_STREQ(gNewPlayerPage.buttons[0].caption, "    Ok    ");
    gNewPlayerPage.OnMessage(GM_KEYDOWN, VK_ESCAPE, 0);
    gNewPlayerPage.OnMessage(GM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(GetPage(), &gNewPlayerPage);
    Type("Zoe");
    gNewPlayerPage.OnButton(0);
    EXPECT_EQ(GetMainWidget(), &gMenuFrame);
    EXPECT_EQ(GetPage(), &gLevelBrowser);
    ASSERT_NE(gCurrentPlayer, nullptr);
    EXPECT_STREQ(gCurrentPlayer->name, "Zoe");
}

TEST_F(PlayerPagesTest, EightPlayersHideNewPlayerNoneHidesRemove) {
    for (int i = 0; i < 8; ++i)
        AddPlayer(std::string(1, static_cast<char>('A' + i)).c_str());
    gsMenu.Init();
    gMenuFrame.SelectItem(MENU_ITEM_PLAYERS);
    EXPECT_EQ(gPlayersPage.newButton, -1);
    ASSERT_EQ(gPlayersPage.buttons.count, 1u);
    EXPECT_STREQ(gPlayersPage.buttons[0].caption, "Remove Player");
    // The names stand 20 pixels apart from the list top.
    const int32_t top = static_cast<int32_t>(gPlayersPage.listTop);
    EXPECT_EQ(gPlayersPage.PlayerAt(top - 1), -1);
    EXPECT_EQ(gPlayersPage.PlayerAt(top), 0);
    EXPECT_EQ(gPlayersPage.PlayerAt(top + 20 * 7 + 19), 7);
    EXPECT_EQ(gPlayersPage.PlayerAt(top + 20 * 8), -1);
}

TEST_F(PlayerPagesTest, RemovingTheCurrentPlayerMakesTheFirstCurrentTheLastGoesToWelcome) {
    AddPlayer("Ann");
    AddPlayer("Bob"); // current
    gsMenu.Init();
    gMenuFrame.SelectItem(MENU_ITEM_PLAYERS);
    gPlayersPage.OnButton(gPlayersPage.removeButton);
    ASSERT_EQ(GetPage(), &gDeletePlayerPage);
    EXPECT_STREQ(gDeletePlayerPage.deleteRows[1].GetLabel(), "Bob");
    gDeletePlayerPage.OnButton(0);
    ASSERT_EQ(gPlayers.count, 1u);
    EXPECT_EQ(gCurrentPlayer, gPlayers[0]);
    EXPECT_STREQ(gCurrentPlayer->name, "Ann");

    gMenuFrame.SelectItem(MENU_ITEM_PLAYERS);
    gPlayersPage.OnButton(gPlayersPage.removeButton);
    gDeletePlayerPage.OnButton(0);
    EXPECT_EQ(gPlayers.count, 0u);
    EXPECT_EQ(GetMainWidget(), &gWelcomeScreen);
    EXPECT_EQ(GetPage(), &gNewPlayerPage);
    EXPECT_EQ(gDeletedPlayers.count, 2u) << "their records keep a name";
}

TEST_F(PlayerPagesTest, NoKeepsThePlayer) {
    AddPlayer("Ann");
    gsMenu.Init();
    gMenuFrame.SelectItem(MENU_ITEM_PLAYERS);
    gPlayersPage.OnButton(gPlayersPage.removeButton);
    Gui_ClearSound();
    gDeletePlayerPage.OnButton(1);
    EXPECT_EQ(TakeSound(), GUISOUND_CANCEL);
    EXPECT_EQ(gPlayers.count, 1u);
    EXPECT_EQ(GetPage(), &gPlayersPage);
}

} // namespace
