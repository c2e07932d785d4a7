/*
 * Exercises loading, saving and resetting of the settings file: the "QCFG" magic, then an
 * Lzhuf-packed body made of the options record and the blocks behind it. The helpers build bodies
 * by hand, pack them with SettingsFileOf and unpack stored ones with BodyOf, so a test can compare
 * bytes on both sides of Settings_Load and Settings_Save. The tests share gOptions, gGameUID, the
 * registered block handlers and one file in the scratch home. The fixture brings these to a known
 * state before each test, so a test has to set up what it needs after SetUp has run.
 */
#include "core/options.h"

#include "core/bytebuffer.h"
#include "core/lzhuf.h"
#include "tests/core/settingstesthome.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Appends the value low byte first, whatever the byte order of the machine: 0x12345678 becomes 78
// 56 34 12.
void PutU32(Bytes* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads back what PutU32 wrote. The top byte is cast before its shift because a byte of 0x80 or
// more, promoted to int, would be shifted into the sign bit. Indexing is unchecked, so offset + 3
// has to lie inside the vector.
uint32_t U32At(const Bytes& bytes, size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (uint32_t(bytes[offset + 3]) << 24);
}

Bytes RecordBytes(const COptions& options) {
    // The vector gets its full size first because Options_Encode receives a bare pointer and no
    // length.
    Bytes record(OPTIONS_RECORD_SIZE);
    Options_Encode(options, record.data());
    return record;
}

// A roster block as the player roster writes it.
Bytes PlayerBlock(uint32_t gameUid, uint32_t players, uint32_t deleted, uint32_t names) {
    // Five 32-bit numbers make a 20-byte header, then come 160 bytes per player, deleted or not,
    // and 72 per name. With 2 players, 1 deleted and 3 names that is 20 + 480 + 216 = 716 bytes.
    Bytes block;
    PutU32(&block, gameUid);
    PutU32(&block, 1000 + players + deleted);
    PutU32(&block, players);
    PutU32(&block, deleted);
    PutU32(&block, names);
    for (uint32_t i = 0; i < (players + deleted) * 160 + names * 72; ++i)
        block.push_back(static_cast<uint8_t>(i * 13 + 1));
    return block;
}

// Builds a 16-byte header, the magic and three numbers, then 8 filler bytes per sent pair and 12
// per world entry: SyncBlock(29000000, 2, 1) has 16 + 16 + 12 = 44 bytes.
Bytes SyncBlock(uint32_t stampMinute, uint32_t sent, uint32_t world) {
    Bytes block = {'Q', 'L', 'S', 'Y'};
    PutU32(&block, stampMinute);
    PutU32(&block, sent);
    PutU32(&block, world);
    for (uint32_t i = 0; i < sent * 8 + world * 12; ++i)
        block.push_back(static_cast<uint8_t>(i * 5 + 2));
    return block;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// "QCFG" and the packed body, as the game writes a settings file.
Bytes SettingsFileOf(const Bytes& body) {
    Bytes file = {'Q', 'C', 'F', 'G'};
    // Data that does not compress can grow when packed, so the buffer has an eighth and 1024 bytes
    // to spare: a 527-byte body gets 527 + 65 + 1024 = 1616 bytes.
    Bytes packed(body.size() + body.size() / 8 + 1024);
    const uint32_t n = Lzhuf_Encode(body.data(), static_cast<uint32_t>(body.size()), packed.data(),
                                    static_cast<uint32_t>(packed.size()));
    EXPECT_GT(n, 0u);
    file.insert(file.end(), packed.begin(), packed.begin() + n);
    return file;
}

// The unpacked body of a settings file.
Bytes BodyOf(const Bytes& file) {
    EXPECT_GE(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), "QCFG", 4), 0);
    // The unpacked length is read from the packed stream itself, which starts behind the 4-byte
    // magic. The decoder must then deliver exactly that many bytes, so a stream that ends early
    // shows up below.
    Bytes body(Lzhuf_GetLength(file.data() + 4, static_cast<uint32_t>(file.size() - 4)));
    const int32_t n = Lzhuf_Decode(file.data() + 4, static_cast<uint32_t>(file.size() - 4),
                                   body.data(), static_cast<uint32_t>(body.size()));
    EXPECT_EQ(n, static_cast<int32_t>(body.size()));
    return body;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = &settingstest::TestHome();
        // With no handlers registered the blocks count as unclaimed, which is the state most of
        // the tests here rely on.
        for (int block = 0; block < SETTINGS_BLOCK_COUNT; ++block)
            Settings_SetBlockHandlers(static_cast<ESettingsBlock>(block), nullptr);
        gOptions = gDefaultOptions;
        gGameUID = 0;
        // A fatal failure in SetUp makes gtest skip the test body, so no test stores or removes
        // settings files while the user folder is the working folder.
        ASSERT_STRNE(GetUserDataFolder(), ".\\");
        std::error_code ignored;
        fs::remove(home->SettingsFile(), ignored);
        fs::remove(home->SettingsFile() + ".bad", ignored);
    }
    // Handlers and globals outlive the fixture object. Some tests register handler structs that
    // are locals of the test body, so the registrations are dropped before another test loads or
    // saves.
    void TearDown() override {
        for (int block = 0; block < SETTINGS_BLOCK_COUNT; ++block)
            Settings_SetBlockHandlers(static_cast<ESettingsBlock>(block), nullptr);
        gOptions = gDefaultOptions;
        gGameUID = 0;
    }
    Bytes StoredFile() const { return testsupport::ReadFileBytes(home->SettingsFile()); }
    void Store(const Bytes& file) const { testsupport::WriteFileBytes(home->SettingsFile(), file); }

    settingstest::CTestHome* home = nullptr;
};

