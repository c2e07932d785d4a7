// The chunk dispatcher in both modes, on answers written out by hand: identity changes,
// the world charts and their checksums, registrations, replays, updates, downloads, and
// every class of damaged answer.
#include "tests/sync/synctest.h"

#include "core/strsafe.h"
#include "core/vfs.h"

#include <filesystem>

namespace {

using namespace synctest;

// Starts each test with the level 0x111 and keeps its entry at hand, so a test can put records
// into it, dispatch an answer and look at what changed. The fatal assertion in SetUp keeps a test
// body from running with a null level.
class DispatchTest : public SyncTest {
protected:
    CLevelEntry* level = nullptr;

    void SetUp() override {
        SyncTest::SetUp();
        MakeLevels({0x111});
        level = FindLevelByUID(0x111);
        ASSERT_NE(level, nullptr);
    }
};

// The global chart's checksum, from its definition: x ^= g - t + p + d per record.
uint32_t ChartCrc(std::initializer_list<CRecord> records) {
    // The arithmetic is unsigned, so a term that falls below zero just wraps. For g 7, p 1001, d
    // 500 and t 30000 the term is -28492, held as 4294938804. Since the terms are joined by
    // exclusive or, the order of the records does not matter, and no records give 0.
    uint32_t x = 0;
    for (const CRecord& r : records)
        x ^= r.g - r.t + r.p + r.d;
    return x;
}

// Builds a world list for a single level: the level count 1, the server date, the level id, the
// record count and the clear flag, then five words for each record and the checksum last. The
// checksum is passed in rather than computed, so that a test can send one that does not fit.
Bytes WorldList(uint32_t serverDate, uint32_t levelId, uint32_t clear,
                std::initializer_list<CRecord> records, uint32_t crc) {
    Bytes body = Words({1, serverDate, levelId, static_cast<uint32_t>(records.size()), clear});
    for (const CRecord& r : records)
        body = Cat({body, Words({r.g, r.p, r.d, r.t, 1})});
    return Chunk(CHUNK_WORLD_BT_LIST, Cat({body, Words({crc})}));
}

TEST_F(DispatchTest, FirstGameIdRelabelsAndReadingGoesOn) {
    level->records.AddRecord(RECORDS_LOCAL, Rec(0x111, 0, 1000, 500, 30000));
    const int result = Dispatch(
        Answer({Chunk(CHUNK_HELLO_ACK, Words({5})), Chunk(CHUNK_LOCAL_BT_LIST_ACK), End()}),
        NET_COLLECT);
    // The first id is not a change of identity: the result is OK, where the change from 5 to 9 in
    // IdentityChanges asks for a restart. The record was added with g 0 and must carry the new id
    // afterwards.
    EXPECT_EQ(result, NET_DISPATCH_OK);
    EXPECT_EQ(gGameUID, 5u);
    EXPECT_EQ(level->records.local[0].g, 5u);
    EXPECT_EQ(job.localListAcked, 1u) << "the chunk after the id was read";
}

TEST_F(DispatchTest, IdentityChanges) {
    // Each row gives the id before, the chunk that arrives, and the expected result, id and count
    // of replacements. In a duplicate request the first word names the id it is meant for and the
    // second the id to take instead, so {6, 9} leaves a game with id 5 alone. An id of 0 is
    // refused in both kinds of chunk.
    const struct Case {
        const char* name;
        uint32_t before;
        Bytes chunk;
        int result;
        uint32_t after;
        uint32_t replacements;
    } cases[] = {
        {"same id", 5, Chunk(CHUNK_HELLO_ACK, Words({5})), NET_DISPATCH_OK, 5, 0},
        {"new id restarts", 5, Chunk(CHUNK_HELLO_ACK, Words({9})), NET_DISPATCH_RESTART, 9, 1},
        {"id 0 is refused", 5, Chunk(CHUNK_HELLO_ACK, Words({0})), NET_DISPATCH_INVALID, 5, 0},
        {"duplicate for us", 5, Chunk(CHUNK_REQUEST_DUPLICATE, Words({5, 9})), NET_DISPATCH_RESTART,
         9, 1},
        {"duplicate for another", 5, Chunk(CHUNK_REQUEST_DUPLICATE, Words({6, 9})), NET_DISPATCH_OK,
         5, 0},
        {"duplicate to id 0", 5, Chunk(CHUNK_REQUEST_DUPLICATE, Words({5, 0})),
         NET_DISPATCH_INVALID, 5, 0},
        {"short hello ack", 5, Chunk(CHUNK_HELLO_ACK, Bytes{1, 2}), NET_DISPATCH_INVALID, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so id and counter are set anew; otherwise the 9 and the 1
        // left by the second row would spoil the third.
        gGameUID = c.before;
        gOptions.usage[USAGE_GAMEUID_REPLACEMENTS] = 0;
        EXPECT_EQ(Dispatch(Answer({c.chunk, End()}), NET_COLLECT), c.result);
        EXPECT_EQ(gGameUID, c.after);
        EXPECT_EQ(gOptions.usage[USAGE_GAMEUID_REPLACEMENTS], c.replacements);
    }
}

TEST_F(DispatchTest, WorldListCollectsAndAppliesOnlyCheckedCharts) {
    const CRecord kept = Rec(0x111, 3, 1000, 400, 50000);
    level->records.AddRecord(RECORDS_GLOBAL, kept);
    const CRecord a = Rec(0x111, 7, 1001, 500, 30000);
    const CRecord b = Rec(0x111, 8, 1002, 510, 31000);
    // The checksum stands for the chart as it will be after merging, not for the records sent. The
    // answers below carry only a and b, yet kept has to be counted too because it is already in
    // the chart.
    const uint32_t goodCrc = ChartCrc({a, b, kept});

    // A mismatch in collecting mode: the real chart stays, the level is asked again.
    EXPECT_EQ(Dispatch(Answer({WorldList(777, 0x111, 0, {a, b}, goodCrc + 1), End()}), NET_COLLECT),
              NET_DISPATCH_OK);
    EXPECT_EQ(level->records.global.count, 1u);
    ASSERT_EQ(job.crcRequests.count, 1u);
    EXPECT_EQ(job.crcRequests[0], 0x111u);
    EXPECT_EQ(job.wantedNames.count, 2u) << "names of unknown players are wanted";

    // A mismatch in apply mode changes nothing either.
    EXPECT_EQ(Dispatch(Answer({WorldList(777, 0x111, 0, {a, b}, goodCrc + 1), End()}), NET_APPLY),
              NET_DISPATCH_OK);
    EXPECT_EQ(level->records.global.count, 1u);
    // A refused chart leaves no stamp either; the stamp first shows up with the commit further
    // down, as date 777 and topnum 3.
    EXPECT_EQ(SyncBook_GetWorldStamp(0x111, nullptr, nullptr), 0);

    // A match in collecting mode still changes nothing; in apply mode it is committed.
    job.crcRequests.Clear();
    EXPECT_EQ(Dispatch(Answer({WorldList(777, 0x111, 0, {a, b}, goodCrc), End()}), NET_COLLECT),
              NET_DISPATCH_OK);
    EXPECT_EQ(level->records.global.count, 1u);
    // The request from the earlier mismatch was cleared above, so 0 here shows that a matching
    // checksum asks for nothing.
    EXPECT_EQ(job.crcRequests.count, 0u);
    EXPECT_EQ(Dispatch(Answer({WorldList(777, 0x111, 0, {a, b}, goodCrc), End()}), NET_APPLY),
              NET_DISPATCH_OK);
    ASSERT_EQ(level->records.global.count, 3u);
    // The faster time comes first: a with 30000 stands ahead of kept with 50000, although kept was
    // in the chart before it.
    EXPECT_EQ(level->records.global[0].t, 30000u);
    uint32_t date = 0, topnum = 0;
    SyncBook_GetWorldStamp(0x111, &date, &topnum);
    EXPECT_EQ(date, 777u);
    EXPECT_EQ(topnum, 3u);

    // Cleared by the server with no records: the chart empties (checksum of nothing: 0).
    EXPECT_EQ(Dispatch(Answer({WorldList(778, 0x111, 1, {}, 0), End()}), NET_APPLY),
              NET_DISPATCH_OK);
    EXPECT_EQ(level->records.global.count, 0u);
}

TEST_F(DispatchTest, DamagedAnswersAreInvalid) {
    level->records.AddRecord(RECORDS_GLOBAL, Rec(0x111, 3, 1000, 400, 50000));
    const CRecord a = Rec(0x111, 7, 1001, 500, 30000);
    Bytes cutWorld = WorldList(1, 0x111, 0, {a}, ChartCrc({a}));
    // The four bytes cut off are the checksum word. The chunk had 8 bytes of header and 11 words
    // of body, 52 in all; 48 remain, so the length at offset 4 becomes 40. With the header made to
    // agree, the reader has to notice the damage inside the level and not at the edge of the
    // chunk.
    cutWorld.resize(cutWorld.size() - 4);
    cutWorld[4] = static_cast<uint8_t>(cutWorld.size() - 8); // consistent header, short body
    // The rows marked OK show where the limits lie: type 0x10000 is skipped while 0x10001 is
    // refused, and a bad type after the end chunk is not looked at. The count 0x40000000 matters
    // because that many four-byte words come to 0 bytes in 32-bit arithmetic, so a check that
    // multiplied in 32 bits would let it through.
    const struct Case {
        const char* name;
        Bytes answer;
        int result;
        bool applyOnly = false; // a chunk collecting mode skips unread
    } cases[] = {
        {"empty body", {}, NET_DISPATCH_INVALID},
        {"first word only", Words({0}), NET_DISPATCH_INVALID},
        {"no end chunk", Answer({Chunk(CHUNK_LOCAL_BT_LIST_ACK)}), NET_DISPATCH_INVALID},
        {"chunk longer than the data", Cat({Words({0, CHUNK_LOCAL_BT_LIST_ACK, 100}), End()}),
         NET_DISPATCH_INVALID},
        {"count past the end",
         Answer({Chunk(CHUNK_REQUEST_REPLAY_LIST, Words({0x40000000, 1, 2, 3, 4, 5})), End()}),
         NET_DISPATCH_INVALID},
        {"world list cut inside a level", Answer({cutWorld, End()}), NET_DISPATCH_INVALID},
        {"world level count past the end",
         Answer({Chunk(CHUNK_WORLD_BT_LIST, Words({0xFFFFFFFF, 1})), End()}), NET_DISPATCH_INVALID},
        {"type above 65536", Answer({Chunk(0x10001), End()}), NET_DISPATCH_INVALID},
        {"type 65536 is skipped", Answer({Chunk(0x10000), End()}), NET_DISPATCH_OK},
        {"client and named-only types are skipped",
         Answer({Chunk(CHUNK_HELLO, Words({1, 2, 3})), Chunk(CHUNK_REGISTER_LEVELS), End()}),
         NET_DISPATCH_OK},
        {"end chunk first", Answer({End(), Chunk(0x10001)}), NET_DISPATCH_OK},
        {"blob length past its chunk",
         Answer({Chunk(CHUNK_REPLAY, Cat({Words({0x111, 1, 2, 3, 4}), Words({50, 0})})), End()}),
         NET_DISPATCH_INVALID},
        {"names count past the end",
         Answer({Chunk(CHUNK_PLAYERNAMES_LIST, Words({1000, 1, 2})), End()}), NET_DISPATCH_INVALID,
         true},
        {"string past its chunk",
         Answer({Chunk(CHUNK_PLAYERNAMES_LIST, Cat({Words({1, 1, 2}), Bytes{40, 0, 'x'}})), End()}),
         NET_DISPATCH_INVALID, true},
    };
    // Both modes run every row on the same level, so a chart harmed by one answer would show up at
    // once and not be hidden by a new fixture.
    for (int mode : {NET_COLLECT, NET_APPLY}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " (apply)" : " (collect)"));
            EXPECT_EQ(Dispatch(c.answer, mode),
                      c.applyOnly && mode == NET_COLLECT ? NET_DISPATCH_OK : c.result);
            // Fatal, because the next line reads global[0] and needs the record to be there.
            ASSERT_EQ(level->records.global.count, 1u) << "the real chart is untouched";
            EXPECT_EQ(level->records.global[0].t, 50000u);
        }
    }
}

