// The chunk dispatcher: reads one answer of the sync server and acts on its chunks, in
// collecting mode (checks, fills the job's request lists, keeps the installation's
// identity in step) or in apply mode (changes the local charts, replays, names,
// statistics, update entries and bookkeeping). Every call runs under gGuiMutex.
//
// Every count is checked against the bytes its chunk still holds before anything is
// read, and any overrun makes the whole answer invalid (-1): a damaged answer never
// changes more than the chunks before the damage did in collecting mode, and an answer
// that ends before its end chunk is a failed phase.
#include "core/lzhuf.h"
#include "core/memtrack.h"
#include "core/options.h"
#include "core/strsafe.h"
#include "gui/wndmgr.h"
#include "platform/win32/machine.h"
#include "records/records.h"
#include "sync/download.h"
#include "sync/netjob.h"
#include "sync/syncproto.h"

#include <cstring>
#include <ctime>

// 1 MiB, the largest unpacked length a received replay may have.
#define NET_REPLAY_MAX_UNPACKED (1024u * 1024u)

namespace {

// Bytes one entry of each counted list takes on the wire.
const uint32_t kKeyBytes = 20;
// g, p, d, t and the present flag, four bytes each; the level id stands once before the entries.
const uint32_t kWorldEntryBytes = 20;
const uint32_t kPairBytes = 8;
const uint32_t kStatsBytes = 20;
const uint32_t kNameEntryMinBytes = 10; // g, p and an empty string

// The product is taken in 64 bits: 0x20000000 entries of 8 bytes would wrap to 0 in 32 bits and
// seem to fit in any chunk.
bool CountFits(const CChunkReader* reader, uint32_t count, uint32_t entryBytes) {
    return static_cast<uint64_t>(count) * entryBytes <= reader->GetBytesLeft();
}

// The words must be read in this order, l, g, p, d, t. Nothing is checked here, so the caller has
// to make sure of the 20 bytes or test the reader afterwards.
SReplayKey ReadKey(CChunkReader* reader) {
    SReplayKey key;
    key.l = reader->GetU32();
    key.g = reader->GetU32();
    key.p = reader->GetU32();
    key.d = reader->GetU32();
    key.t = reader->GetU32();
    return key;
}

// Keeps each pair once, however many chart entries the same player has.
void AddWantedName(CNetJob* job, uint32_t g, uint32_t p) {
    for (const SNetNameWant& want : job->wantedNames)
        if (want.g == g && want.p == p)
            return;
    job->wantedNames.Add(SNetNameWant{g, p});
}

// What the replay store may keep: only a blob the replay player would load for this key.
bool ReplayBlobAcceptable(const SReplayKey& key, const uint8_t* blob, uint32_t size) {
    // The size test comes first, because the next step skips the blob's head and subtracts its
    // size; for a blob shorter than the head that unsigned subtraction would wrap.
    if (size < REPLAY_BLOB_MIN_SIZE)
        return false;
    if (Lzhuf_GetLength(blob + REPLAY_BLOB_HEAD_SIZE, size - REPLAY_BLOB_HEAD_SIZE) >
        NET_REPLAY_MAX_UNPACKED)
        return false;
    CReplay check;
    const int loaded = Replay_LoadBlob(&check, key, blob, size);
    // The replay is loaded only as a test, so its stream is freed whether or not the load
    // succeeded.
    MemTrack_Free(check.stream);
    check.stream = nullptr;
    return loaded != 0;
}

// Runs in both modes. The first id an installation gets is adopted and the answer read on, while a
// different id replaces the old one and restarts the sync. When the same answer is read again in
// apply mode, gGameUID already equals the id and nothing happens.
int OnHelloAck(CChunkReader* reader) {
    const uint32_t id = reader->GetU32();
    if (reader->HasFailed() || id == 0)
        return NET_DISPATCH_INVALID;
    if (id == gGameUID)
        return NET_DISPATCH_OK;
    if (gGameUID == 0) {
        Net_SetGameUID(0, id);
        return NET_DISPATCH_OK;
    }
    ++gOptions.usage[USAGE_GAMEUID_REPLACEMENTS];
    Net_SetGameUID(gGameUID, id);
    return NET_DISPATCH_RESTART;
}

// The first string isn't used but must be read to bring the reader to the online name. The reader
// is tested before any profile is touched, so a short chunk changes nothing.
int OnRegisterAck(CChunkReader* reader) {
    const uint32_t playerId = reader->GetU32();
    char ignored[PLAYER_NAME_LENGTH];
    char onlineName[PLAYER_NAME_LENGTH];
    reader->GetString(ignored, PLAYER_NAME_LENGTH - 1);
    reader->GetString(onlineName, PLAYER_NAME_LENGTH - 1);
    if (reader->HasFailed())
        return NET_DISPATCH_INVALID;
    for (CPlayerProfile* profile : gPlayers)
        if (profile->id == playerId) {
            Str_CopyN(profile->onlineName, sizeof(profile->onlineName), onlineName);
            profile->flags |= PLAYER_REGISTERED;
        }
    // A deleted player is registered too, so that it is not sent again at every sync.
    for (CPlayerProfile& profile : gDeletedPlayers)
        if (profile.id == playerId) {
            Str_CopyN(profile.onlineName, sizeof(profile.onlineName), onlineName);
            profile.flags |= PLAYER_REGISTERED;
        }
    Settings_Save();
    return NET_DISPATCH_OK;
}

// Commits a checked working chart to the level's own table.
void CommitCharts(CRecordTable* real, const CRecordTable& checked) {
    // Both charts are refilled in the order of the checked copy, and the table is saved once,
    // after both are complete.
    real->global.Clear();
    for (const CRecord& record : checked.global)
        real->global.Add(record);
    real->local.Clear();
    for (const CRecord& record : checked.local)
        real->local.Add(record);
    real->Save();
}

// For each level the chunk holds an id, an entry count, a clear flag, the entries and a checksum.
// Collecting mode notes the levels whose checksum fails; apply mode commits those that pass. In
// apply mode, levels committed before a damaged one stay committed.
int OnWorldList(CNetJob* job, CChunkReader* reader, int mode) {
    const uint32_t levelCount = reader->GetU32();
    const uint32_t serverDate = reader->GetU32();
    // Every level takes at least its three words and the checksum.
    if (reader->HasFailed() || !CountFits(reader, levelCount, 16))
        return NET_DISPATCH_INVALID;
    for (uint32_t i = 0; i < levelCount; ++i) {
        const uint32_t levelId = reader->GetU32();
        const uint32_t recCount = reader->GetU32();
        const uint32_t clearClient = reader->GetU32();
        if (reader->HasFailed() || !CountFits(reader, recCount, kWorldEntryBytes))
            return NET_DISPATCH_INVALID;
        CLevelEntry* level = FindLevelByUID(levelId);
        // Both modes work on a copy: apply mode commits it only once the server's
        // checksum matched, so a damaged or mismatching list leaves the real chart alone.
        CRecordTable working;
        if (level)
            working.CopyFrom(level->records);
        // With the flag set the global chart is rebuilt from this answer alone; without it the
        // entries are added to those already held.
        if (clearClient && level)
            working.Clear(RECORDS_GLOBAL);
        char name[PLAYER_NAME_LENGTH];
        for (uint32_t r = 0; r < recCount; ++r) {
            CRecord record;
            record.l = levelId;
            record.g = reader->GetU32();
            record.p = reader->GetU32();
            record.d = reader->GetU32();
            record.t = reader->GetU32();
            const uint32_t present = reader->GetU32();
            if (reader->HasFailed())
                return NET_DISPATCH_INVALID;
            // Skipped only after all five words are read, so that the reader stays in step. The
            // entries of a level not found here are passed over in the same way.
            if (!present || !level)
                continue;
            working.AddRecord(RECORDS_GLOBAL, record);
            // A name that isn't known yet is put on the job's list of wanted names.
            if (!GetPlayerName(record.g, record.p, name, 1))
                AddWantedName(job, record.g, record.p);
        }
        const uint32_t crc = reader->GetU32();
        if (reader->HasFailed())
            return NET_DISPATCH_INVALID;
        if (level) {
            // Needs all the level's entries in the working copy, since the checksum stands for the
            // finished chart.
            const int passed = working.TrimAndCheck(gOptions.chartLength, crc);
            if (mode == NET_COLLECT && !passed) {
                bool listed = false;
                for (uint32_t uid : job->crcRequests)
                    listed = listed || uid == levelId;
                if (!listed)
                    job->crcRequests.Add(levelId);
            }
            // The stamp is set only along with a committed chart, so a level that fails the check
            // keeps its earlier stamp.
            if (mode == NET_APPLY && passed) {
                CommitCharts(&level->records, working);
                SyncBook_SetWorldStamp(levelId, serverDate, working.global.count);
            }
        }
        // Done whether or not the checksum matched. For a level not found here this only drops its
        // queued downloads.
        job->SetReplayList(levelId, &working);
    }
    return NET_DISPATCH_OK;
}

// Reduces the server's list to the packs worth fetching, and drops local entries the server no
// longer lists. With local dates 3 for pack 5 and 2 for pack 7, and 3 announced for both, only
// pack 7 stays wanted. An empty list removes every local entry.
int OnUpdatesList(CNetJob* job, CChunkReader* reader) {
    const uint32_t count = reader->GetU32();
    if (reader->HasFailed() || !CountFits(reader, count, kPairBytes))
        return NET_DISPATCH_INVALID;
    job->wantedUpdates.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        SNetUpdateWant want;
        want.id = reader->GetU32();
        want.date = reader->GetU32();
        job->wantedUpdates.Add(want);
    }
    bool removed = false;
    // Runs backwards, because RemoveAt shifts the entries behind the removed one.
    for (int e = static_cast<int>(gUpdateList.count) - 1; e >= 0; --e) {
        UpdateEntry& entry = gUpdateList[static_cast<uint32_t>(e)];
        int listed = -1;
        for (uint32_t w = 0; w < job->wantedUpdates.count; ++w)
            if (job->wantedUpdates[w].id == entry.id)
                listed = static_cast<int>(w);
        if (listed < 0) {
            // The entry owns its icon bytes and texture, so they are freed while it is still in
            // the list; the reference must not be used after RemoveAt.
            UpdateEntry_Free(&entry);
            gUpdateList.RemoveAt(e);
            removed = true;
        } else if (job->wantedUpdates[static_cast<uint32_t>(listed)].date <= entry.date) {
            job->wantedUpdates.RemoveAt(listed);
        }
    }
    if (removed)
        UpdateList_Save();
    return NET_DISPATCH_OK;
}

