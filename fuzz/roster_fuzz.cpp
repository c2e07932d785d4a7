// The settings file's player block with arbitrary contents, as Players_Load meets it.
#include "records/players.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20)
        return 0;
    const uint8_t* end = Players_Load(data, static_cast<uint32_t>(size));
    if (end && (end < data || end > data + size))
        __builtin_trap(); // the block must end inside the data
    for (const CPlayerProfile* profile : gPlayers) {
        if (std::memchr(profile->name, 0, PLAYER_NAME_LENGTH) == nullptr ||
            std::memchr(profile->onlineName, 0, PLAYER_NAME_LENGTH) == nullptr)
            __builtin_trap(); // texts are always terminated
        if (profile->id != 0xFFFFFFFFu && profile->id >= Players_GetNextId())
            __builtin_trap(); // a new player would take a loaded id
        char name[PLAYER_NAME_LENGTH];
        GetPlayerName(0, profile->id, name, 1);
    }
    for (const CPlayerProfile& profile : gDeletedPlayers) {
        char name[PLAYER_NAME_LENGTH];
        GetPlayerName(0, profile.id, name, 0);
    }
    for (const CPlayerName& entry : gPlayerNames) {
        char name[PLAYER_NAME_LENGTH];
        GetPlayerName(entry.g ? entry.g : 1, entry.p, name, 0);
    }
    Players_Reset();
    return 0;
}
