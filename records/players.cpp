/*
 * Keeps the live players, the deleted ones and the names of players from other games in three
 * global lists, and stores them as one block of little-endian words. Live profiles are separate
 * heap objects owned by gPlayers, so their addresses hold until they are deleted or the lists are
 * cleared. The current player is a pointer here but an index in gOptions, and code that changes
 * gPlayers must keep the two in step. Loading leaves no current player, so Players_SelectDefault
 * has to follow to turn the stored index back into a pointer.
 */
#include "records/players.h"

#include "core/bytebuffer.h"
#include "core/gameuid.h"
#include "core/options.h"
#include "core/settingsfile.h"
#include "records/bytes.h"

#include <cstdio>
#include <cstring>

using records_bytes::ReadU32;
using records_bytes::StoreU32;

CPtrArray<CPlayerProfile> gPlayers;
CArray<CPlayerProfile> gDeletedPlayers{2};
CArray<CPlayerName> gPlayerNames{2};
CPlayerProfile* gCurrentPlayer = nullptr;

namespace {

uint32_t sNextPlayerId = PLAYER_FIRST_ID;

void CopyName(char* field, const char* text) {
    // The whole field is cleared because all its bytes go into the saved block. The text must
    // therefore not be the field itself.
    std::memset(field, 0, PLAYER_NAME_LENGTH);
    if (text)
        std::snprintf(field, PLAYER_NAME_LENGTH, "%s", text);
}

void EncodeProfile(uint8_t* out, const CPlayerProfile& profile) {
    std::memcpy(out, profile.name, PLAYER_NAME_LENGTH);
    std::memcpy(out + 64, profile.onlineName, PLAYER_NAME_LENGTH);
    // The names take offsets 0 and 64, and the eight words 128 to 159. DecodeProfile lists the
    // words in the same order; a change to one needs the same change in the other.
    const uint32_t words[8] = {
        profile.id,    profile.flags,  profile.worldRecords,  profile.top10,
        profile.top50, profile.top100, profile.tutorialsDone, profile.allRootLevels};
    for (int i = 0; i < 8; ++i)
        StoreU32(out + 128 + 4 * i, words[i]);
}

CPlayerProfile DecodeProfile(const uint8_t* in) {
    CPlayerProfile profile;
    std::memcpy(profile.name, in, PLAYER_NAME_LENGTH);
    std::memcpy(profile.onlineName, in + 64, PLAYER_NAME_LENGTH);
    // A file's texts need not be terminated.
    profile.name[PLAYER_NAME_LENGTH - 1] = 0;
    profile.onlineName[PLAYER_NAME_LENGTH - 1] = 0;
    uint32_t* words[8] = {
        &profile.id,    &profile.flags,  &profile.worldRecords,  &profile.top10,
        &profile.top50, &profile.top100, &profile.tutorialsDone, &profile.allRootLevels};
    for (int i = 0; i < 8; ++i)
        *words[i] = ReadU32(in + 128 + 4 * i);
    return profile;
}

void ClearLists() {
    // Pointers to profiles held elsewhere are invalid after this. The index in gOptions is left
    // alone, so it can still select the player once a block is loaded.
    for (CPlayerProfile* profile : gPlayers)
        delete profile;
    gPlayers.Clear();
    gDeletedPlayers.Clear();
    gPlayerNames.Clear();
    gCurrentPlayer = nullptr;
}

int IndexOf(const CPlayerProfile* profile) {
    for (uint32_t i = 0; i < gPlayers.count; ++i)
        if (gPlayers[i] == profile)
            return static_cast<int>(i);
    return -1;
}

// Ids are never reused: the next id stays above every id a profile holds, so no new
// player takes over the records of another, even from a damaged counter.
void RaiseNextIdAbove(uint32_t id) {
    // With the next id at 5, a profile holding 9 raises it to 10 and one holding 3 changes
    // nothing. The highest id is left out because adding 1 would wrap to 0.
    if (id >= sNextPlayerId && id != 0xFFFFFFFFu)
        sNextPlayerId = id + 1;
}

} // namespace

CPlayerProfile::CPlayerProfile(const char* playerName) {
    // Zeroes the flags and all counters in one go, which is valid only while the class has nothing
    // but plain members.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    CopyName(name, playerName);
    id = sNextPlayerId++;
}