// Collecting mode only checks that the blob can be read. A replay for an unknown level or one that
// fails the test load is passed over, and the rest of the answer still counts.
int OnReplay(CChunkReader* reader, int mode) {
    const SReplayKey key = ReadKey(reader);
    const uint8_t* blob = nullptr;
    uint32_t length = 0, second = 0;
    if (!reader->GetBlob(&blob, &length, &second))
        return NET_DISPATCH_INVALID;
    if (mode != NET_APPLY || length == 0)
        return NET_DISPATCH_OK;
    CLevelEntry* level = FindLevelByUID(key.l);
    if (!level || !ReplayBlobAcceptable(key, blob, length))
        return NET_DISPATCH_OK;
    level->replays.AddReplay(key, blob, length, 1);
    RefreshRecords(level);
    return NET_DISPATCH_OK;
}

// The pack must already be in the update list, as its file name comes from there and not from this
// chunk. A piece whose stated length differs from the blob's own is dropped without failing the
// answer.
int OnDownload(CChunkReader* reader) {
    const uint32_t packId = reader->GetU32();
    const uint32_t offset = reader->GetU32();
    const uint32_t length = reader->GetU32();
    const uint8_t* blob = nullptr;
    uint32_t blobLength = 0, second = 0;
    if (reader->HasFailed() || !reader->GetBlob(&blob, &blobLength, &second))
        return NET_DISPATCH_INVALID;
    char target[NETJOB_PATH_SIZE];
    const char* packName = UpdateList_FolderById(packId);
    // Download_Write itself refuses a piece outside the announced pack size.
    if (length == blobLength && length > 0 && packName &&
        Net_PackPath(packName, target, sizeof(target)))
        Download_Write(target, offset, length, blob);
    return NET_DISPATCH_OK;
}

} // namespace

