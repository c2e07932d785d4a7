// The sound data the build made (tools/soundmaker, tools/musicmaker) as the game reads
// it: out of "Tiltora.dat" in the game folder, through the game's own WAV and Ogg
// sources. Also: the pack gives back every staged file, and the tools give the same
// bytes when run again.
#include "core/vfs.h"
#include "inputaudio/oggsource.h"
#include "inputaudio/wavesource.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if defined(TILTORA_DATA_STAGE) && defined(TILTORA_SOUNDMAKER) && defined(TILTORA_MUSICMAKER) &&   \
    defined(TILTORA_PACKBUILDER)

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

const std::string kPackPath = std::string(TILTORA_GAME_DIR) + "/Tiltora.dat";

// The sound effects as the game spells them, each group weakest first.
const char* const kClickSounds[] = {"Sound/clickEnter.wav", "Sound/clickCancel.wav",
                                    "Sound/clickUpDown.wav", "Sound/clickLeftRight.wav"};
const char* const kWallSounds[] = {"Sound/Wall1.wav", "Sound/Wall2.wav", "Sound/Wall3.wav"};
const char* const kBallSounds[] = {"Sound/Low1.wav", "Sound/Low2.wav", "Sound/Hi1.wav",
                                   "Sound/Hi2.wav",  "Sound/Hi3.wav",  "Sound/Hi4.wav"};
const char* const kSpringSounds[] = {"Sound/Spring1.wav", "Sound/Spring2.wav", "Sound/Spring3.wav"};
const char* const kFinishSound = "Sound/finished.wav";

struct SMusic {
    const char* path; // as the music player opens it
    uint32_t loopFrames;
};
// 16 bars of 4 beats: at 80 beats a minute (33075 frames a beat) and at 112 (23625).
const SMusic kMusic[] = {{"sound/music/menu.ogg", 16 * 4 * 33075},
                         {"sound/music/ingame.ogg", 16 * 4 * 23625}};

int RunCommand(const std::string& command) {
    return std::system((command + " 2>&1").c_str());
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Every file below a folder, as paths relative to it with "/" between folders.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files.push_back(fs::relative(item.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// "Tiltora.dat" of the game folder mounted for one test, as Main_Init mounts it.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        pack = gFileSystem.MountPack(kPackPath.c_str(), nullptr, &gPackFilter);
        ASSERT_NE(pack, nullptr) << kPackPath << " does not mount";
    }
    void TearDown() override {
        if (pack)
            gFileSystem.Unmount(kPackPath.c_str());
    }

    // The whole sample of a WAV file through CWaveSource, checking the format the game's
    // static sounds expect: 16-bit PCM at 44.1 kHz, mono or stereo.
    static std::vector<int16_t> LoadWave(const char* path, int* channels) {
        CWaveSource source;
        EXPECT_EQ(source.Open(path), 1) << path;
        const WAVEFORMATEX* format = source.GetFormat();
        if (!format)
            return {};
        EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM) << path;
        EXPECT_EQ(format->wBitsPerSample, 16) << path;
        EXPECT_EQ(format->nSamplesPerSec, 44100u) << path;
        EXPECT_TRUE(format->nChannels == 1 || format->nChannels == 2) << path;
        EXPECT_EQ(format->nBlockAlign, format->nChannels * 2) << path;
        *channels = format->nChannels;
        std::vector<int16_t> samples(source.GetSize() / 2);
        EXPECT_EQ(source.Read(samples.data(), source.GetSize()), source.GetSize()) << path;
        return samples;
    }

    CPackArchive* pack = nullptr;
};

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

} // namespace

TEST_F(GameDataTest, EverySoundEffectLoadsAsShortCleanPcm) {
    std::vector<const char*> all(std::begin(kClickSounds), std::end(kClickSounds));
    all.insert(all.end(), std::begin(kWallSounds), std::end(kWallSounds));
    all.insert(all.end(), std::begin(kBallSounds), std::end(kBallSounds));
    all.insert(all.end(), std::begin(kSpringSounds), std::end(kSpringSounds));
    all.push_back(kFinishSound);
    for (const char* path : all) {
        SCOPED_TRACE(path);
        CVFile* file = gFileSystem.Open(path, "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_NE(file->entry, nullptr) << "read from disk, not from the pack";
        gFileSystem.Close(file);

        int channels = 0;
        const std::vector<int16_t> samples = LoadWave(path, &channels);
        ASSERT_FALSE(samples.empty());
        const double seconds = static_cast<double>(samples.size()) / channels / 44100.0;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 2.5);
        // Audible, not clipped, and no step at either end (the sample starts and stops
        // at silence, so playing or cutting it short never clicks).
        EXPECT_GT(Peak(samples), 8000);
        EXPECT_LT(Peak(samples), 32767);
        for (int c = 0; c < channels; ++c) {
            EXPECT_LE(std::abs(samples[c]), 64);
            EXPECT_LE(std::abs(samples[samples.size() - channels + c]), 64);
        }
    }
}

TEST_F(GameDataTest, LaterSamplesOfAnImpactGroupAreStrongerHits) {
    struct Group {
        const char* name;
        std::vector<const char*> paths;
    };
    const Group groups[] = {
        {"walls", {std::begin(kWallSounds), std::end(kWallSounds)}},
        {"balls", {std::begin(kBallSounds), std::end(kBallSounds)}},
        {"springs", {std::begin(kSpringSounds), std::end(kSpringSounds)}},
    };
    for (const Group& group : groups) {
        SCOPED_TRACE(group.name);
        int previousPeak = 0;
        for (const char* path : group.paths) {
            int channels = 0;
            const int peak = Peak(LoadWave(path, &channels));
            EXPECT_EQ(channels, 1) << path;
            EXPECT_GT(peak, previousPeak) << path;
            previousPeak = peak;
        }
    }
}