TEST_F(DispatchTest, RegistrationMarksLocalAndDeletedProfiles) {
    AddPlayer("Ann");
    AddPlayer("Bob");
    // Bob is deleted before the answer arrives, so his acknowledgement has to find him in
    // gDeletedPlayers, while Ann's finds her in gPlayers.
    DeletePlayer(gPlayers[1]);
    const Bytes answer = Answer(
        {Chunk(CHUNK_REGISTERPLAYER_ACK, Cat({Words({1000}), Str("x"), Str("Ann#1")})),
         Chunk(CHUNK_REGISTERPLAYER_ACK, Cat({Words({1001}), Str("x"), Str("Bob#2")})), End()});
    EXPECT_EQ(Dispatch(answer, NET_COLLECT), NET_DISPATCH_OK);
    EXPECT_EQ(gPlayers[0]->flags & PLAYER_REGISTERED, 0u) << "apply mode only";
    EXPECT_EQ(Dispatch(answer, NET_APPLY), NET_DISPATCH_OK);
    EXPECT_NE(gPlayers[0]->flags & PLAYER_REGISTERED, 0u);
    EXPECT_STREQ(gPlayers[0]->onlineName, "Ann#1");
    EXPECT_NE(gDeletedPlayers[0].flags & PLAYER_REGISTERED, 0u);
    gGameUID = 5;
    Net_BuildPhase1Reg(&job, &writer);
    // Both profiles, the live one and the deleted one, now carry the flag, so the request has
    // nothing to write and its length stays 0.
    EXPECT_EQ(writer.GetLength(), 0) << "nobody is registered again";
}