// On failure out holds an empty string, so it needs room for at least one character.
// LEVELS_BASE_FOLDER becomes part of the format string, where a percent sign would be taken as a
// directive.
int Net_PackPath(const char* packFileName, char* out, uint32_t outSize) {
    out[0] = 0;
    if (!packFileName || !UpdateList_IsSafePackName(packFileName))
        return 0;
    if (FAILED(Str_FormatN(out, outSize, "%s" LEVELS_BASE_FOLDER "%s", GetCommonDataFolder(),
                           packFileName))) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

// Rewinding first lets one stored answer be read twice, to collect and later to apply. The first
// word is skipped, then chunks are handled in order until the end chunk, damage or a restart. What
// earlier chunks did is not undone.
int CNetJob::DispatchChunks(CChunkReader* reader, int mode) {
    reader->Rewind();
    reader->GetU32();
    if (reader->HasFailed())
        return NET_DISPATCH_INVALID;
    for (;;) {
        // The end of the data without an end chunk: the answer was cut off.
        const uint8_t* chunkStart = reader->next ? reader->next : reader->cursor;
        // next is null until a first chunk has been opened, so the cursor serves then.
        if (!chunkStart || chunkStart >= reader->begin + reader->size)
            return NET_DISPATCH_INVALID;
        // Moves on to the next chunk however much of the last one was read, which is why cases may
        // break off without reading their data.
        const uint32_t type = static_cast<uint32_t>(reader->NextChunk());
        if (reader->HasFailed())
            return NET_DISPATCH_INVALID;
        if (type == CHUNK_END)
            return NET_DISPATCH_OK;
        // A type above the limit is taken as damage, while an unknown type within it is merely
        // skipped.
        if (type > NET_MAX_CHUNK_TYPE)
            return NET_DISPATCH_INVALID;
        int outcome = NET_DISPATCH_OK;
        switch (type) {
        case CHUNK_HELLO_ACK:
            outcome = OnHelloAck(reader);
            break;
        case CHUNK_REGISTERPLAYER_ACK:
            if (mode == NET_APPLY)
                outcome = OnRegisterAck(reader);
            break;
        case CHUNK_LOCAL_BT_LIST_ACK:
            // UpdateLastSync tests this before it stamps the sent levels.
            localListAcked = 1;
            break;
        case CHUNK_WORLD_BT_LIST:
            outcome = OnWorldList(this, reader, mode);
            break;
        case CHUNK_REQUEST_REPLAY_LIST: {
            const uint32_t count = reader->GetU32();
            if (reader->HasFailed() || !CountFits(reader, count, kKeyBytes))
                return NET_DISPATCH_INVALID;
            // CountFits has already shown that 20 bytes are there for each key, so ReadKey can't
            // run short.
            for (uint32_t i = 0; i < count; ++i)
                uploads.Add(ReadKey(reader));
            break;
        }
        case CHUNK_REQUEST_PLAYERNAMES_LIST: {
            if (mode != NET_COLLECT)
                break;
            const uint32_t count = reader->GetU32();
            if (reader->HasFailed() || !CountFits(reader, count, kPairBytes))
                return NET_DISPATCH_INVALID;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t g = reader->GetU32();
                const uint32_t p = reader->GetU32();
                // Pairs of other installations are read but not taken up.
                if (g == gGameUID)
                    AddWantedName(this, g, p);
            }
            break;
        }
        case CHUNK_PLAYERNAMES_LIST: {
            if (mode != NET_APPLY)
                break;
            const uint32_t count = reader->GetU32();
            if (reader->HasFailed() || !CountFits(reader, count, kNameEntryMinBytes))
                return NET_DISPATCH_INVALID;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t g = reader->GetU32();
                const uint32_t p = reader->GetU32();
                char name[PLAYER_NAME_LENGTH];
                // Names vary in length, so the count test only sets a lower bound: 3 entries need
                // at least 30 bytes but may need more. Hence the reader is tested again after each
                // name.
                reader->GetString(name, PLAYER_NAME_LENGTH - 1);
                if (reader->HasFailed())
                    return NET_DISPATCH_INVALID;
                SetPlayerName(g, p, name);
            }
            Settings_Save();
            break;
        }
        case CHUNK_PLAYER_STATS: {
            if (mode != NET_APPLY)
                break;
            const uint32_t count = reader->GetU32();
            if (reader->HasFailed() || !CountFits(reader, count, kStatsBytes))
                return NET_DISPATCH_INVALID;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t id = reader->GetU32();
                uint32_t stats[4];
                for (uint32_t& stat : stats)
                    stat = reader->GetU32();
                for (CPlayerProfile* profile : gPlayers)
                    if (profile->id == id) {
                        profile->worldRecords = stats[0];
                        profile->top10 = stats[1];
                        profile->top50 = stats[2];
                        profile->top100 = stats[3];
                    }
            }
            Settings_Save();
            break;
        }
        case CHUNK_RESET_SYNC:
            SyncBook_Clear();
            Settings_Save();
            break;
        case CHUNK_UPDATES_LIST:
            if (mode == NET_COLLECT)
                outcome = OnUpdatesList(this, reader);
            break;
        case CHUNK_UPDATE:
            if (mode == NET_APPLY) {
                const uint32_t left = reader->GetBytesLeft();
                // Parses straight from the chunk's bytes without moving the reader. An entry cut
                // short is ignored and does not make the answer invalid.
                if (UpdateList_Parse(1, reader->GetCursor(), left))
                    UpdateList_Save();
            }
            break;
        case CHUNK_REPLAY:
            outcome = OnReplay(reader, mode);
            break;
        case CHUNK_DOWNLOAD:
            if (mode == NET_APPLY)
                outcome = OnDownload(reader);
            break;
        case CHUNK_REQUEST_DUPLICATE: {
            const uint32_t g = reader->GetU32();
            const uint32_t newId = reader->GetU32();
            if (reader->HasFailed() || newId == 0)
                return NET_DISPATCH_INVALID;
            // Once the id is replaced g no longer matches, so reading the same request again does
            // not replace it twice.
            if (g == gGameUID && newId != gGameUID) {
                ++gOptions.usage[USAGE_GAMEUID_REPLACEMENTS];
                Net_SetGameUID(g, newId);
                return NET_DISPATCH_RESTART;
            }
            break;
        }
        case CHUNK_REQUEST_RESEND:
            // With registrations and bookkeeping both cleared, the restarted sync treats nothing
            // as already sent. Saving comes last so that it stores the cleared state.
            Players_ClearRegistration();
            SyncBook_Clear();
            Settings_Save();
            return NET_DISPATCH_RESTART;
        default:
            break; // client types, named-only types and unknown ones are skipped
        }
        if (outcome != NET_DISPATCH_OK)
            return outcome;
        // Catches a chunk that ended too early where the handler did not test the reader itself.
        if (reader->HasFailed())
            return NET_DISPATCH_INVALID;
    }
}

