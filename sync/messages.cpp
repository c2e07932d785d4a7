// The request messages of the sync phases, the pack request and the replay request.
#include "core/options.h"
#include "core/strsafe.h"
#include "platform/win32/files.h"
#include "platform/win32/sysinfo.h"
#include "records/records.h"
#include "sync/download.h"
#include "sync/netjob.h"
#include "sync/syncproto.h"

#include <vector>

namespace {

// The chunk is left open; the next BeginChunk follows directly, and only PutEnd calls EndChunk.
// Builders that raise syncCount do it after this call, so a message carries the count from before
// its own sync.
void PutHello(CChunkWriter* writer) {
    writer->BeginChunk(CHUNK_HELLO);
    writer->PutU32(NET_PROTOCOL_VERSION);
    writer->PutU32(gGameUID);
    writer->PutU32(gOptions.syncCount);
}

void PutEnd(CChunkWriter* writer) {
    writer->BeginChunk(CHUNK_END);
    writer->EndChunk();
}

// The order l, g, p, d, t is part of the message format. Net_BuildPhase1 writes its records in the
// same order by hand, so a change here has to be made there too.
void PutKey(CChunkWriter* writer, const SReplayKey& key) {
    writer->PutU32(key.l);
    writer->PutU32(key.g);
    writer->PutU32(key.p);
    writer->PutU32(key.d);
    writer->PutU32(key.t);
}

void PutRegistration(CChunkWriter* writer, const CPlayerProfile& profile) {
    writer->BeginChunk(CHUNK_REGISTERPLAYER);
    writer->PutU32(profile.id);
    writer->PutU32(profile.flags);
    writer->PutString(profile.name);
}

// The levels a phase covers: the single level when one is set (when it is known), else
// the whole catalogue.
std::vector<CLevelEntry*> SyncedLevels(const CNetJob* job) {
    std::vector<CLevelEntry*> levels;
    if (job->singleLevel) {
        // An unknown single level gives an empty list, not the whole catalogue; phase 1 is then
        // still sent, with counts of 0.
        if (CLevelEntry* entry = FindLevelByUID(job->singleLevel))
            levels.push_back(entry);
        return levels;
    }
    // Entries with uid 0 are left out, as 0 is also what singleLevel holds when no level is set.
    for (CLevelEntry* entry : gLevelList)
        if (entry->uid)
            levels.push_back(entry);
    return levels;
}

// The best record of the profile in the level's local chart not older than the minute
// the server last accepted the level's records; NULL for none.
const CRecord* RecordToSend(CLevelEntry* level, uint32_t playerId, uint32_t sentMinute) {
    // The first match wins, so the result is the best record only as far as the chart is kept in
    // that order. The date test includes the minute itself: with 500 as the last minute, a record
    // of 500 is sent again and one of 499 is not.
    for (uint32_t i = 0; i < level->records.local.count; ++i) {
        const CRecord& record = level->records.local[i];
        if (record.p == playerId && record.d >= sentMinute)
            return &record;
    }
    return nullptr;
}

// Many records can share one player, so the pair is searched for first and each is asked for once.
void AddWantedName(CNetJob* job, uint32_t g, uint32_t p) {
    for (const SNetNameWant& want : job->wantedNames)
        if (want.g == g && want.p == p)
            return;
    job->wantedNames.Add(SNetNameWant{g, p});
}

uint32_t TenthsNibble(float value) {
    return static_cast<uint32_t>(static_cast<int32_t>(value * 10.0f)) & 15u;
}

} // namespace

