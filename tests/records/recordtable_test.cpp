// The records table: how runs enter the two charts, the chart checksum, and the records
// file (stamp, counts, relabelled game ids, deletion of empty and foreign files).
#include "recordstest.h"

#include "records/bytes.h"

#include <cstring>

using namespace recordstest;

namespace {

// Checks the records table of a level: its local and global charts, the checksum over a chart, the
// name of the records file and the file itself. SRun is a run without its level, so that charts
// can be written as short lists; MakeRun turns one into a record and Chart reads a table back into
// such a list for comparison. File tests either let a table write its own file, or build the bytes
// with RecordsFile and store them with WriteScrambled, so that damaged heads can be tried. A fresh
// table then loads the file, and a refused file must be gone from the disk. Expected results
// depend on the fixture's settings: a chart length of 20, a fixed stamp and game id 0.
struct SRun {
    uint32_t g, p, d, t;
};

// The level defaults to 7, the same number RecordsFile writes into its records, so the tests need
// not name it.
CRecord MakeRun(const SRun& run, uint32_t l = 7) {
    CRecord record;
    record.SetKey(SReplayKey{l, run.g, run.p, run.d, run.t});
    return record;
}

// Runs come back in chart order, so comparing two lists checks the sorting as well as the
// contents.
std::vector<SRun> Chart(CRecordTable& table, int which) {
    std::vector<SRun> runs;
    for (int i = 0; i < table.GetCount(which); ++i) {
        const CRecord* r = table.GetRecord(which, i);
        runs.push_back(SRun{r->g, r->p, r->d, r->t});
    }
    return runs;
}

bool operator==(const SRun& a, const SRun& b) {
    return a.g == b.g && a.p == b.p && a.d == b.d && a.t == b.t;
}

// Writes bytes as the records and store files are stored: through the records filter.
void WriteScrambled(const std::string& path, const std::vector<uint8_t>& bytes) {
    CVFile* file = gFileSystem.Open(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The filter has to be attached before the write, or the bytes would reach the file plain.
    file->filter = &gRecordFilter;
    file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(gFileSystem.Close(file), 1);
}

// Builds a plain records file: a 16-byte head with mark, stamp and the two counts, then 20 bytes a
// run, local runs first. The counts are taken as given and not checked against the runs, which
// lets a test claim more records than the file holds.
std::vector<uint8_t> RecordsFile(uint32_t stamp, uint32_t nLocal, uint32_t nGlobal,
                                 const std::vector<SRun>& runs) {
    std::vector<uint8_t> bytes(16 + 20 * runs.size());
    std::memcpy(bytes.data(), "QLRC", 4);
    records_bytes::StoreU32(&bytes[4], stamp);
    records_bytes::StoreU32(&bytes[8], nLocal);
    records_bytes::StoreU32(&bytes[12], nGlobal);
    for (size_t i = 0; i < runs.size(); ++i) {
        const uint32_t words[5] = {7, runs[i].g, runs[i].p, runs[i].d, runs[i].t};
        for (int w = 0; w < 5; ++w)
            records_bytes::StoreU32(&bytes[16 + 20 * i + 4 * w], words[w]);
    }
    return bytes;
}

} // namespace

TEST_F(RecordsTest, AddRecordCases) {
    // Twenty runs fill a chart to the fixture's length. Their times are 1000 to 20000 and the
    // players all differ, so the global chart, which keeps one run per player, holds them all too.
    std::vector<SRun> full;
    for (uint32_t i = 0; i < 20; ++i)
        full.push_back(SRun{5, 1000 + i, 1, 1000 * (i + 1)});
    std::vector<SRun> fullAfter = full;
    // Position is what AddRecord returns: the index of the new run, the index of the run already
    // there when nothing is inserted, or -1 when the run falls off the end. For example, 40000 by
    // a global player charted with 41000 takes index 1, behind 39000, and the old run disappears.
    struct SCase {
        const char* what;
        int which;
        std::vector<SRun> before;
        SRun added;
        int position;
        std::vector<SRun> after;
    } const kCases[] = {
        {"identical local run: existing index, chart unchanged",
         RECORDS_LOCAL,
         {{0, 1000, 1, 100}, {0, 1000, 2, 200}},
         {0, 1000, 2, 200},
         1,
         {{0, 1000, 1, 100}, {0, 1000, 2, 200}}},
        {"equal time goes below the earlier run",
         RECORDS_LOCAL,
         {{0, 1000, 1, 100}, {0, 1001, 1, 300}},
         {0, 1002, 9, 100},
         1,
         {{0, 1000, 1, 100}, {0, 1002, 9, 100}, {0, 1001, 1, 300}}},
        {"local chart keeps several runs of one player",
         RECORDS_LOCAL,
         {{0, 1000, 1, 41000}},
         {0, 1000, 2, 40000},
         0,
         {{0, 1000, 2, 40000}, {0, 1000, 1, 41000}}},
        {"global: a better run of a charted player replaces the old",
         RECORDS_GLOBAL,
         {{3, 1, 1, 39000}, {9, 1000, 1, 41000}, {4, 1, 1, 45000}},
         {9, 1000, 2, 40000},
         1,
         {{3, 1, 1, 39000}, {9, 1000, 2, 40000}, {4, 1, 1, 45000}}},
        {"global: a slower run of a charted player is not inserted",
         RECORDS_GLOBAL,
         {{9, 1000, 1, 41000}, {4, 1, 1, 45000}},
         {9, 1000, 2, 42000},
         1,
         {{9, 1000, 1, 41000}, {4, 1, 1, 45000}}},
        {"global: identical run returns its index",
         RECORDS_GLOBAL,
         {{9, 1000, 1, 41000}},
         {9, 1000, 1, 41000},
         0,
         {{9, 1000, 1, 41000}}},
        {"a run slower than a full chart falls off",
         RECORDS_LOCAL,
         full,
         {0, 1, 1, 999999},
         -1,
         fullAfter},
        {"a run slower than a full global chart falls off",
         RECORDS_GLOBAL,
         full,
         {8, 1, 1, 999999},
         -1,
         fullAfter},
    };
    for (const SCase& c : kCases) {
        CRecordTable table;
        for (const SRun& run : c.before)
            table.AddRecord(c.which, MakeRun(run));
        // The starting chart is built with AddRecord as well, so it is checked first; otherwise a
        // wrong start could be mistaken for a wrong insertion.
        ASSERT_EQ(Chart(table, c.which), c.before) << c.what;
        EXPECT_EQ(table.AddRecord(c.which, MakeRun(c.added)), c.position) << c.what;
        EXPECT_EQ(Chart(table, c.which), c.after) << c.what;
    }
}

TEST_F(RecordsTest, FindIndexTellsWhereAGlobalRunWouldGo) {
    CRecordTable table;
    table.AddRecord(RECORDS_GLOBAL, MakeRun({1, 1, 1, 100}));
    table.AddRecord(RECORDS_GLOBAL, MakeRun({2, 1, 1, 300}));
    EXPECT_EQ(table.FindIndex(RECORDS_GLOBAL, SReplayKey{7, 2, 1, 1, 300}), 1);
    // A run that is not charted gives the complement of its place: 200 belongs between 100 and
    // 300, at index 1, so the result is ~1, which is -2.
    EXPECT_EQ(table.FindIndex(RECORDS_GLOBAL, SReplayKey{7, 3, 1, 1, 200}), ~1);
    // Slower than both charted runs gives plain -1, not ~2, although the chart has room left.
    EXPECT_EQ(table.FindIndex(RECORDS_GLOBAL, SReplayKey{7, 3, 1, 1, 400}), -1);
    EXPECT_EQ(table.FindIndex(RECORDS_LOCAL, SReplayKey{7, 3, 1, 1, 200}), -1);
    EXPECT_EQ(table.FindPlayerRecord(RECORDS_GLOBAL, 2, 1)->t, 300u);
    EXPECT_EQ(table.GetRecord(RECORDS_GLOBAL, 2), nullptr);
    // Indexes outside the chart give null on both sides; 2 is the first one past the two records.
    EXPECT_EQ(table.GetRecord(RECORDS_GLOBAL, -1), nullptr);
}

TEST_F(RecordsTest, ChartChecksumAfterTrim) {
    CRecordTable table;
    table.AddRecord(RECORDS_GLOBAL, MakeRun({7, 1000, 20, 30}));
    EXPECT_EQ(Records_ChartChecksum(table.global), 997u); // 7 - 30 + 1000 + 20
    EXPECT_EQ(table.TrimAndCheck(20, 997), 1);
    table.AddRecord(RECORDS_GLOBAL, MakeRun({1, 2, 3, 4}));
    // The new run counts 1 - 4 + 2 + 3 = 2, and the values of the runs are joined by exclusive or:
    // 997 ^ 2 = 999.
    EXPECT_EQ(table.TrimAndCheck(20, 999), 1); // 997 ^ 2
    // The sum from before the second run no longer matches. A mismatch is reported as 0.
    EXPECT_EQ(table.TrimAndCheck(20, 997), 0);
    // The cut comes before the check: only the run with time 4 stays, and its value alone is 2.
    EXPECT_EQ(table.TrimAndCheck(1, 2), 1) << "cut to the fastest run, g=1 p=2 d=3 t=4";
    CRecordTable empty;
    EXPECT_EQ(empty.TrimAndCheck(20, 0), 1);
}

TEST_F(RecordsTest, RecordsPathFlattensFoldersIntoTheName) {
    char path[RECORDS_PATH_LENGTH];
    ASSERT_EQ(
        Records_BuildPath(path, sizeof(path), "U\\", "Levels\\Pack A\\", "Spiral", 255, nullptr),
        1);
    // The leading "Levels\" is dropped, further folders are joined with '_', and the id follows as
    // eight hex digits, 255 as 000000ff. A null extension leaves out the dot too.
    EXPECT_STREQ(path, "U\\Records\\Pack A_Spiral-[000000ff]");
    ASSERT_EQ(Records_BuildPath(path, sizeof(path), "U\\", "Levels\\A\\B\\", "Lv", 42, "rec"), 1);
    EXPECT_STREQ(path, "U\\Records\\A_B_Lv-[0000002a].rec");
    ASSERT_EQ(Records_BuildPath(path, sizeof(path), "U\\", "Levels\\", "Lv", 42, "replayDB"), 1);
    EXPECT_STREQ(path, "U\\Records\\Lv-[0000002a].replayDB");
    // A path that does not fit gives no file at all, never a cut name.
    const std::string deep(240, 'x');
    EXPECT_EQ(
        Records_BuildPath(path, sizeof(path), (deep + "\\").c_str(), "Levels\\", "Lv", 42, "rec"),
        0);
    // The buffer still held the previous name before this call, so a failure must also empty it.
    // The full path would have been 241 + 8 + 17 = 266 characters.
    EXPECT_STREQ(path, "");
}

TEST_F(RecordsTest, SaveAndLoadKeepBothChartsInOrder) {
    const std::string path = RecordsFolder() + "t.rec";
    {
        CRecordTable table;
        // The file does not exist yet, since SetUp clears the Records folder. Loading it still
        // ties the table to this path, which is where its runs are stored.
        table.Load(path.c_str(), nullptr);
        table.AddRecord(RECORDS_LOCAL, MakeRun({0, 1000, 5, 900}));
        table.AddRecord(RECORDS_LOCAL, MakeRun({0, 1001, 5, 800}));
        table.AddRecord(RECORDS_GLOBAL, MakeRun({3, 1, 5, 700}));
    }
    // A 16-byte head and three records make 76 bytes, so the records filter does not change the
    // length.
    EXPECT_EQ(std::filesystem::file_size(NativePath(path)), 16u + 3 * 20);
    CRecordTable loaded;
    loaded.Load(path.c_str(), nullptr);
    // The run of 800 was added second but comes first: charts are ordered by time.
    EXPECT_EQ(Chart(loaded, RECORDS_LOCAL),
              (std::vector<SRun>{{0, 1001, 5, 800}, {0, 1000, 5, 900}}));
    EXPECT_EQ(Chart(loaded, RECORDS_GLOBAL), (std::vector<SRun>{{3, 1, 5, 700}}));

    // Both charts empty: the file goes.
    loaded.Clear(RECORDS_LOCAL);
    loaded.Clear(RECORDS_GLOBAL);
    loaded.Save();
    EXPECT_FALSE(Exists(path));
    // Loading a file that is not there leaves an empty table.
    loaded.Load(path.c_str(), nullptr);
    EXPECT_EQ(loaded.GetCount(RECORDS_LOCAL), 0);
}

TEST_F(RecordsTest, ForeignRecordsFilesAreDeleted) {
    const std::string path = RecordsFolder() + "f.rec";
    // Two runs make a file of 16 + 40 = 56 bytes; a claim of three records would need 76. In the
    // last case the counts 2 and 0xFFFFFFFF add up to 1 in 32 bits, which would seem to fit, so
    // the sum must not wrap either.
    const std::vector<SRun> two = {{0, 1000, 1, 10}, {0, 1000, 1, 20}};
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"another settings generation", RecordsFile(kStamp + 1, 2, 0, two)},
        {"not a records file", {'Q', 'L', 'R', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"shorter than its head", {'Q', 'L', 'R', 'C', 1, 2}},
        {"more records than bytes", RecordsFile(kStamp, 3, 0, two)},
        // 20 x 0x0CCCCCCD wraps to 4 in 32 bits: the count must be taken in 64.
        {"counts that wrap in 32 bits", RecordsFile(kStamp, 0x0CCCCCCDu, 0, two)},
        {"global count beyond the file", RecordsFile(kStamp, 2, 0xFFFFFFFFu, two)},
    };
    for (const SCase& c : kCases) {
        // Written anew for each case, because the load before it deleted the file.
        WriteScrambled(path, c.bytes);
        CRecordTable table;
        table.Load(path.c_str(), nullptr);
        EXPECT_EQ(table.GetCount(RECORDS_LOCAL), 0) << c.what;
        EXPECT_EQ(table.GetCount(RECORDS_GLOBAL), 0) << c.what;
        EXPECT_FALSE(Exists(path)) << c.what;
    }
    // The counterpart: the same two runs with the right stamp and matching counts load, one into
    // each chart. This shows that the cases above failed because of their damage and not because
    // of the way the file is built.
    WriteScrambled(path, RecordsFile(kStamp, 1, 1, two));
    CRecordTable table;
    table.Load(path.c_str(), nullptr);
    EXPECT_EQ(table.GetCount(RECORDS_LOCAL), 1);
    EXPECT_EQ(table.GetCount(RECORDS_GLOBAL), 1);
}