// gGameUID is set first, because Reg_StoreGameUid takes no argument and needs the new id in place.
// Registrations and bookkeeping belong to the old id and are dropped, while records are carried
// over from oldId to newId; oldId is 0 for a first id.
void Net_SetGameUID(uint32_t oldId, uint32_t newId) {
    gGameUID = newId;
    Players_ClearRegistration();
    Records_ChangeGameUID(oldId, newId);
    SyncBook_Clear();
    Reg_StoreGameUid();
    Settings_Save();
}

// Replaces the level's queued downloads, so repeated calls don't pile up duplicates. The limit
// counts chart places, not downloads: with a limit of 10 and 7 of the first 10 entries already
// having replays, 3 are queued. A null table only clears the level's downloads.
void CNetJob::SetReplayList(uint32_t levelUID, CRecordTable* table) {
    for (int i = static_cast<int>(downloads.count) - 1; i >= 0; --i)
        if (downloads[static_cast<uint32_t>(i)].l == levelUID)
            downloads.RemoveAt(i);
    if (!FindLevelByUID(levelUID) || !table)
        return;
    uint32_t n = table->global.count;
    if (n > gOptions.replayDownloadLimit)
        n = gOptions.replayDownloadLimit;
    for (uint32_t i = 0; i < n; ++i)
        if (!table->global[i].hasReplay)
            downloads.Add(table->global[i].GetKey());
}