TEST_F(DispatchTest, ReplaysAreStoredOnlyWhenThePlayerWouldLoadThem) {
    const SReplayKey key = {0x111, 7, 1001, 500, 30000};
    level->records.AddRecord(RECORDS_GLOBAL, Rec(0x111, 7, 1001, 500, 30000));
    const Bytes stream(38, 3);
    std::vector<uint8_t> good;
    ASSERT_TRUE(Replay_BuildBlob(key, 1, 5, stream.data(), 38, &good));
    // Wraps a blob in an answer that names the key of the record in the chart. The key in the
    // chunk is thus right in every case, and only the blob differs.
    auto replayChunk = [&](const Bytes& blob) {
        return Answer(
            {Chunk(CHUNK_REPLAY, Cat({Words({key.l, key.g, key.p, key.d, key.t}), Blob(blob)})),
             End()});
    };
    // Each copy departs from the good blob in one field, so a refusal can be put down to that
    // field: byte 8 belongs to the key, byte 36 to the packed length, and bytes 28 and 29 to the
    // tick count.
    Bytes otherKey = good;
    otherKey[8] ^= 1;
    Bytes badChecksum = good;
    badChecksum[40] ^= 1;
    Bytes wrongLength = good;
    wrongLength[36] ^= 1;
    Bytes tooManyTicks = good;
    tooManyTicks[28] = 0xFF;
    tooManyTicks[29] = 0xFF;
    const struct Case {
        const char* name;
        Bytes blob;
    } refused[] = {
        {"empty", {}},
        {"short", Bytes(good.begin(), good.begin() + 40)},
        {"another key", otherKey},
        {"checksum", badChecksum},
        {"packed length", wrongLength},
        {"ticks the stream cannot hold", tooManyTicks},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // A bad blob does not make the answer invalid. It is passed over and reading goes on,
        // unlike a blob length that runs past its chunk, which DamagedAnswersAreInvalid expects to
        // be refused as a whole.
        EXPECT_EQ(Dispatch(replayChunk(c.blob), NET_APPLY), NET_DISPATCH_OK);
        EXPECT_EQ(level->replays.HasReplay(&key), 0);
    }
    EXPECT_EQ(Dispatch(replayChunk(good), NET_COLLECT), NET_DISPATCH_OK);
    EXPECT_EQ(level->replays.HasReplay(&key), 0) << "collecting stores nothing";
    EXPECT_EQ(Dispatch(replayChunk(good), NET_APPLY), NET_DISPATCH_OK);
    EXPECT_EQ(level->replays.HasReplay(&key), 1);
    // The chart follows the store: the record with the same key gets its hasReplay flag once the
    // replay is kept.
    EXPECT_EQ(level->records.FindRecord(RECORDS_GLOBAL, key)->hasReplay, 1u);
}

