// The player roster: the installation's local players, the profiles of deleted players
// (their records keep a name, and the sync server learns of the deletion), and a cache
// of the names of other installations' players seen in the global charts. It also owns
// the counter that numbers local players. Stored as the player block of the settings
// file, right after the settings record (little-endian):
//   u32 gGameUID, u32 next local player id, u32 nPlayers, u32 nDeleted, u32 nNames,
//   160 x nPlayers profiles, 160 x nDeleted profiles, 72 x nNames cached names.
// Texts are stored in their full fixed size.
//
// Threads: changed on the main thread and by a network job's dispatcher, which holds
// gGuiMutex while it does so.
#pragma once

#include "core/array.h"

#include <cstddef>
#include <cstdint>

class CByteBuffer;

#define PLAYER_NAME_LENGTH 64
#define PLAYER_FIRST_ID 1000
#define PLAYER_BLOCK_HEAD_SIZE 20
#define PLAYER_PROFILE_SIZE 160
#define PLAYER_NAME_ENTRY_SIZE 72
#define PLAYER_REGISTERED 0x1u
#define PLAYER_DELETED 0x8000u

class CPlayerProfile {
public:
    char name[PLAYER_NAME_LENGTH];       // as entered
    char onlineName[PLAYER_NAME_LENGTH]; // registered with the sync server; "" until then
    uint32_t id;                         // p of the records; from 1000 up
    uint32_t flags;                      // PLAYER_REGISTERED, PLAYER_DELETED
    uint32_t worldRecords;
    uint32_t top10;
    uint32_t top50;
    uint32_t top100;
    uint32_t tutorialsDone; // bit i: tutorial i completed
    uint32_t allRootLevels; // 1 once every level of the root folder was finished

    CPlayerProfile() = default;
    // A new player: the next local id, the name cut to 63 characters.
    explicit CPlayerProfile(const char* playerName);
};
static_assert(sizeof(CPlayerProfile) == PLAYER_PROFILE_SIZE, "profile layout");
static_assert(offsetof(CPlayerProfile, id) == 128, "profile layout");
static_assert(offsetof(CPlayerProfile, allRootLevels) == 156, "profile layout");

struct CPlayerName {
    uint32_t g; // the other installation's game id
    uint32_t p; // its local player id
    char name[PLAYER_NAME_LENGTH];
};
static_assert(sizeof(CPlayerName) == PLAYER_NAME_ENTRY_SIZE, "cached name layout");

extern CPtrArray<CPlayerProfile> gPlayers;     // owned profiles, roster order
extern CArray<CPlayerProfile> gDeletedPlayers; // in order of deletion
extern CArray<CPlayerName> gPlayerNames;       // the name cache
extern CPlayerProfile* gCurrentPlayer;

// Appends a new player, makes it current and saves the settings file.
CPlayerProfile* AddPlayer(const char* playerName);
// Removes a profile of gPlayers, keeping a copy marked deleted. The caller saves.
void DeletePlayer(CPlayerProfile* profile);
void SetCurrentPlayer(CPlayerProfile* profile);
// After loading: the profile at the settings' player index, else the first, else none.
void Players_SelectDefault();
void Players_Reset();
void Players_ClearRegistration();
// The display name of player (g, p) into out (64 bytes); 1 when one was found. A deleted
// local player's name comes in braces.
int GetPlayerName(uint32_t g, uint32_t p, char* out, int online);
void SetPlayerName(uint32_t g, uint32_t p, const char* playerName);
// The next local player id (what the next new player gets).
uint32_t Players_GetNextId();

// The settings file's player block.
int Players_Save(CByteBuffer* buffer);
const uint8_t* Players_Load(const uint8_t* data, uint32_t size);