// Empties the stored answers along with the lists made from them, so that nothing from an earlier
// sync is applied in the next.
void CNetJob::ResetSyncState() {
    netRead1.Clear();
    netRead1B.Clear();
    for (CChunkReader& reader : netRead2)
        reader.Clear();
    sentLevels.Clear();
    crcRequests.Clear();
    wantedUpdates.Clear();
    wantedNames.Clear();
    uploads.Clear();
    downloads.Clear();
    localListAcked = 0;
    Download_ClearAll();
}

// Applies the stored answers in the order of the array, holding the GUI lock until it returns.
void UpdateLastSync(CNetJob* job) {
    CGuiLock lock;
    CChunkReader* stored[7] = {&job->netRead1,    &job->netRead1B,   &job->netRead2[0],
                               &job->netRead2[1], &job->netRead2[2], &job->netRead2[3],
                               &job->netRead2[4]};
    // Size 0 marks an answer that was never stored.
    for (CChunkReader* reader : stored)
        if (reader->size)
            job->DispatchChunks(reader, NET_APPLY);
    // Comes after the answers are applied, as a reset chunk in one of them would otherwise wipe
    // the new stamps. Times are whole minutes: 125 seconds give 2.
    if (job->localListAcked) {
        const uint32_t minute = static_cast<uint32_t>(Platform_TimeSeconds() / 60);
        for (uint32_t uid : job->sentLevels)
            SyncBook_SetSentTime(uid, minute);
    }
    // Syncing a single level doesn't count as a full sync and leaves the last sync time alone. The
    // time stored is UTC.
    if (!job->singleLevel) {
        SYSTEMTIME now;
        GetSystemTime(&now);
        SystemTimeToFileTime(&now, &gOptions.lastSyncTime);
        Settings_Save();
    }
}