uint32_t Players_GetNextId() {
    return sNextPlayerId;
}

CPlayerProfile* AddPlayer(const char* playerName) {
    CPlayerProfile* profile = new CPlayerProfile(playerName);
    gPlayers.PtrArray_Push(&profile);
    // Selected before saving, so that the saved settings already point at the new player. The list
    // keeps ownership of the returned profile.
    SetCurrentPlayer(profile);
    Settings_Save();
    return profile;
}

void DeletePlayer(CPlayerProfile* profile) {
    // NULL, or a profile that is no longer listed, is ignored.
    const int i = IndexOf(profile);
    if (i < 0)
        return;
    if (gCurrentPlayer == profile)
        gCurrentPlayer = nullptr;
    // The flag is set before the copy so that the kept record carries it, and the original is
    // freed only after the copy. The record stays because GetPlayerName still needs a name for the
    // old id.
    profile->flags |= PLAYER_DELETED;
    gDeletedPlayers.Add(*profile);
    delete profile;
    gPlayers.RemoveAt(i);
    // The settings keep the current player by index: keep it pointing at the same one.
    if (gCurrentPlayer)
        SetCurrentPlayer(gCurrentPlayer);
}

void SetCurrentPlayer(CPlayerProfile* profile) {
    gCurrentPlayer = profile;
    const int i = IndexOf(profile);
    // No player, or an unlisted one, is stored as index 0.
    gOptions.currentPlayer = i < 0 ? 0 : i;
}

void Players_SelectDefault() {
    if (gPlayers.count == 0) {
        gCurrentPlayer = nullptr;
        return;
    }
    const int32_t i = gOptions.currentPlayer;
    // An index outside the list falls back to the first player; gOptions itself is not corrected.
    gCurrentPlayer = (i >= 0 && static_cast<uint32_t>(i) < gPlayers.count)
                         ? gPlayers[static_cast<uint32_t>(i)]
                         : gPlayers[0];
}

void Players_Reset() {
    ClearLists();
    gGameUID = 0;
    // Ids may start over only because no profile is left that holds one.
    sNextPlayerId = PLAYER_FIRST_ID;
}

void Players_ClearRegistration() {
    for (CPlayerProfile* profile : gPlayers) {
        profile->flags &= ~PLAYER_REGISTERED;
        std::memset(profile->onlineName, 0, PLAYER_NAME_LENGTH);
    }
    // Deleted profiles are saved too, so their registration has to go as well.
    for (CPlayerProfile& profile : gDeletedPlayers) {
        profile.flags &= ~PLAYER_REGISTERED;
        std::memset(profile.onlineName, 0, PLAYER_NAME_LENGTH);
    }
}

int GetPlayerName(uint32_t g, uint32_t p, char* out, int online) {
    // The buffer must hold PLAYER_NAME_LENGTH bytes. It is emptied first, so a result of 0 comes
    // with an empty text.
    out[0] = 0;
    // A game id of 0 or our own means a local player; any other is looked up only among the
    // foreign names, even if a local player has the same id.
    if (g != 0 && g != gGameUID) {
        for (const CPlayerName& entry : gPlayerNames) {
            if (entry.g == g && entry.p == p) {
                std::snprintf(out, PLAYER_NAME_LENGTH, "%s", entry.name);
                // A foreign player stored with an empty name counts as unknown.
                return out[0] != 0;
            }
        }
        return 0;
    }
    for (const CPlayerProfile* profile : gPlayers) {
        if (profile->id != p)
            continue;
        // Without an online name the local one is shown.
        const char* shown = online && profile->onlineName[0] ? profile->onlineName : profile->name;
        std::snprintf(out, PLAYER_NAME_LENGTH, "%s", shown);
        return 1;
    }
    for (const CPlayerProfile& profile : gDeletedPlayers) {
        if (profile.id != p)
            continue;
        // The braces always show: a long name is cut inside them.
        std::snprintf(out, PLAYER_NAME_LENGTH, "{%.*s}", PLAYER_NAME_LENGTH - 3, profile.name);
        return 1;
    }
    return 0;
}