void Net_BuildInfoWords(uint32_t words[NET_INFO_WORDS]) {
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    words[0] = NET_PROGRAM_VERSION;
    // Platform in the top 4 bits, then 4 bits of major version, 8 of minor and 16 of build.
    // Platform 2, version 10.0, build 19045 gives 0x2A004A65.
    words[1] = (version.dwPlatformId << 28) | ((version.dwMajorVersion & 15u) << 24) |
               ((version.dwMinorVersion & 255u) << 16) | (version.dwBuildNumber & 0xFFFFu);
    words[2] = GetSystemDefaultLCID();
    // The counters start at word 3 and word 15 is written below, so there is room for twelve; a
    // thirteenth would be overwritten.
    for (int i = 0; i < USAGE_COUNTER_COUNT; ++i)
        words[3 + i] = gOptions.usage[i];
    // Three nibbles: sound 0.8, music 0.5 and mouse 1.0 give 0x85A.
    const uint32_t volumes = (TenthsNibble(gOptions.soundVolume) << 8) |
                             (TenthsNibble(gOptions.musicVolume) << 4) |
                             TenthsNibble(gOptions.mouseSensitivity);
    // Four switches in bits 0 to 3 and the two-bit autoSync in bits 4 and 5. Full screen with
    // autoSync 2 gives 0x21.
    const uint32_t flags = (gOptions.fullScreen ? 1u : 0u) | (gOptions.mirror ? 2u : 0u) |
                           (gOptions.invertMouse ? 4u : 0u) | (gOptions.cursorMode ? 8u : 0u) |
                           ((gOptions.autoSync & 3u) << 4);
    // Building the words also changes the options: both summaries are stored there.
    gOptions.volumeSummary = static_cast<uint16_t>(volumes);
    gOptions.flagSummary = static_cast<uint8_t>(flags);
    // The reset count has the low byte, and a value above 255 would run into the flags. With
    // 0x85A, 0x21 and a count of 3 the word is 0x085A2103.
    words[15] = (volumes << 16) | (flags << 8) | gOptions.resetCount;
    words[16] = gOptions.mismatchCount | (static_cast<uint32_t>(gOptions.compactionCount) << 8) |
                (static_cast<uint32_t>(gOptions.greetingConstant) << 16);
}

void Net_BuildPhase1Reg(CNetJob*, CChunkWriter* writer) {
    writer->Reset();
    // Without a game id a message is sent even if there is no profile to register; it then holds
    // just the hello and the end. The check is a pass of its own so that nothing is written when
    // nothing is needed.
    bool allRegistered = gGameUID != 0;
    for (const CPlayerProfile* profile : gPlayers)
        allRegistered = allRegistered && (profile->flags & PLAYER_REGISTERED);
    // Deleted profiles count as well, so one that was deleted before it was registered is still
    // sent.
    for (const CPlayerProfile& profile : gDeletedPlayers)
        allRegistered = allRegistered && (profile.flags & PLAYER_REGISTERED);
    if (allRegistered)
        return;
    PutHello(writer);
    for (const CPlayerProfile* profile : gPlayers)
        if (!(profile->flags & PLAYER_REGISTERED))
            PutRegistration(writer, *profile);
    for (const CPlayerProfile& profile : gDeletedPlayers)
        if (!(profile.flags & PLAYER_REGISTERED))
            PutRegistration(writer, profile);
    PutEnd(writer);
}

void Net_BuildPhase1(CNetJob* job, CChunkWriter* writer) {
    writer->Reset();
    PutHello(writer);
    ++gOptions.syncCount;
    const std::vector<CLevelEntry*> levels = SyncedLevels(job);

    // Cleared first, because a restarted attempt builds this message again and would otherwise
    // list the levels twice.
    job->sentLevels.Clear();
    std::vector<const CRecord*> selected;
    for (CLevelEntry* level : levels) {
        const uint32_t sentMinute = SyncBook_GetSentTime(level->uid);
        bool any = false;
        for (const CPlayerProfile* profile : gPlayers)
            if (const CRecord* record = RecordToSend(level, profile->id, sentMinute)) {
                // The pointers lead into the level's chart and are read again further down, so the
                // chart must not change in between. RunPhases holds the GUI lock for the whole
                // build.
                selected.push_back(record);
                any = true;
            }
        if (any)
            job->sentLevels.Add(level->uid);
    }
    writer->BeginChunk(CHUNK_LOCAL_BT_LIST);
    // The count goes ahead of the records, which is why they are gathered first and written
    // afterwards.
    writer->PutU32(static_cast<uint32_t>(selected.size()));
    for (const CRecord* record : selected) {
        writer->PutU32(record->l);
        // The current game id is sent in place of the record's own g.
        writer->PutU32(gGameUID);
        writer->PutU32(record->p);
        writer->PutU32(record->d);
        writer->PutU32(record->t);
    }

    writer->BeginChunk(CHUNK_REQUEST_WORLD_BT_LIST);
    writer->PutU32(static_cast<uint32_t>(levels.size()));
    writer->PutU32(gOptions.chartLength);
    for (CLevelEntry* level : levels) {
        uint32_t date = 0, topnum = 0;
        SyncBook_GetWorldStamp(level->uid, &date, &topnum);
        writer->PutU32(level->uid);
        writer->PutU32(date);
        writer->PutU32(topnum);
    }

    writer->BeginChunk(CHUNK_REQUEST_PLAYER_STATS);
    writer->PutU32(gPlayers.count);
    for (const CPlayerProfile* profile : gPlayers)
        writer->PutU32(profile->id);

    // This chunk has no content; its presence is the request.
    writer->BeginChunk(CHUNK_REQUEST_UPDATES_LIST);
    writer->BeginChunk(CHUNK_INFO);
    uint32_t words[NET_INFO_WORDS];
    Net_BuildInfoWords(words);
    for (uint32_t word : words)
        writer->PutU32(word);
    PutEnd(writer);
}

