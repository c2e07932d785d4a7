// The player roster: local ids, display names, the settings file's player block and
// what a damaged block may not do.
#include "recordstest.h"

#include "core/bytebuffer.h"
#include "core/settingsfile.h"
#include "records/bytes.h"

#include <cstring>

using namespace recordstest;
using records_bytes::StoreU32;

namespace {

// Checks the roster of local players, the cache of names from other installations and the binary
// block that stores both. The roster, the deleted list, the name cache and the game id are globals
// that the fixture resets before a test, so ids start at 1000 and the expected numbers follow from
// the order of the AddPlayer calls. The save tests build a block or a whole settings file, reset
// the globals and load it again, so what they then find must come from the saved bytes. The damage
// test patches a saved block at fixed offsets before loading it.
std::vector<uint8_t> SavedBlock() {
    CByteBuffer buffer;
    EXPECT_EQ(Players_Save(&buffer), 1);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

std::string NameOf(uint32_t g, uint32_t p, int online = 0) {
    char out[PLAYER_NAME_LENGTH];
    std::memset(out, 'x', sizeof(out));
    const int found = GetPlayerName(g, p, out, online);
    return found ? std::string(out) : "<none:" + std::string(out) + ">";
}

} // namespace

TEST_F(RecordsTest, LocalIdsAreNeverReused) {
    CPlayerProfile* first = AddPlayer("Red");
    CPlayerProfile* second = AddPlayer("Green");
    EXPECT_EQ(first->id, 1000u);
    EXPECT_EQ(second->id, 1001u);
    EXPECT_EQ(gCurrentPlayer, second);
    // The index counts positions in gPlayers, not ids: Green is second, so 1. Deleting Red moves
    // her to 0 although gCurrentPlayer does not change.
    EXPECT_EQ(gOptions.currentPlayer, 1);
    DeletePlayer(first);
    EXPECT_EQ(gCurrentPlayer, second);
    EXPECT_EQ(gOptions.currentPlayer, 0) << "the index follows the current player";
    EXPECT_EQ(AddPlayer("Blue")->id, 1002u);
    DeletePlayer(gCurrentPlayer);
    EXPECT_EQ(gCurrentPlayer, nullptr) << "deleting the current player leaves none";
    EXPECT_EQ(gPlayers.count, 1u);
    // Deleted profiles move to a list of their own, in order of deletion, so index 1 is Blue.
    // Their names stay available there for old records.
    ASSERT_EQ(gDeletedPlayers.count, 2u);
    EXPECT_EQ(gDeletedPlayers[1].flags & PLAYER_DELETED, PLAYER_DELETED);
    CPlayerProfile stranger("Stranger");
    const uint32_t before = gPlayers.count;
    DeletePlayer(&stranger);
    EXPECT_EQ(gPlayers.count, before) << "a profile not in the roster changes nothing";
}

TEST_F(RecordsTest, DisplayNames) {
    // A local player can be addressed with g = 0 or with the installation's own game id. Setting
    // it to 500 lets the table try both forms.
    gGameUID = 500;
    CPlayerProfile* blue = AddPlayer("Blue");
    CPlayerProfile* green = AddPlayer("Green");
    std::strcpy(green->onlineName, "GreenOnline");
    DeletePlayer(blue);
    SetPlayerName(77, 3, "Faraway");
    SetPlayerName(77, 4, "");
    // Blue has id 1000 and is deleted, Green has 1001. Braces mark a deleted player's name. The
    // row for game 78 uses p = 1000 on purpose: a foreign id must not fall through to the local
    // player with the same number.
    struct SCase {
        const char* what;
        uint32_t g, p;
        int online;
        std::string name;
    } const kCases[] = {
        {"deleted player, g = 0", 0, 1000, 0, "{Blue}"},
        {"deleted player, own game id", 500, 1000, 1, "{Blue}"},
        {"local name", 0, 1001, 0, "Green"},
        {"online name", 500, 1001, 1, "GreenOnline"},
        {"cached name of another installation", 77, 3, 0, "Faraway"},
        {"cached but empty", 77, 4, 0, "<none:>"},
        {"another installation, nothing cached", 78, 1000, 0, "<none:>"},
        {"unknown local id", 0, 1500, 0, "<none:>"},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(NameOf(c.g, c.p, c.online), c.name) << c.what;

    // With no online name the local one is shown.
    green->onlineName[0] = 0;
    EXPECT_EQ(NameOf(0, 1001, 1), "Green");
    SetPlayerName(77, 3, "Renamed");
    EXPECT_EQ(NameOf(77, 3), "Renamed");
    // Still two entries: renaming (77, 3) overwrote its entry, and (77, 4) counts although its
    // name is empty.
    EXPECT_EQ(gPlayerNames.count, 2u);
}

TEST_F(RecordsTest, LongDeletedNameStaysInsideTheBuffer) {
    // 63 characters are the longest name that fits with its terminator. The two braces leave room
    // for 61 of them, so the result is '{', 61 times 'n' and '}'.
    const std::string longest(63, 'n');
    DeletePlayer(AddPlayer(longest.c_str()));
    // The 8 extra bytes are a guard zone: the '#' fill right after the first 64 bytes shows
    // whether the call wrote too far.
    char out[PLAYER_NAME_LENGTH + 8];
    std::memset(out, '#', sizeof(out));
    ASSERT_EQ(GetPlayerName(0, 1000, out, 0), 1);
    EXPECT_EQ(std::strlen(out), 63u);
    EXPECT_EQ(out[0], '{');
    EXPECT_EQ(out[62], '}');
    EXPECT_EQ(out[PLAYER_NAME_LENGTH], '#') << "nothing written past 64 bytes";
    // Names are cut to 63 characters when stored.
    SetPlayerName(1, 2, std::string(100, 'q').c_str());
    EXPECT_EQ(NameOf(1, 2).size(), 63u);
}

TEST_F(RecordsTest, PlayerBlockRoundTripAndSize) {
    gGameUID = 0xABCD;
    AddPlayer("One");
    AddPlayer("Two")->flags |= PLAYER_REGISTERED;
    DeletePlayer(AddPlayer("Gone"));
    SetPlayerName(5, 1, "A");
    SetPlayerName(5, 2, "B");
    SetPlayerName(6, 1, "C");
    const std::vector<uint8_t> block = SavedBlock();
    EXPECT_EQ(block.size(), 716u); // 20 + 2 x 160 + 160 + 3 x 72

    Players_Reset();
    EXPECT_EQ(gGameUID, 0u);
    const uint8_t* end = Players_Load(block.data(), static_cast<uint32_t>(block.size()));
    // A successful load returns the address just past the bytes it used, here the end of the
    // block.
    ASSERT_EQ(end, block.data() + block.size());
    EXPECT_EQ(gGameUID, 0xABCDu);
    ASSERT_EQ(gPlayers.count, 2u);
    EXPECT_STREQ(gPlayers[1]->name, "Two");
    EXPECT_EQ(gPlayers[1]->flags, PLAYER_REGISTERED);
    ASSERT_EQ(gDeletedPlayers.count, 1u);
    EXPECT_STREQ(gDeletedPlayers[0].name, "Gone");
    EXPECT_EQ(gPlayerNames.count, 3u);
    // Ids 1000 to 1002 were handed out, the last to the deleted player. The counter is saved with
    // the block, so the next id is 1003 and not one derived from the two remaining players.
    EXPECT_EQ(Players_GetNextId(), 1003u);
    Players_ClearRegistration();
    EXPECT_EQ(gPlayers[1]->flags, 0u);

    gOptions.currentPlayer = 1;
    Players_SelectDefault();
    EXPECT_EQ(gCurrentPlayer, gPlayers[1]);
    // With two players loaded, index 5 is out of range and the first player is chosen instead.
    gOptions.currentPlayer = 5;
    Players_SelectDefault();
    EXPECT_EQ(gCurrentPlayer, gPlayers[0]);
}

TEST_F(RecordsTest, DamagedPlayerBlocks) {
    AddPlayer("One");
    std::vector<uint8_t> block = SavedBlock(); // 20 + 160 bytes

    // Counts that wrap in 32 bits must not pass the size test: 160 x 0x06666667 is 96 in
    // 32 bits, a block that would fit.
    std::vector<uint8_t> wrapping = block;
    StoreU32(&wrapping[8], 0x06666667u);
    EXPECT_EQ(Players_Load(wrapping.data(), static_cast<uint32_t>(wrapping.size())), nullptr);
    // "One" was in the roster before the call, so a refused block leaves the roster empty rather
    // than keeping the earlier players.
    EXPECT_EQ(gPlayers.count, 0u);
    // One byte short of the 20-byte head.
    EXPECT_EQ(Players_Load(block.data(), 19), nullptr);
    std::vector<uint8_t> oneMore = block;
    // The entry would need 72 more bytes: 252 in all, against the 180 that are there.
    StoreU32(&oneMore[16], 1); // a name entry the block does not hold
    EXPECT_EQ(Players_Load(oneMore.data(), static_cast<uint32_t>(oneMore.size())), nullptr);
    EXPECT_EQ(gPlayers.count, 0u);

    // Texts without a terminator are cut; a counter below a loaded id is raised.
    std::memset(&block[20], 'z', 128);
    StoreU32(&block[4], 1000);        // next id
    // A profile starts with two 64-byte texts, the name and the online name, so the id lies 128
    // bytes into it. The fill above overwrites both texts completely, terminators included.
    StoreU32(&block[20 + 128], 1500); // the profile's id
    ASSERT_NE(Players_Load(block.data(), static_cast<uint32_t>(block.size())), nullptr);
    ASSERT_EQ(gPlayers.count, 1u);
    EXPECT_EQ(std::strlen(gPlayers[0]->name), 63u);
    EXPECT_EQ(std::strlen(gPlayers[0]->onlineName), 63u);
    // The stored counter says 1000, but the loaded profile has id 1500, so the counter must move
    // to 1501.
    EXPECT_EQ(AddPlayer("New")->id, 1501u) << "a new player never takes a loaded id";
}

TEST_F(RecordsTest, SettingsFileCarriesTheRosterAndTheBookkeeping) {
    const SSettingsBlockHandlers players = {Players_Load, Players_Save, Players_Reset};
    const SSettingsBlockHandlers syncBook = {SyncBook_Load, SyncBook_Save, SyncBook_Reset};
    Settings_SetBlockHandlers(SETTINGS_BLOCK_PLAYERS, &players);
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SYNCBOOK, &syncBook);
    gGameUID = 31;
    AddPlayer("Saved");
    // The fixture does not reset the sync book, so the test clears it before setting its own
    // value.
    SyncBook_Reset();
    SyncBook_SetSentTime(0x10, 123);
    CByteBuffer file;
    ASSERT_EQ(Settings_Build(&file), 1);

    // Both are emptied so that the values checked below can only come from the file.
    Players_Reset();
    SyncBook_Reset();
    ASSERT_EQ(Settings_LoadFromMemory(file.GetData(), static_cast<uint32_t>(file.GetLength())), 1);
    Players_SelectDefault();
    EXPECT_EQ(gGameUID, 31u);
    ASSERT_NE(gCurrentPlayer, nullptr);
    EXPECT_STREQ(gCurrentPlayer->name, "Saved");
    EXPECT_EQ(SyncBook_GetSentTime(0x10), 123u);
    // The registration is global and TearDown does not undo it, so the test removes its handlers
    // itself.
    Settings_SetBlockHandlers(SETTINGS_BLOCK_PLAYERS, nullptr);
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SYNCBOOK, nullptr);
}
