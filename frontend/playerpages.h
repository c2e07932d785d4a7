// The player pages: New Player (a name typed from an allowed set), the confirmation of a
// removal, and the roster with the current player's online statistics.
#pragma once

#include "gui/menulistpage.h"
#include "gui/menurow.h"

class CGuiPage;
class CPlayerProfile;

#define PLAYER_NAME_MAX_TYPED 16
#define PLAYERS_MAX 8

// 1 for a character a typed name may hold: letters A-Z and a-z, digits, the space, the
// double quote and "!?#$%&()*+-_.,/".
int NewPlayerPage_IsCharAllowed(int c);
// 1 when the name is not empty and differs (exactly, with case) from every player's.
int NewPlayerPage_IsNameValid(const char* name);

class CNewPlayerPage : public CMenuListPage {
public:
    CMenuRow nameRows[7];
    CGuiPage* mainAfterOk = nullptr;       // set as main widget after Ok; null none
    CGuiPage* secondMainAfterOk = nullptr; // when set, it becomes the main widget, no pop
    char name[PLAYER_NAME_MAX_TYPED + 1] = {};

    void Open() override;
    void Close() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void OnBack() override;
    int OnButton(int index) override;
    void DrawRow(int32_t x, int32_t y, int row, int highlighted) override;

    // A typed character (8 removes the last one); Ok follows the name's validity.
    void TypeChar(int c);
    int OkEnabled() const;

private:
    bool WelcomeIsMain() const;
    void UpdateOk();
};

class CDeletePlayerPage : public CMenuListPage {
public:
    CMenuRow deleteRows[4];
    CPlayerProfile* player = nullptr;

    void Open() override;
    int OnButton(int index) override;
};

class CPlayersPage : public CMenuListPage {
public:
    int hoveredPlayer = -1;
    float listTop = 0.0f;
    int32_t listHeight = 470;
    int newButton = -1, removeButton = -1; // page-button indices; -1 not shown

    void Open() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    int OnButton(int index) override;
    void OnBack() override {}

    // The roster row under a pointer y: -1 above, below or past the players.
    int PlayerAt(int32_t y) const;
};