TEST_F(SettingsFileTest, UserFolderIsUnderTheDataHome) {
    EXPECT_EQ(std::string(GetUserDataFolder()),
              home->DataHome() + "\\Dremvo Interactive\\Tiltora to Win\\");
    EXPECT_TRUE(fs::is_directory(home->UserFolder()));
}

TEST_F(SettingsFileTest, FirstStartWritesDefaultsWithResetCounterOne) {
    // With no file present Load returns 0, yet it leaves defaults in gOptions and a new file on
    // disk. The 0 therefore means "reset", not "nothing usable".
    EXPECT_EQ(Settings_Load(), 0);
    EXPECT_EQ(gOptions.resetCount, 1);
    EXPECT_EQ(gOptions.screenWidth, 800u);
    EXPECT_EQ(gOptions.screenHeight, 600u);
    EXPECT_EQ(gOptions.screenBits, 32u);
    EXPECT_EQ(gOptions.fullScreen, 1u);
    EXPECT_EQ(gOptions.musicVolume, 0.3f);
    EXPECT_EQ(gOptions.soundVolume, 0.6f);
    EXPECT_EQ(gOptions.mouseSensitivity, 0.3f);
    EXPECT_EQ(gOptions.detail, 1.0f);
    EXPECT_EQ(gOptions.mirror, 1u);
    EXPECT_EQ(gOptions.autoSync, 1u);
    EXPECT_FALSE(fs::exists(home->SettingsFile() + ".bad")) << "no file is not a damaged file";

    const Bytes body = BodyOf(StoredFile());
    EXPECT_EQ(body[0x1E4], 1) << "the stored reset counter";
    gOptions = gDefaultOptions;
    // The return value is what tells a real load from a second reset here: a reset starting from
    // the defaults would also leave the counter at 1.
    EXPECT_EQ(Settings_Load(), 1);
    EXPECT_EQ(gOptions.resetCount, 1);
}

// Before the roster and the sync bookkeeping exist, their blocks are written in the
// form their owners read: an empty roster and an empty "QLSY" block.
TEST_F(SettingsFileTest, EmptyBlocksHaveTheirOwnersForm) {
    gGameUID = 0x4321;
    // The sync block stores its stamp in minutes. Taking the time on both sides of the save gives
    // a range, because the minute may turn over during the call.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr) / 60);
    ASSERT_EQ(Settings_Save(), 1);
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr) / 60);
    const Bytes body = BodyOf(StoredFile());
    // The record takes 528 bytes, so the roster header starts at 528 and the sync block at 548,
    // and the body ends at 564.
    ASSERT_EQ(body.size(), size_t(OPTIONS_RECORD_SIZE + 20 + 16));
    EXPECT_EQ(U32At(body, 528), 0x4321u) << "gGameUID";
    EXPECT_EQ(U32At(body, 532), 1000u) << "next player id";
    EXPECT_EQ(U32At(body, 536), 0u);
    EXPECT_EQ(U32At(body, 540), 0u);
    EXPECT_EQ(U32At(body, 544), 0u);
    EXPECT_EQ(std::memcmp(&body[548], "QLSY", 4), 0);
    EXPECT_GE(U32At(body, 552), before);
    EXPECT_LE(U32At(body, 552), after);
    EXPECT_EQ(U32At(body, 556), 0u);
    EXPECT_EQ(U32At(body, 560), 0u);
}