void Net_BuildPhase1B(CNetJob* job, CChunkWriter* writer) {
    writer->Reset();
    // The reset writer stays empty, which tells RunPhases to skip the exchange.
    if (job->crcRequests.count == 0 && job->wantedUpdates.count == 0)
        return;
    PutHello(writer);
    if (job->crcRequests.count) {
        // The same chunk as in phase 1, but with a date and topnum of 0 for each level instead of
        // the stored stamp.
        writer->BeginChunk(CHUNK_REQUEST_WORLD_BT_LIST);
        writer->PutU32(job->crcRequests.count);
        writer->PutU32(gOptions.chartLength);
        for (uint32_t uid : job->crcRequests) {
            writer->PutU32(uid);
            writer->PutU32(0);
            writer->PutU32(0);
            // The stored stamp is zeroed as well, so if the sync breaks off before the chart
            // arrives, the next one does not ask with the old stamp.
            SyncBook_SetWorldStamp(uid, 0, 0);
        }
    }
    for (const SNetUpdateWant& want : job->wantedUpdates) {
        writer->BeginChunk(CHUNK_REQUEST_UPDATE);
        writer->PutU32(want.id);
    }
    PutEnd(writer);
}

int Net_CountSubphases(CNetJob* job) {
    char name[PLAYER_NAME_LENGTH];
    for (CLevelEntry* level : gLevelList)
        for (const CRecord& record : level->records.global)
            if (!GetPlayerName(record.g, record.p, name, 1))
                AddWantedName(job, record.g, record.p);
    // About five replays go into one subphase: 23 transfers give 4 and 12 give 2. Fewer than five
    // give 0, raised to 1 below so that wanted names still have a message to travel in.
    int subphases = static_cast<int>((job->uploads.count + job->downloads.count) / 5);
    if (subphases > NET_MAX_SUBPHASES)
        subphases = NET_MAX_SUBPHASES;
    if (subphases < 1)
        subphases = 1;
    job->subphaseCount = subphases;
    if (subphases > 1) {
        float weight = gOptions.syncPhaseTime2 / static_cast<float>(subphases);
        if (weight <= 0.5f)
            weight = 0.5f;
        // Replaces whatever weights are left, the last one from SetAttemptWeights included. A
        // learned 6 seconds over 4 subphases gives 1.5 each; 2 over 8 would give 0.25 and is
        // raised to 0.5.
        job->progressWeights.Clear();
        for (int s = 0; s < subphases; ++s)
            job->AddProgressWeight(weight);
    }
    return subphases;
}