TEST_F(GameDataTest, MusicLoopsSeamlesslyThroughTheOggSource) {
    for (const SMusic& music : kMusic) {
        SCOPED_TRACE(music.path);
        COggSource source;
        ASSERT_EQ(source.Open(music.path), 1);
        const WAVEFORMATEX* format = source.GetFormat();
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->nChannels, 2);
        EXPECT_EQ(format->nSamplesPerSec, 44100u);
        const double seconds = music.loopFrames / 44100.0;
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 60.0);

        // One loop and one more second: the source restarts by itself at the end of the
        // stream, so the second that follows the loop must be its first second again,
        // sample for sample. That holds only when the stream decodes to exactly the
        // loop's length.
        const uint32_t extraFrames = 44100;
        const size_t frames = music.loopFrames + extraFrames;
        std::vector<int16_t> out(frames * 2);
        uint8_t* at = reinterpret_cast<uint8_t*>(out.data());
        size_t left = out.size() * 2;
        while (left > 0) {
            const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(left, 176400));
            ASSERT_EQ(source.Read(at, piece), piece);
            at += piece;
            left -= piece;
        }
        const size_t loopSamples = static_cast<size_t>(music.loopFrames) * 2;
        size_t mismatches = 0;
        for (size_t i = 0; i < extraFrames * 2; ++i)
            mismatches += out[loopSamples + i] != out[i];
        EXPECT_EQ(mismatches, 0u);

        // No click at the wrap: the step from the loop's last frame to its first is no
        // larger than the steps the music makes anyway, and small against its level.
        for (int c = 0; c < 2; ++c) {
            std::vector<int> steps;
            double energy = 0.0;
            for (size_t i = 1; i < music.loopFrames; ++i) {
                steps.push_back(std::abs(out[2 * i + c] - out[2 * (i - 1) + c]));
                energy += static_cast<double>(out[2 * i + c]) * out[2 * i + c];
            }
            std::sort(steps.begin(), steps.end());
            const int typicalLargeStep = steps[steps.size() * 99 / 100];
            const double rms = std::sqrt(energy / music.loopFrames);
            const int wrapStep = std::abs(out[c] - out[loopSamples - 2 + c]);
            EXPECT_GT(rms, 1000.0) << "channel " << c;
            EXPECT_LE(wrapStep, typicalLargeStep) << "channel " << c;
            EXPECT_LT(wrapStep, 0.25 * rms) << "channel " << c;
        }
    }
}

TEST_F(GameDataTest, ThePackGivesBackEveryStagedFile) {
    const std::vector<std::string> staged = FilesBelow(TILTORA_DATA_STAGE);
    ASSERT_FALSE(staged.empty());
    for (const std::string& name : staged) {
        SCOPED_TRACE(name);
        CVFile* file = gFileSystem.Open(name.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_NE(file->entry, nullptr) << "read from disk, not from the pack";
        std::vector<uint8_t> bytes(file->GetSize());
        EXPECT_EQ(file->Read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
        gFileSystem.Close(file);
        EXPECT_TRUE(bytes == ReadFileBytes(std::string(TILTORA_DATA_STAGE) + "/" + name));
    }
}

// The tools again, into a fresh folder: the same bytes as the build's staging folder, and
// the pack built from it the same as the game folder's.
TEST(GameDataBuild, ToolsWriteTheSameBytesAgain) {
    ScratchDir again("gamedata_again");
    const std::string stage = again.path() + "/stage";
    fs::create_directories(stage + "/Sound/music");
    int soundResult = -1, menuResult = -1, gameResult = -1;
    // The three runs are independent; side by side they take as long as the slowest.
    std::thread sounds(
        [&] { soundResult = RunCommand(Quoted(TILTORA_SOUNDMAKER) + " " + Quoted(stage)); });
    std::thread menu([&] {
        menuResult = RunCommand(Quoted(TILTORA_MUSICMAKER) + " menu " +
                                Quoted(stage + "/Sound/music/menu.ogg"));
    });
    std::thread game([&] {
        gameResult = RunCommand(Quoted(TILTORA_MUSICMAKER) + " ingame " +
                                Quoted(stage + "/Sound/music/ingame.ogg"));
    });
    sounds.join();
    menu.join();
    game.join();
    ASSERT_EQ(soundResult, 0);
    ASSERT_EQ(menuResult, 0);
    ASSERT_EQ(gameResult, 0);

    const std::vector<std::string> made = FilesBelow(stage);
    ASSERT_FALSE(made.empty());
    for (const std::string& name : made) {
        SCOPED_TRACE(name);
        const std::string built = std::string(TILTORA_DATA_STAGE) + "/" + name;
        ASSERT_TRUE(fs::exists(built)) << "the build did not stage it";
        EXPECT_TRUE(ReadFileBytes(stage + "/" + name) == ReadFileBytes(built));
    }

    // The pack of the build's staging folder, built once more.
    const std::string pack = again.path() + "/Tiltora.dat";
    ASSERT_EQ(RunCommand(Quoted(TILTORA_PACKBUILDER) + " -p VER=1.0 " + Quoted(TILTORA_DATA_STAGE) +
                         " " + Quoted(pack)),
              0);
    EXPECT_TRUE(ReadFileBytes(pack) == ReadFileBytes(kPackPath));
}

#endif