TEST_F(SettingsFileTest, SaveThenLoadGivesBackEverything) {
    gOptions.musicVolume = 0.55f;
    gOptions.windowRect[3] = 700;
    gOptions.usage[USAGE_LEVELS_FINISHED] = 7;
    std::strcpy(gOptions.controllerName, "Pad");
    gGameUID = 1234;
    ASSERT_EQ(Settings_Save(), 1);
    const COptions saved = gOptions;

    gOptions = gDefaultOptions;
    gGameUID = 0;
    ASSERT_EQ(Settings_Load(), 1);
    // Compares the whole struct after gOptions went back to the defaults. A field missing from the
    // file would still match if its value were the default, so a new field is covered only when it
    // gets another value at the top of this test.
    EXPECT_EQ(std::memcmp(&gOptions, &saved, sizeof(COptions)), 0);
    EXPECT_EQ(gGameUID, 1234u);
}

// A roster and bookkeeping written by the subsystems that own them survive a load and a
// save of a build in which those subsystems have not registered.
TEST_F(SettingsFileTest, UnclaimedBlocksAreWrittenBackUnchanged) {
    COptions stored = gDefaultOptions;
    stored.screenWidth = 1600;
    const Bytes roster = PlayerBlock(555, 2, 1, 3);
    ASSERT_EQ(roster.size(), 716u) << "2 players, 1 deleted, 3 names";
    const Bytes body = Concat({RecordBytes(stored), roster, SyncBlock(29000000, 2, 1)});
    Store(SettingsFileOf(body));

    ASSERT_EQ(Settings_Load(), 1);
    EXPECT_EQ(gOptions.screenWidth, 1600u);
    EXPECT_EQ(gGameUID, 555u);
    ASSERT_EQ(Settings_Save(), 1);
    // The comparison includes the sync stamp 29000000, so an unclaimed block keeps its old stamp
    // and does not get the current minute, as a newly made empty block does.
    EXPECT_EQ(BodyOf(StoredFile()), body);
}

TEST_F(SettingsFileTest, BodyEndingAfterTheRecordKeepsTheBlocksAsTheyWere) {
    COptions stored = gDefaultOptions;
    stored.detail = 0.5f;
    Store(SettingsFileOf(RecordBytes(stored)));
    // Set just before the load: the body holds no roster, so there is nothing to replace this
    // value with, and 77 has to survive.
    gGameUID = 77;
    ASSERT_EQ(Settings_Load(), 1);
    EXPECT_EQ(gOptions.detail, 0.5f);
    EXPECT_EQ(gGameUID, 77u) << "the roster was not read";
    EXPECT_EQ(gOptions.resetCount, 0) << "not a reset";
}