void SetPlayerName(uint32_t g, uint32_t p, const char* playerName) {
    // Replacing in place keeps a pair of g and p from being added twice.
    for (CPlayerName& entry : gPlayerNames) {
        if (entry.g == g && entry.p == p) {
            CopyName(entry.name, playerName);
            return;
        }
    }
    CPlayerName entry = {g, p, {}};
    CopyName(entry.name, playerName);
    gPlayerNames.Add(entry);
}

int Players_Save(CByteBuffer* buffer) {
    // Players_Load reads the head and then the lists in this same order: live, deleted, names. A
    // failure part way leaves the bytes already appended in the buffer.
    uint8_t head[PLAYER_BLOCK_HEAD_SIZE];
    StoreU32(head, gGameUID);
    StoreU32(head + 4, sNextPlayerId);
    StoreU32(head + 8, gPlayers.count);
    StoreU32(head + 12, gDeletedPlayers.count);
    StoreU32(head + 16, gPlayerNames.count);
    if (!buffer->Append(head, sizeof(head)))
        return 0;
    uint8_t record[PLAYER_PROFILE_SIZE];
    for (const CPlayerProfile* profile : gPlayers) {
        EncodeProfile(record, *profile);
        if (!buffer->Append(record, PLAYER_PROFILE_SIZE))
            return 0;
    }
    for (const CPlayerProfile& profile : gDeletedPlayers) {
        EncodeProfile(record, profile);
        if (!buffer->Append(record, PLAYER_PROFILE_SIZE))
            return 0;
    }
    for (const CPlayerName& entry : gPlayerNames) {
        uint8_t bytes[PLAYER_NAME_ENTRY_SIZE];
        StoreU32(bytes, entry.g);
        StoreU32(bytes + 4, entry.p);
        std::memcpy(bytes + 8, entry.name, PLAYER_NAME_LENGTH);
        if (!buffer->Append(bytes, PLAYER_NAME_ENTRY_SIZE))
            return 0;
    }
    return 1;
}

const uint8_t* Players_Load(const uint8_t* data, uint32_t size) {
    // The old lists go first, so a block that is refused leaves them empty.
    ClearLists();
    if (!data || size < PLAYER_BLOCK_HEAD_SIZE)
        return nullptr;
    gGameUID = ReadU32(data);
    sNextPlayerId = ReadU32(data + 4);
    const uint32_t nPlayers = ReadU32(data + 8);
    const uint32_t nDeleted = ReadU32(data + 12);
    const uint32_t nNames = ReadU32(data + 16);
    // In 64 bits: three counts near 2^32 must not wrap into a small length.
    const uint64_t length = PLAYER_BLOCK_HEAD_SIZE +
                            uint64_t(PLAYER_PROFILE_SIZE) * (uint64_t(nPlayers) + nDeleted) +
                            uint64_t(PLAYER_NAME_ENTRY_SIZE) * nNames;
    // Checked once for all three lists, so the loops below need no bounds tests. Counts of 2, 1
    // and 3 ask for the head, three profiles and three name entries; extra bytes after them are
    // allowed.
    if (length > size)
        return nullptr;
    const uint8_t* cursor = data + PLAYER_BLOCK_HEAD_SIZE;
    for (uint32_t i = 0; i < nPlayers; ++i, cursor += PLAYER_PROFILE_SIZE) {
        CPlayerProfile* profile = new CPlayerProfile(DecodeProfile(cursor));
        // Repairs a stored counter that is too low: from 1, the ids 4 and 7 raise it to 5 and then
        // 8.
        RaiseNextIdAbove(profile->id);
        gPlayers.PtrArray_Push(&profile);
    }
    for (uint32_t i = 0; i < nDeleted; ++i, cursor += PLAYER_PROFILE_SIZE) {
        const CPlayerProfile profile = DecodeProfile(cursor);
        RaiseNextIdAbove(profile.id);
        gDeletedPlayers.Add(profile);
    }
    for (uint32_t i = 0; i < nNames; ++i, cursor += PLAYER_NAME_ENTRY_SIZE) {
        CPlayerName entry;
        entry.g = ReadU32(cursor);
        entry.p = ReadU32(cursor + 4);
        std::memcpy(entry.name, cursor + 8, PLAYER_NAME_LENGTH);
        // The stored name may fill its field without a terminator.
        entry.name[PLAYER_NAME_LENGTH - 1] = 0;
        gPlayerNames.Add(entry);
    }
    // Points just past the block, where the caller can read on.
    return cursor;
}
