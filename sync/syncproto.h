// The sync protocol's chunk types and constants. Every exchange is one HTTP POST to the
// sync endpoint: a request message of chunks (core/chunkstream.h) answered by a response
// of one ignored u32 and chunks. A received type above NET_MAX_CHUNK_TYPE makes the
// whole response invalid; any other unknown type is skipped.
#pragma once

#include <cstdint>

enum ENetChunk : uint32_t {
    CHUNK_HELLO = 0,
    CHUNK_HELLO_ACK = 1,
    CHUNK_REGISTERPLAYER = 2,
    CHUNK_REGISTERPLAYER_ACK = 3,
    CHUNK_REGISTERPLAYER_REJ = 4,
    CHUNK_LOCAL_BT_LIST = 5,
    CHUNK_LOCAL_BT_LIST_ACK = 6,
    CHUNK_REQUEST_WORLD_BT_LIST = 7,
    CHUNK_WORLD_BT_LIST = 8,
    CHUNK_REQUEST_REPLAY_LIST = 9,
    CHUNK_REPLAY = 10,
    CHUNK_REQUEST_PLAYERNAMES_LIST = 11,
    CHUNK_PLAYERNAMES_LIST = 12,
    CHUNK_REQUEST_PLAYER_STATS = 13,
    CHUNK_PLAYER_STATS = 14,
    CHUNK_RESET_SYNC = 15,
    CHUNK_REGISTER_LEVELS = 16, // named only: never sent, ignored when received
    CHUNK_REQUEST_UPDATES_LIST = 17,
    CHUNK_UPDATES_LIST = 18,
    CHUNK_REQUEST_UPDATE = 19,
    CHUNK_UPDATE = 20,
    CHUNK_UPLOAD_UPDATES = 21, // named only
    CHUNK_REQUEST_DOWNLOAD = 22,
    CHUNK_DOWNLOAD = 23,
    CHUNK_REQUEST_DUPLICATE = 27,
    CHUNK_REQUEST_RESEND = 28,
    CHUNK_INFO = 29,
    CHUNK_END = 0xFFFFFFFFu,
};

#define NET_PROTOCOL_VERSION 256
#define NET_PROGRAM_VERSION 0x01000001u // 1.0.0.1, one byte per part
#define NET_MAX_CHUNK_TYPE 65536u
#define NET_INFO_WORDS 17
#define NET_MAX_SUBPHASES 5

// The sync endpoint: the setting, else the environment's TILTORA_SYNC_URL, else the
// built-in server. Tests aim it at a loopback peer.
const char* Net_GetSyncUrl();
// NULL goes back to the environment or the built-in URL.
void Net_SetSyncUrl(const char* url);