// Relies on Net_CountSubphases having run for this attempt. Unlike the other messages, this one
// carries no hello.
void Net_BuildSubphase(CNetJob* job, CChunkWriter* writer, int s) {
    writer->Reset();
    const uint64_t subphases =
        static_cast<uint64_t>(job->subphaseCount > 0 ? job->subphaseCount : 1);
    // Names go into the first subphase only, so they are asked for once.
    if (s == 0 && job->wantedNames.count) {
        writer->BeginChunk(CHUNK_REQUEST_PLAYERNAMES_LIST);
        writer->PutU32(job->wantedNames.count);
        for (const SNetNameWant& want : job->wantedNames) {
            writer->PutU32(want.g);
            writer->PutU32(want.p);
        }
    }
    const uint64_t uploads = job->uploads.count;
    // Cuts the list into slices that meet without gap or overlap: 7 uploads over 3 subphases give
    // 0-1, 2-3 and 4-6. The products are 64-bit so that they cannot overflow.
    for (uint64_t i = uploads * s / subphases; i < uploads * (s + 1) / subphases; ++i) {
        const SReplayKey& key = job->uploads[static_cast<uint32_t>(i)];
        CLevelEntry* level = FindLevelByUID(key.l);
        if (!level)
            continue;
        // Stays empty when the record has no replay, its size is 0 or reading fails. The chunk is
        // written all the same, with the key and an empty blob.
        std::vector<uint8_t> blob;
        const CRecord* record = level->records.FindRecord(RECORDS_LOCAL, key);
        if (record && record->hasReplay) {
            const uint32_t size = level->replays.GetReplaySize(key);
            if (size) {
                blob.resize(size);
                if (!level->replays.ReadReplay(key, blob.data(), size))
                    blob.clear();
            }
        }
        writer->BeginChunk(CHUNK_REPLAY);
        PutKey(writer, key);
        writer->PutBlob(blob.data(), static_cast<int32_t>(blob.size()), 0);
    }
    const uint64_t downloads = job->downloads.count;
    const uint64_t first = downloads * s / subphases, last = downloads * (s + 1) / subphases;
    // A slice can be empty: 2 downloads over 3 subphases leave nothing for the first.
    if (last > first) {
        writer->BeginChunk(CHUNK_REQUEST_REPLAY_LIST);
        writer->PutU32(static_cast<uint32_t>(last - first));
        for (uint64_t i = first; i < last; ++i)
            PutKey(writer, job->downloads[static_cast<uint32_t>(i)]);
    }
    // An end chunk alone would make the length non-zero and cause a pointless exchange, so an
    // empty message stays empty.
    if (writer->GetLength() > 0)
        PutEnd(writer);
}

void Net_BuildDownloadRequest(CNetJob* job, CChunkWriter* writer) {
    writer->Reset();
    PutHello(writer);
    ++gOptions.syncCount;
    for (const UpdateEntry& entry : gUpdateList) {
        if (entry.id != job->packId || entry.packSize == 0)
            continue;
        char target[NETJOB_PATH_SIZE];
        // A pack without a usable path or above the size limit is not asked for. The message then
        // goes out with only hello and end, and Download_Begin is not called.
        if (!Net_PackPath(entry.packFileName, target, sizeof(target)) ||
            entry.packSize > DOWNLOAD_MAX_TOTAL)
            break;
        // The common folder may not hold a "Levels" folder yet.
        char folder[NETJOB_PATH_SIZE];
        Str_FormatN(folder, sizeof(folder), "%sLevels", GetCommonDataFolder());
        // The result is ignored because the call also fails when the folder exists already, which
        // is the usual case.
        CreateDirectoryA(folder, nullptr);
        writer->BeginChunk(CHUNK_REQUEST_DOWNLOAD);
        writer->PutU32(entry.id);
        writer->PutU32(0);
        writer->PutU32(entry.packSize);
        // The target is set up while the request is being built, so it is ready before any answer
        // can be dispatched.
        Download_Begin(target, entry.packSize);
        break;
    }
    PutEnd(writer);
}

void Net_BuildReplayListRequest(CNetJob* job, CChunkWriter* writer) {
    writer->Reset();
    PutHello(writer);
    ++gOptions.syncCount;
    writer->BeginChunk(CHUNK_REQUEST_REPLAY_LIST);
    writer->PutU32(1);
    PutKey(writer, job->replayKey);
    PutEnd(writer);
}
