// The sound system on SDL's audio drivers: dummy and disk (which writes what was played
// to a file), and no driver at all.
#include "inputaudio/sound.h"

#include "tests/inputaudio/soundfixtures.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Runs the sound system on SDL audio drivers picked through environment variables. Each test
// builds an AudioDriver before Sound_Init, because the driver name has to be in place when the
// device is opened; its destructor removes the variables again. One test names a driver that must
// fail and goes on calling the sound functions, one lets the disk driver record and measures how
// loud the file is, and one starts twice and stops.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        // With manual output the mix would advance only through DSoundMixer_Mix, and the disk
        // driver would have nothing to record.
        DSoundMixer_SetManualOutput(false);
        gDirectSoundCreate8 = DirectSoundCreate8; // as the DirectX loader resolves it
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST(SoundDevice, WithoutADeviceTheGameRunsSilent) {
    AudioDriver driver("no-such-driver");
    EXPECT_EQ(Sound_Init(soundtest::FakeWindow()), DSERR_NODRIVER);
    EXPECT_EQ(Sound_IsInitialised(), 0);
    EXPECT_EQ(Sound_GetDirectSound(), nullptr);
    testsupport::ScratchDir dir("sounddevice_silent");
    const std::string path = dir.File("click.wav");
    testsupport::WriteFileBytes(path, soundtest::PcmWav(1, 44100, 16, {1, 2, 3, 4}));
    CSound click;
    EXPECT_EQ(click.Load(path.c_str(), 0, 1), 0);
    EXPECT_EQ(click.listed, 0);
    click.Play();
    click.SetVolume(0.3f);
    Sound_SetSfxVolume(1.0f);
    Sound_UpdateStreams();
    CMusicPlayer player;
    player.Play(path.c_str(), 0);
    Sound_Close();
    EXPECT_EQ(gSoundList.count, 0u);
}

// The game's way: a WAV effect and streamed Ogg music, refilled by a 100 Hz loop while the
// disk driver writes the mix to a file in real time.
TEST(SoundDevice, DiskDriverRecordsAWavAndStreamedOgg) {
    testsupport::ScratchDir dir("sounddevice_disk");
    const std::string output = dir.File("played.raw");
    AudioDriver driver("disk");
    // SDL reads this name when it opens the disk device, so it must be set before Sound_Init.
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    ASSERT_EQ(Sound_Init(soundtest::FakeWindow()), 1);
    Sound_SetSfxVolume(0.6f);
    Sound_SetMusicVolume(0.3f);

    const std::string wav = dir.File("hit.wav");
    testsupport::WriteFileBytes(
        wav,
        soundtest::PcmWav(1, 22050, 16, soundtest::Samples16(std::vector<int16_t>(11025, 12000))));
    const std::string ogg = dir.File("music.ogg");
    testsupport::WriteFileBytes(ogg,
                                soundtest::EncodeOgg(soundtest::Sine(2, 22050, 440.0, 0.5), 44100));
    {
        CSound hit;
        ASSERT_EQ(hit.Load(wav.c_str(), 0, 1), 1);
        hit.Play();
        CMusicPlayer player;
        player.Play(ogg.c_str(), 0);
        ASSERT_NE(player.stream, nullptr);
        ASSERT_EQ(player.stream->buffers.count, 1u);
        // 80 passes of at least 10 ms give the device 0.8 s or more of real time.
        for (int frame = 0; frame < 80; ++frame) {
            Sound_UpdateStreams();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Closing comes before the file is read, and while hit and player still exist, so their
        // destructors run after the shutdown.
        Sound_Close();
    }
    const std::vector<uint8_t> played = testsupport::ReadFileBytes(output);
    // A frame is two 16-bit samples, 4 bytes, so 4410 frames are 0.1 s at 44100 Hz.
    ASSERT_GE(played.size(), 4u * 4410) << "less than 0.1 s was played";
    size_t loud = 0;
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        const int16_t sample = static_cast<int16_t>(played[i] | (played[i + 1] << 8));
        if (sample > 1000 || sample < -1000)
            ++loud;
    }
    // Half the byte count is the number of samples; more than a quarter of them must lie beyond
    // 1000 in either direction.
    EXPECT_GT(loud, played.size() / 2 / 4) << "the recording is mostly silent";
}

TEST(SoundDevice, DummyDriverStartsAndStops) {
    AudioDriver driver("dummy");
    ASSERT_EQ(Sound_Init(soundtest::FakeWindow()), 1);
    EXPECT_NE(Sound_GetDirectSound(), nullptr);
    EXPECT_EQ(DSoundMixer_GetOutputRate(Sound_GetDirectSound()), 44100u);
    EXPECT_EQ(Sound_GetSfxVolume(), 0.0f);
    EXPECT_EQ(Sound_GetMusicVolume(), 0.0f);
    // A second start replaces the first.
    ASSERT_EQ(Sound_Init(soundtest::FakeWindow()), 1);
    Sound_Close();
    EXPECT_EQ(Sound_IsInitialised(), 0);
}

} // namespace