// Builds a level pack entry whose fields not set here are zero, so entries differ only in id,
// date, file name and size.
UpdateEntry Update(uint32_t id, uint32_t date, const char* pack, uint32_t size) {
    UpdateEntry entry = {};
    entry.id = id;
    entry.kind = UPDATE_KIND_LEVEL_PACK;
    entry.date = date;
    entry.packSize = size;
    Str_CopyN(entry.packFileName, sizeof(entry.packFileName), pack);
    return entry;
}

TEST_F(DispatchTest, UpdatesListDropsWithdrawnEntriesAndKeepsNewerOnes) {
    UpdateList_Put(Update(40, 20240101, "old.dat", 10));
    UpdateList_Put(Update(41, 20240101, "same.dat", 10));
    UpdateList_Put(Update(42, 20240101, "newer.dat", 10));
    // The chunk holds a count of 3 and then pairs of id and date. Entry 40 is missing from it, 41
    // has the date already stored, 42 has a later one and 43 is not known yet, so 42 and 43 are
    // the ones to ask for.
    const Bytes answer = Answer(
        {Chunk(CHUNK_UPDATES_LIST, Words({3, 41, 20240101, 42, 20240301, 43, 20240301})), End()});
    EXPECT_EQ(Dispatch(answer, NET_COLLECT), NET_DISPATCH_OK);
    EXPECT_EQ(UpdateList_FolderById(40), nullptr) << "withdrawn by the server";
    ASSERT_EQ(job.wantedUpdates.count, 2u);
    EXPECT_EQ(job.wantedUpdates[0].id, 42u);
    EXPECT_EQ(job.wantedUpdates[1].id, 43u);
}