// Every kind of damage resets the settings, raises the reset counter, keeps the
// mismatch counter, writes a fresh file at once and keeps the damaged one aside.
TEST_F(SettingsFileTest, DamagedFilesResetEverything) {
    COptions stored = gDefaultOptions;
    stored.resetCount = 3;
    stored.mismatchCount = 2;
    stored.installStamp = 0x12345678;
    stored.screenWidth = 1024;
    const Bytes record = RecordBytes(stored);
    const Bytes valid =
        SettingsFileOf(Concat({record, PlayerBlock(9, 1, 0, 0), SyncBlock(1, 0, 0)}));

    Bytes badMagic = valid;
    badMagic[0] = 'X';
    Bytes hugeLength = {'Q', 'C', 'F', 'G'};
    // So close to 2^32 that adding a few bytes to it wraps around in 32 bits, and taken at its
    // word it would ask for a buffer of 4 GB.
    PutU32(&hugeLength, 0xFFFFFFF0u);
    hugeLength.resize(64, 0xAB);
    Bytes justTooLong = {'Q', 'C', 'F', 'G'};
    PutU32(&justTooLong, SETTINGS_MAX_BODY_SIZE + 1);
    justTooLong.resize(64, 0);
    Bytes garbage = {'Q', 'C', 'F', 'G'};
    // The length field looks sensible and is longer than the record; only the bit stream behind it
    // is random. The generator has a fixed seed, so each run tests the same bytes.
    PutU32(&garbage, 600);
    std::mt19937 random(42);
    for (int i = 0; i < 300; ++i)
        garbage.push_back(static_cast<uint8_t>(random()));
    // The length field survives the cut and still promises the full body, but the packed data runs
    // out before that.
    const Bytes cutPacked(valid.begin(), valid.begin() + valid.size() / 2);
    Bytes playersOverflow = record;
    PutU32(&playersOverflow, 9);
    PutU32(&playersOverflow, 1000);
    PutU32(&playersOverflow, 3); // three profiles claimed, none there
    PutU32(&playersOverflow, 0);
    PutU32(&playersOverflow, 0);

    Bytes junkAfterRecord = record;
    for (int i = 0; i < 64; ++i)
        junkAfterRecord.push_back(static_cast<uint8_t>(random()));
    Bytes syncOverflow = SyncBlock(1, 0, 0);
    // Offset 8 is the low byte of the sent count, behind the magic (0 to 3) and the stamp (4 to
    // 7). Five pairs would need 40 bytes, and the block ends at its 16-byte header.
    syncOverflow[8] = 5; // five sent-time pairs claimed, none there

    // intactRecord: the record itself was read, so its reset counter (3) is the one
    // raised; otherwise the counter of whatever the damaged body held is raised.
    struct Case {
        const char* name;
        Bytes file;
        bool intactRecord;
    };
    const Case cases[] = {
        {"empty file", {}, true},
        {"wrong magic", badMagic, true},
        {"magic only", {'Q', 'C', 'F', 'G'}, true},
        {"length field cut", {'Q', 'C', 'F', 'G', 0x10, 0x02}, true},
        {"huge stored length", hugeLength, true},
        {"stored length beyond the limit", justTooLong, true},
        {"body shorter than the record", SettingsFileOf(Bytes(527, 1)), true},
        {"garbage bit stream", garbage, false},
        {"packed stream cut in half", cutPacked, false},
        {"junk after the record", SettingsFileOf(junkAfterRecord), true},
        {"roster claims more than the body", SettingsFileOf(playersOverflow), true},
        {"sync block with another magic",
         SettingsFileOf(Concat({record, PlayerBlock(9, 0, 0, 0), Bytes(16, 'Z')})), true},
        {"sync block claims more than the body",
         SettingsFileOf(Concat({record, PlayerBlock(9, 0, 0, 0), syncOverflow})), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gOptions = stored; // as if an earlier read had taken this record
        Store(c.file);
        EXPECT_EQ(Settings_Load(), 0);
        if (c.intactRecord) {
            // The stored counter is 3 and the reset adds one. For files whose record could not be
            // read at all, the 3 comes from the assignment to gOptions above.
            EXPECT_EQ(gOptions.resetCount, 4);
            EXPECT_EQ(gOptions.mismatchCount, 2);
        }
        EXPECT_EQ(gOptions.screenWidth, 800u);
        // Unlike the two counters, the install stamp is not carried over a reset.
        EXPECT_NE(gOptions.installStamp, 0x12345678u);
        EXPECT_EQ(gGameUID, 0u);
        EXPECT_EQ(testsupport::ReadFileBytes(home->SettingsFile() + ".bad"), c.file)
            << "the damaged file is kept aside";
        // This load overwrites gOptions, so it has to follow the checks of the reset values above.
        const Bytes rewritten = StoredFile();
        EXPECT_EQ(
            Settings_LoadFromMemory(rewritten.data(), static_cast<uint32_t>(rewritten.size())), 1)
            << "a fresh file replaced the damaged one";
    }
    // The control case: several of the damaged files were made from these bytes, so their refusal
    // comes from the damage and not from how the file was built.
    Store(valid);
    gOptions = gDefaultOptions;
    EXPECT_EQ(Settings_Load(), 1) << "the undamaged file loads";
    EXPECT_EQ(gOptions.screenWidth, 1024u);
}

// Bytes behind the last block are not read, so a body can be padded to any length.
TEST_F(SettingsFileTest, BodyLengthIsBoundedBeforeUnpacking) {
    const Bytes blocks =
        Concat({RecordBytes(gDefaultOptions), PlayerBlock(3, 0, 0, 0), SyncBlock(1, 0, 0)});
    // Both bodies hold the same valid blocks and differ by one padding byte, so the limit alone
    // decides: the maximum itself is accepted, one byte more is not.
    for (uint32_t length : {SETTINGS_MAX_BODY_SIZE, SETTINGS_MAX_BODY_SIZE + 1}) {
        SCOPED_TRACE(length);
        Bytes body = blocks;
        body.resize(length, 0);
        const Bytes file = SettingsFileOf(body);
        EXPECT_EQ(Settings_LoadFromMemory(file.data(), static_cast<uint32_t>(file.size())),
                  length <= SETTINGS_MAX_BODY_SIZE ? 1 : 0);
    }
}

// A reset raises 254 to 255, and the next one keeps 255 instead of wrapping around to 0.
TEST_F(SettingsFileTest, ResetCounterStopsAt255) {
    gOptions.resetCount = 254;
    Settings_ResetDefaults();
    EXPECT_EQ(gOptions.resetCount, 255);
    Settings_ResetDefaults();
    EXPECT_EQ(gOptions.resetCount, 255);
}

// The owners of the blocks are called in file order, each at the position its
// predecessor returned.
std::vector<std::string>* sCalls = nullptr;

template <int Block>
const uint8_t* SpyLoad(const uint8_t* data, uint32_t size) {
    // The size in the log is what remains of the body at this block, so the log shows the order of
    // the calls and also how far the earlier blocks advanced.
    sCalls->push_back("load" + std::to_string(Block) + ":" + std::to_string(size));
    // Each spy accepts a single byte, 0xB0 plus its block number, and returns the position behind
    // it. A null return means that the block refuses the data.
    if (size < 1 || data[0] != 0xB0 + Block)
        return nullptr;
    return data + 1;
}
template <int Block>
int SpySave(CByteBuffer* buffer) {
    sCalls->push_back("save" + std::to_string(Block));
    const uint8_t mark = static_cast<uint8_t>(0xB0 + Block);
    return buffer->Append(&mark, 1);
}
template <int Block>
void SpyReset() {
    sCalls->push_back("reset" + std::to_string(Block));
}

TEST_F(SettingsFileTest, RegisteredBlocksAreCalledInFileOrder) {
    std::vector<std::string> calls;
    // The handlers are plain functions without a context argument, so they reach the log through
    // this global. It has to be set before the first save.
    sCalls = &calls;
    const SSettingsBlockHandlers players = {SpyLoad<0>, SpySave<0>, SpyReset<0>};
    const SSettingsBlockHandlers syncBook = {SpyLoad<1>, SpySave<1>, SpyReset<1>};
    const SSettingsBlockHandlers sound = {SpyLoad<2>, SpySave<2>, SpyReset<2>};
    // Registered in another order than the file's, so the sequence in the log cannot come from the
    // order of registration.
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SOUND, &sound);
    Settings_SetBlockHandlers(SETTINGS_BLOCK_PLAYERS, &players);
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SYNCBOOK, &syncBook);

    ASSERT_EQ(Settings_Save(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"save0", "save1", "save2"}));
    const Bytes body = BodyOf(StoredFile());
    ASSERT_EQ(body.size(), size_t(OPTIONS_RECORD_SIZE + 3));
    EXPECT_EQ(body[528], 0xB0);
    EXPECT_EQ(body[529], 0xB1);
    EXPECT_EQ(body[530], 0xB2);

    calls.clear();
    ASSERT_EQ(Settings_Load(), 1);
    // Three bytes follow the record and each block takes one, which leaves sizes of 3, 2 and 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"load0:3", "load1:2", "load2:1"}));

    calls.clear();
    Settings_ResetDefaults();
    EXPECT_EQ(calls, (std::vector<std::string>{"reset0", "reset1", "reset2"}));

    calls.clear();
    // Block 0 accepts 0xB0. Block 1 expects 0xB1, finds 0xEE and returns null, so block 2 is not
    // asked to load and the next call in the log is a reset.
    Store(SettingsFileOf(Concat({RecordBytes(gDefaultOptions), Bytes{0xB0, 0xEE}})));
    EXPECT_EQ(Settings_Load(), 0) << "the second block refuses its bytes";
    EXPECT_EQ(calls[0], "load0:2");
    EXPECT_EQ(calls[1], "load1:1");
    EXPECT_EQ(calls[2], "reset0") << "a failing block resets them all";
    sCalls = nullptr;
}

int RefuseToSave(CByteBuffer*) {
    return 0;
}

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFile) {
    gOptions.screenWidth = 1920;
    ASSERT_EQ(Settings_Save(), 1);
    const Bytes before = StoredFile();

    // Only the save handler is filled in, because this test neither loads nor resets after
    // registering it.
    const SSettingsBlockHandlers failing = {nullptr, RefuseToSave, nullptr};
    Settings_SetBlockHandlers(SETTINGS_BLOCK_SYNCBOOK, &failing);
    // Changes a value in the record, so a save that wrote the file in spite of the refusing block
    // would show up as different bytes.
    gOptions.screenWidth = 640;
    EXPECT_EQ(Settings_Save(), 0);
    EXPECT_EQ(StoredFile(), before);

    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(home->UserFolder()))
        leftovers.push_back(entry.path().filename().string());
    // The list has to match exactly, so this also depends on SetUp having removed a ".bad" file
    // that an earlier test left.
    EXPECT_EQ(leftovers, std::vector<std::string>{"Tiltora.cfg"}) << "no temporary file left";
}

} // namespace
