// The request builders, byte for byte against messages written out by hand.
#include "tests/sync/synctest.h"

#include "platform/win32/sysinfo.h"

namespace {

using namespace synctest;

class MessagesTest : public SyncTest {};

TEST_F(MessagesTest, RegistrationOnlyWhileSomeoneIsUnregistered) {
    gOptions.syncCount = 4;
    AddPlayer("Ann");
    AddPlayer("Bob");
    CPlayerProfile* bob = gPlayers[1];
    // A deleted player still has to be reported: Bob is expected in the message behind Ann, with
    // PLAYER_DELETED in his flags word.
    DeletePlayer(bob);

    Net_BuildPhase1Reg(&job, &writer);
    const Bytes expected =
        Cat({Hello(0, 4), Chunk(CHUNK_REGISTERPLAYER, Cat({Words({1000, 0}), Str("Ann")})),
             Chunk(CHUNK_REGISTERPLAYER, Cat({Words({1001, PLAYER_DELETED}), Str("Bob")})), End()});
    EXPECT_EQ(Written(writer), expected);
    EXPECT_EQ(gOptions.syncCount, 4u) << "1_REG leaves the count";

    gGameUID = 5;
    // The flag has to be set in both lists, since a deleted player who is not registered would
    // still cause a message. With the game id known and nobody left to register, the writer stays
    // empty.
    gPlayers[0]->flags |= PLAYER_REGISTERED;
    gDeletedPlayers[0].flags |= PLAYER_REGISTERED;
    Net_BuildPhase1Reg(&job, &writer);
    EXPECT_EQ(writer.GetLength(), 0) << "all registered: nothing is posted";
    gGameUID = 0;
    Net_BuildPhase1Reg(&job, &writer);
    EXPECT_GT(writer.GetLength(), 0) << "no game id yet: the greeting goes out";
}

// The whole phase-1 message, its CHUNK_INFO words worked out from the settings below.
TEST_F(MessagesTest, PhaseOneWholeMessage) {
    MakeLevels({0x111, 0x222});
    AddPlayer("Ann");
    gGameUID = 5;
    gOptions.syncCount = 7;
    gOptions.soundVolume = 0.8f;
    gOptions.musicVolume = 0.5f;
    gOptions.mouseSensitivity = 1.0f;
    gOptions.fullScreen = 1;
    gOptions.mirror = 0;
    gOptions.invertMouse = 1;
    gOptions.cursorMode = 0;
    gOptions.autoSync = 2;
    gOptions.resetCount = 3;
    gOptions.mismatchCount = 1;
    gOptions.compactionCount = 2;
    gOptions.greetingConstant = 1;
    for (int i = 0; i < USAGE_COUNTER_COUNT; ++i)
        gOptions.usage[i] = 100 + i;
    // Only 0x222 gets a stamp. The world request below therefore carries 20240105 and 17 for it,
    // but two zeros for 0x111.
    SyncBook_SetWorldStamp(0x222, 20240105, 17);
    Platform_SetReportedWindowsVersion(6, 1, 7601);

    Net_BuildPhase1(&job, &writer);
    // The reported Windows version can be read in the second word: its low half 0x1DB1 is build
    // 7601, and the 6 and the 1 stand in the digits above.
    Bytes info = Words({0x01000001, 0x26011DB1, 0x0409});
    // Twelve usage counters travel, holding 100 to 111 from the loop above.
    for (int i = 0; i < 12; ++i)
        Put32(&info, 100 + i);
    // The volumes are sent in tenths: 0.8, 0.5 and 1.0 become the digits 8, 5 and A. In 0x25 the
    // lower digit is 1 + 4 for the two switches that are on, and the upper digit is the 2 of
    // autoSync.
    Put32(&info, 0x085A2503); // volumes 8, 5, 10; flags 0x25; reset count 3
    Put32(&info, 0x00010201);
    const Bytes expected = Cat({
        Hello(5, 7),
        Chunk(CHUNK_LOCAL_BT_LIST, Words({0})),
        Chunk(CHUNK_REQUEST_WORLD_BT_LIST, Words({2, 20, 0x111, 0, 0, 0x222, 20240105, 17})),
        Chunk(CHUNK_REQUEST_PLAYER_STATS, Words({1, 1000})),
        Chunk(CHUNK_REQUEST_UPDATES_LIST),
        Chunk(CHUNK_INFO, info),
        End(),
    });
    EXPECT_EQ(Written(writer), expected);
    // The greeting carries the count as it was, 7, and building the message then moves it on to 8.
    // The two summaries keep the same digits as the packed word above, and no level counts as sent
    // because there are no local records.
    EXPECT_EQ(gOptions.syncCount, 8u);
    EXPECT_EQ(gOptions.volumeSummary, 0x85A);
    EXPECT_EQ(gOptions.flagSummary, 0x25);
    EXPECT_EQ(job.sentLevels.count, 0u);
}

TEST_F(MessagesTest, PhaseOneSendsTheBestRecordNotOlderThanTheSentMinute) {
    MakeLevels({0x111});
    AddPlayer("Ann");
    gGameUID = 5;
    CLevelEntry* level = FindLevelByUID(0x111);
    ASSERT_NE(level, nullptr);
    level->records.AddRecord(RECORDS_LOCAL, Rec(0x111, 0, 1000, 1000, 40000));
    // The second record has the smaller last value, 39000 against 40000, and so is the better one,
    // but its 900 lies before the sent minute 950 of the first case. That case must fall back to
    // the 1000 record, while the case without a sent time takes the better one.
    level->records.AddRecord(RECORDS_LOCAL, Rec(0x111, 0, 1000, 900, 39000));

    const struct Case {
        uint32_t sentMinute;
        uint32_t d, t;
    } cases[] = {{950, 1000, 40000}, {0, 900, 39000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentMinute);
        // Without this the 950 of the first case would still be in the book for the second, which
        // sets no sent time of its own.
        SyncBook_Clear();
        if (c.sentMinute)
            SyncBook_SetSentTime(0x111, c.sentMinute);
        Net_BuildPhase1(&job, &writer);
        const Bytes list = Chunk(CHUNK_LOCAL_BT_LIST, Words({1, 0x111, 5, 1000, c.d, c.t}));
        const Bytes bytes = Written(writer);
        // The greeting takes the first 20 bytes, so the record list starts right behind it.
        const Bytes after(bytes.begin() + 20, bytes.begin() + 20 + list.size());
        EXPECT_EQ(after, list) << "the stored g gives way to the current game id";
        ASSERT_EQ(job.sentLevels.count, 1u);
        EXPECT_EQ(job.sentLevels[0], 0x111u);
    }
}

TEST_F(MessagesTest, SyncCountIsTheSameInRegistrationAndPhaseOne) {
    AddPlayer("Ann");
    gGameUID = 5;
    gOptions.syncCount = 41;
    Net_BuildPhase1Reg(&job, &writer);
    const Bytes reg = Written(writer);
    // Registration must not move the count on. If it did, this message would greet with 42 and the
    // peer would see two different numbers in one sync.
    Net_BuildPhase1(&job, &writer);
    const Bytes one = Written(writer);
    const Bytes hello = Hello(5, 41);
    EXPECT_EQ(Bytes(reg.begin(), reg.begin() + 20), hello);
    EXPECT_EQ(Bytes(one.begin(), one.begin() + 20), hello);
}

TEST_F(MessagesTest, PhaseOneBAsksForWholeChartsAndUpdates) {
    gGameUID = 5;
    gOptions.syncCount = 3;
    Net_BuildPhase1B(&job, &writer);
    EXPECT_EQ(writer.GetLength(), 0) << "nothing to ask";
    job.crcRequests.Add(0x111);
    job.wantedUpdates.Add(SNetUpdateWant{42, 20240101});
    // The stamp is set so that its loss can be seen: asking for a whole chart sends zeros in its
    // place and also clears it in the book.
    SyncBook_SetWorldStamp(0x111, 20240105, 17);
    Net_BuildPhase1B(&job, &writer);
    const Bytes expected =
        Cat({Hello(5, 3), Chunk(CHUNK_REQUEST_WORLD_BT_LIST, Words({1, 20, 0x111, 0, 0})),
             Chunk(CHUNK_REQUEST_UPDATE, Words({42})), End()});
    EXPECT_EQ(Written(writer), expected);
    // Starting from 9 shows that the zeros checked below were written by the call.
    uint32_t date = 9, topnum = 9;
    SyncBook_GetWorldStamp(0x111, &date, &topnum);
    EXPECT_EQ(date, 0u);
    EXPECT_EQ(topnum, 0u);
}

SReplayKey Key(uint32_t i) {
    // Keys differ in their third and fifth values, so a replay that is missing, repeated or out of
    // order changes the expected bytes.
    return SReplayKey{0x111, 7, 1000 + i, 500, 30000 + i};
}

Bytes EmptyReplay(uint32_t i) {
    // A replay that cannot be found still takes its place in the message, as its key followed by a
    // blob without content.
    const SReplayKey k = Key(i);
    return Chunk(CHUNK_REPLAY, Cat({Words({k.l, k.g, k.p, k.d, k.t}), Blob({})}));
}

TEST_F(MessagesTest, SubphasesSplitUploadsAndDownloads) {
    MakeLevels({0x111});
    const struct Case {
        uint32_t uploads, downloads;
        int subphases;
    } counts[] = {{12, 0, 2}, {3, 1, 1}, {0, 0, 1}, {40, 0, 5}, {9, 1, 2}};
    // An empty job still gets one subphase. A subphase is not tied to six uploads either: 40 of
    // them go into five, eight in each on average.
    for (const Case& c : counts) {
        job.uploads.Clear();
        job.downloads.Clear();
        for (uint32_t i = 0; i < c.uploads; ++i)
            job.uploads.Add(Key(i));
        for (uint32_t i = 0; i < c.downloads; ++i)
            job.downloads.Add(Key(100 + i));
        EXPECT_EQ(Net_CountSubphases(&job), c.subphases) << c.uploads << " + " << c.downloads;
    }

    // 12 uploads in two subphases: 0..5, then 6..11; records missing locally go empty.
    job.uploads.Clear();
    job.downloads.Clear();
    for (uint32_t i = 0; i < 12; ++i)
        job.uploads.Add(Key(i));
    gOptions.syncPhaseTime2 = 6.0f;
    ASSERT_EQ(Net_CountSubphases(&job), 2);
    // The weights are replaced on each count and not appended, or those of the five cases above
    // would still be here. The 6 seconds are shared evenly, 3 for each of the two subphases.
    ASSERT_EQ(job.progressWeights.count, 2u);
    EXPECT_FLOAT_EQ(job.progressWeights[0], 3.0f);
    for (int s = 0; s < 2; ++s) {
        Net_BuildSubphase(&job, &writer, s);
        Bytes expected;
        // Subphase 0 covers keys 0 to 5 and subphase 1 covers 6 to 11. Unlike the phase messages,
        // these start without a greeting.
        for (uint32_t i = 6u * s; i < 6u * s + 6; ++i)
            expected = Cat({expected, EmptyReplay(i)});
        EXPECT_EQ(Written(writer), Cat({expected, End()})) << "subphase " << s;
    }

    // 3 uploads and 1 download: one subphase with names, replays and the request.
    job.uploads.Clear();
    for (uint32_t i = 0; i < 3; ++i)
        job.uploads.Add(Key(i));
    job.downloads.Add(Key(9));
    job.uploads.Add(SReplayKey{0x999, 1, 2, 3, 4}); // a level the catalogue lacks: nothing
    job.wantedNames.Add(SNetNameWant{7, 1001});
    ASSERT_EQ(Net_CountSubphases(&job), 1);
    Net_BuildSubphase(&job, &writer, 0);
    const SReplayKey k = Key(9);
    // The order is fixed: wanted names first, then the uploads, then the request for downloads.
    // The fourth upload, for level 0x999, leaves no trace, not even an empty replay.
    EXPECT_EQ(Written(writer),
              Cat({Chunk(CHUNK_REQUEST_PLAYERNAMES_LIST, Words({1, 7, 1001})), EmptyReplay(0),
                   EmptyReplay(1), EmptyReplay(2),
                   Chunk(CHUNK_REQUEST_REPLAY_LIST, Words({1, k.l, k.g, k.p, k.d, k.t})), End()}));
}

TEST_F(MessagesTest, UploadCarriesTheStoredBlob) {
    MakeLevels({0x111});
    CLevelEntry* level = FindLevelByUID(0x111);
    const SReplayKey key = {0x111, 5, 1000, 600, 41000};
    const Bytes stream(38, 3);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(Replay_BuildBlob(key, 1, 5, stream.data(), 38, &blob));
    ASSERT_EQ(level->replays.AddReplay(key, blob.data(), static_cast<uint32_t>(blob.size()), 1), 1);
    level->records.AddRecord(RECORDS_LOCAL, Rec(0x111, 5, 1000, 600, 41000));
    // The record has to know that its replay is stored. The whole blob is then expected in the
    // chunk, where a missing replay would have given an empty one.
    ASSERT_TRUE(level->records.FindRecord(RECORDS_LOCAL, key)->hasReplay);
    job.uploads.Add(key);
    Net_CountSubphases(&job);
    Net_BuildSubphase(&job, &writer, 0);
    EXPECT_EQ(
        Written(writer),
        Cat({Chunk(CHUNK_REPLAY, Cat({Words({0x111, 5, 1000, 600, 41000}), Blob(blob)})), End()}));
}

TEST_F(MessagesTest, PackAndReplayRequests) {
    gGameUID = 5;
    gOptions.syncCount = 10;
    // The five different numbers show up any swapped field. In the message they follow a leading
    // 1, the number of keys asked for.
    job.replayKey = SReplayKey{1, 2, 3, 4, 5};
    Net_BuildReplayListRequest(&job, &writer);
    EXPECT_EQ(
        Written(writer),
        Cat({Hello(5, 10), Chunk(CHUNK_REQUEST_REPLAY_LIST, Words({1, 1, 2, 3, 4, 5})), End()}));
    EXPECT_EQ(gOptions.syncCount, 11u);

    job.packId = 42;
    Net_BuildDownloadRequest(&job, &writer);
    // The greeting has moved on to 11 after the request above. An id that is not in the update
    // list adds no chunk and starts no download.
    EXPECT_EQ(Written(writer), Cat({Hello(5, 11), End()})) << "no such update";
    EXPECT_EQ(gDownloads.count, 0u);
}

} // namespace