TEST_F(DispatchTest, PackPathsComeOnlyFromPlainNames) {
    char path[NETJOB_PATH_SIZE];
    // Of these names only the bare one ending in .dat is accepted. A separator or a drive prefix
    // could lead out of the Levels folder; a leading dot, another ending and the empty name are
    // refused as well.
    const struct Case {
        const char* name;
        int accepted;
    } cases[] = {{"Pack1.dat", 1},    {"..\\Tiltora.dat", 0}, {"../x.dat", 0},
                 {"a\\b.dat", 0},     {"a/b.dat", 0},         {".hidden.dat", 0},
                 {"c:\\evil.dat", 0}, {"pack.exe", 0},        {"", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Net_PackPath(c.name, path, sizeof(path)), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(std::string(path), std::string(GetCommonDataFolder()) + "Levels\\" + c.name);
        }
    }
}

TEST_F(DispatchTest, DownloadPiecesGoOnlyToBegunPlainTargets) {
    UpdateList_Put(Update(42, 20240101, "Pack1.dat", 8));
    UpdateEntry bad = Update(43, 20240101, "..\\..\\evil.dat", 8);
    UpdateList_Put(bad); // as if it had come in without the parser's check
    job.packId = 42;
    // Building the request is what begins the download: it adds the entry for pack 42 to
    // gDownloads, and pieces are accepted only for a pack that has one. Pack 43 is in the update
    // list but is never begun.
    Net_BuildDownloadRequest(&job, &writer);
    ASSERT_EQ(gDownloads.count, 1u);
    const Bytes piece = {1, 2, 3, 4};
    // Each chunk gives pack id, offset and length, then a blob with a length of its own. Pack 42
    // has 8 bytes in total, so a piece of 4 at offset 6 would end at 10 and is dropped, while one
    // at offset 4 ends exactly at 8 and is kept.
    const Bytes answer = Answer({
        Chunk(CHUNK_DOWNLOAD, Cat({Words({43, 0, 4}), Blob(piece)})), // unsafe name
        Chunk(CHUNK_DOWNLOAD, Cat({Words({42, 0, 5}), Blob(piece)})), // lengths disagree
        Chunk(CHUNK_DOWNLOAD, Cat({Words({42, 6, 4}), Blob(piece)})), // past the total
        Chunk(CHUNK_DOWNLOAD, Cat({Words({99, 0, 4}), Blob(piece)})), // unknown pack
        Chunk(CHUNK_DOWNLOAD, Cat({Words({42, 4, 4}), Blob(piece)})), // the good one
        End(),
    });
    // Refused pieces are dropped one at a time and the result is still OK. The good piece comes
    // last, so the single segment below also shows that reading went on past the others.
    EXPECT_EQ(Dispatch(answer, NET_APPLY), NET_DISPATCH_OK);
    ASSERT_EQ(gDownloads[0]->segments.count, 1u);
    EXPECT_EQ(gDownloads[0]->segments[0].offset, 4u);
    EXPECT_EQ(gDownloads[0]->segments[0].length, 4u);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::absolute(scratch.path()) / ".." / "evil.dat"));
}

TEST_F(DispatchTest, ReplayListFollowsTheDownloadLimit) {
    level->records.AddRecord(RECORDS_GLOBAL, Rec(0x111, 7, 1001, 500, 30000));
    level->records.AddRecord(RECORDS_GLOBAL, Rec(0x111, 7, 1002, 500, 31000));
    job.downloads.Add(SReplayKey{0x111, 1, 1, 1, 1});
    job.downloads.Add(SReplayKey{0x222, 1, 1, 1, 1});
    gOptions.replayDownloadLimit = 1;
    // Replaces the entries of this level only. The old 0x111 entry goes, which moves 0x222 to
    // index 0, and the limit of 1 lets in the first record of the chart, 30000, but not the
    // second, 31000.
    job.SetReplayList(0x111, &level->records);
    ASSERT_EQ(job.downloads.count, 2u);
    EXPECT_EQ(job.downloads[0].l, 0x222u) << "other levels keep theirs";
    EXPECT_EQ(job.downloads[1].t, 30000u);
    gOptions.replayDownloadLimit = 0;
    job.SetReplayList(0x111, &level->records);
    // A limit of 0 still takes out the level's earlier entry but adds none, so only the one for
    // 0x222 is left.
    EXPECT_EQ(job.downloads.count, 1u);
}

} // namespace