TEST_F(RecordsTest, GameIdZeroIsRelabelledAndWrittenBack) {
    const std::string path = RecordsFolder() + "g.rec";
    WriteScrambled(path, RecordsFile(kStamp, 1, 1, {{0, 1000, 1, 10}, {0, 1000, 1, 20}}));
    // Must be set before the load, which puts this id in place of a stored 0 in both charts.
    gGameUID = 0x4455;
    {
        CRecordTable table;
        table.Load(path.c_str(), nullptr);
        EXPECT_EQ(table.GetRecord(RECORDS_LOCAL, 0)->g, 0x4455u);
        EXPECT_EQ(table.GetRecord(RECORDS_GLOBAL, 0)->g, 0x4455u);
    }
    // With the id back at 0 the load has nothing to relabel with, so 0x4455 can only have come
    // from the file.
    gGameUID = 0; // read back as stored
    CRecordTable table;
    table.Load(path.c_str(), nullptr);
    EXPECT_EQ(Chart(table, RECORDS_LOCAL), (std::vector<SRun>{{0x4455, 1000, 1, 10}}));
    EXPECT_EQ(Chart(table, RECORDS_GLOBAL), (std::vector<SRun>{{0x4455, 1000, 1, 20}}));
}

TEST_F(RecordsTest, CopyIsNeverSavedAndReplaceGameUIDRelabels) {
    const std::string path = RecordsFolder() + "c.rec";
    CRecordTable table;
    table.Load(path.c_str(), nullptr);
    table.AddRecord(RECORDS_LOCAL, MakeRun({0, 1000, 1, 10}));
    table.AddRecord(RECORDS_GLOBAL, MakeRun({0, 1000, 1, 10}));
    CRecordTable copy;
    copy.CopyFrom(table);
    // The copy takes the runs but not the path, so it has no file of its own to write.
    EXPECT_STREQ(copy.path, "");
    copy.Clear(RECORDS_LOCAL);
    copy.Clear(RECORDS_GLOBAL);
    // Saving a table with two empty charts normally deletes its file. The copy must not do that to
    // the original's.
    copy.Save();
    EXPECT_TRUE(Exists(path));
    table.ReplaceGameUID(0, 77);
    // The first table is still alive and Save was not called on it, so finding 77 here shows that
    // ReplaceGameUID writes the file itself.
    CRecordTable loaded;
    loaded.Load(path.c_str(), nullptr);
    EXPECT_EQ(Chart(loaded, RECORDS_GLOBAL), (std::vector<SRun>{{77, 1000, 1, 10}}));
}
