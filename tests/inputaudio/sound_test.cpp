// Sound objects and the sound system over the mixer, mixed frame by frame.
#include "inputaudio/sound.h"

#include "inputaudio/oggsource.h"
#include "tests/inputaudio/soundfixtures.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using soundtest::NumberedFrames;
using soundtest::PcmWav;
using soundtest::Samples16;
using soundtest::SoundSystemTest;

// The expected values follow 2000 * log10(linear), cut toward zero and held between -10000 and 0.
// For 0.5 that is -602.06, so -602; for 0.18 it is -1489.45, so -1489. Zero and negative input has
// no logarithm and takes the floor, and input above 1 gives 0 since DirectSound cannot amplify.
TEST(SoundVolume, LinearVolumeToHundredthsOfADecibel) {
    struct Case {
        float linear;
        LONG expected;
    };
    const Case cases[] = {
        {1.0f, 0},
        {0.5f, -602},
        {0.25f, -1204},
        {0.1f, -1999}, // 0.1f lies just above 0.1
        {0.3f * 0.6f, -1489},
        {0.000011f, -9917},
        {0.00001f, -10000},
        {0.000001f, -10000},
        {0.0f, -10000},
        {-1.0f, -10000},
        {2.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sound_VolumeToHundredthsDb(c.linear), c.expected) << c.linear;
}

TEST(SoundVolume, PanToHundredthsOfADecibel) {
    struct Case {
        float pan;
        LONG expected;
    };
    const Case cases[] = {
        {0.0f, 0},      {1.0f, 3010}, {-1.0f, -3010},   {0.5f, 1760},
        {-0.5f, -1760}, {5.0f, 7781}, {1000.0f, 10000}, {-1000.0f, -10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sound_PanToHundredthsDb(c.pan), c.expected) << c.pan;
}

// Records what the sound code asks of a buffer.
class RecordingBuffer : public IDirectSoundBuffer {
public:
    // Kept in call order, so a test can check both the values and how many calls were made.
    std::vector<LONG> volumes;
    ULONG AddRef() override { return 1; }
    // Deletes nothing, so a test can keep the buffer on its stack while a CSound holds a pointer
    // to it.
    ULONG Release() override { return 0; }
    HRESULT GetFormat(LPWAVEFORMATEX, DWORD, DWORD*) override { return DS_OK; }
    // Status 0 means neither playing nor lost, so the sound code sees an idle buffer that needs no
    // restoring.
    HRESULT GetStatus(DWORD* status) override {
        *status = 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_UNSUPPORTED; }
    HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
    HRESULT GetVolume(LONG*) override { return DS_OK; }
    HRESULT SetVolume(LONG volume) override {
        volumes.push_back(volume);
        return DS_OK;
    }
    HRESULT GetPan(LONG*) override { return DS_OK; }
    HRESULT SetPan(LONG) override { return DS_OK; }
    HRESULT GetFrequency(DWORD*) override { return DS_OK; }
    HRESULT SetFrequency(DWORD) override { return DS_OK; }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
    HRESULT Lock(DWORD, DWORD, LPVOID*, DWORD*, LPVOID*, DWORD*, DWORD) override {
        return DSERR_UNSUPPORTED;
    }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_UNSUPPORTED; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Restore() override { return DS_OK; }
};

// The DirectSound object comes from the entry point the DirectX loader resolved, as the
// Direct3D and DirectInput objects do; without one the game runs silent.
int gResolvedCreates = 0;

// Forwards to the real function after counting, so Sound_Init gets a working device and the test
// can tell which route it took.
HRESULT CountingDirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer) {
    ++gResolvedCreates;
    return DirectSoundCreate8(device, directSound, outer);
}

// Uses no fixture because the entry point has to be replaced before Sound_Init runs. The pointer
// and the manual output mode are globals that outlive the test, so both are put back at the end.
TEST(SoundSystem, StartsThroughTheResolvedEntryPoint) {
    DSoundMixer_SetManualOutput(true);
    gResolvedCreates = 0;
    gDirectSoundCreate8 = CountingDirectSoundCreate8;
    EXPECT_EQ(Sound_Init(soundtest::FakeWindow()), 1);
    EXPECT_EQ(gResolvedCreates, 1);
    EXPECT_NE(Sound_GetDirectSound(), nullptr);
    Sound_Close();

    gDirectSoundCreate8 = nullptr; // the library was not loaded
    // Sound_Init returns 1 on success but a failing HRESULT here, which is nonzero as well, so a
    // plain truth test of the result would not tell the two apart.
    EXPECT_TRUE(FAILED(Sound_Init(soundtest::FakeWindow())));
    EXPECT_EQ(Sound_IsInitialised(), 0);
    EXPECT_EQ(Sound_GetDirectSound(), nullptr);
    Sound_Close();
    gDirectSoundCreate8 = DirectSoundCreate8;
    DSoundMixer_SetManualOutput(false);
}

// The helpers ask the DirectSound buffer itself instead of the CSound, so the tests see what
// reached the device and not what the sound object remembers.
class SoundTest : public SoundSystemTest {
protected:
    std::string WriteWav(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File(name);
        testsupport::WriteFileBytes(path, bytes);
        return path;
    }
    static LONG VolumeOf(IDirectSoundBuffer* buffer) {
        // Starts at 1, which no buffer can report because DirectSound volumes run from -10000 to
        // 0; a failed query therefore cannot pass for full volume.
        LONG volume = 1;
        buffer->GetVolume(&volume);
        return volume;
    }
    static DWORD CursorOf(IDirectSoundBuffer* buffer) {
        // The cursor is in bytes, so the tests multiply frames by the block size: 4 for 16-bit
        // stereo.
        DWORD cursor = 0;
        buffer->GetCurrentPosition(&cursor, nullptr);
        return cursor;
    }
    static bool IsPlaying(IDirectSoundBuffer* buffer) {
        DWORD status = 0;
        buffer->GetStatus(&status);
        // Tests the single bit, since a looping buffer reports a further flag along with it.
        return (status & DSBSTATUS_PLAYING) != 0;
    }
    testsupport::ScratchDir dir{soundtest::ScratchName("sound")};
};

TEST_F(SoundTest, MastersScaleVolumesAndZeroMutes) {
    const std::string path = WriteWav("click.wav", PcmWav(1, 44100, 16, Samples16({20000, 20000})));
    CSound click;
    ASSERT_EQ(click.Load(path.c_str(), 0, 1), 1);
    EXPECT_EQ(click.flags, SOUND_CTRL_VOLUME);
    EXPECT_EQ(click.frequency, 44100u);
    IDirectSoundBuffer* buffer = click.buffers[0];

    // After Sound_Init both masters are 0: everything is silent until the frame sets them.
    click.Play();
    EXPECT_EQ(VolumeOf(buffer), DSBVOLUME_MIN);
    Sound_SetSfxVolume(1.0f);
    EXPECT_EQ(VolumeOf(buffer), 0);
    Sound_SetSfxVolume(0.5f);
    EXPECT_EQ(VolumeOf(buffer), -602);
    // The sound's own volume and the master multiply before the conversion: 0.5 * 0.5 = 0.25,
    // which gives -1204.
    click.SetVolume(0.5f); // a single-buffer sound takes it at once
    EXPECT_EQ(VolumeOf(buffer), -1204);
    Sound_SetMusicVolume(0.0f); // the music master leaves effects alone
    EXPECT_EQ(VolumeOf(buffer), -1204);
    Sound_SetSfxVolume(0.0f);
    EXPECT_EQ(VolumeOf(buffer), DSBVOLUME_MIN);
}

// With several buffers, SetVolume only stores the value and copies already sounding keep theirs;
// each Play then applies it to the buffer it starts.
TEST_F(SoundTest, SeveralBufferSoundTakesItsVolumeAtTheNextPlay) {
    const std::string path = WriteWav("hit.wav", PcmWav(1, 44100, 16, Samples16({1, 2, 3, 4})));
    CSound hit;
    ASSERT_EQ(hit.Load(path.c_str(), 0, 2), 1);
    Sound_SetSfxVolume(1.0f);
    hit.Play();
    IDirectSoundBuffer* first = hit.buffers[0];
    EXPECT_EQ(VolumeOf(first), 0);
    hit.SetVolume(0.5f);
    EXPECT_EQ(VolumeOf(first), 0);
    // No frames have been mixed, so the first copy would still count as playing and the next Play
    // could take the second one. Stopping it makes it free to be chosen again.
    first->Stop();
    hit.Play();
    EXPECT_EQ(VolumeOf(first), -602);
}

TEST_F(SoundTest, ReapplyNudgesEachBufferSoTheDeviceTakesTheValue) {
    RecordingBuffer recorder;
    CSound sound;
    sound.buffers.Add(&recorder);
    // Registers the sound by hand, because Load would create real buffers. The list entry and the
    // listed flag have to agree, and both change under the lock since the watchdog thread works
    // beside the test.
    Sound_Lock();
    gSoundList.Add(&sound);
    sound.listed = 1;
    Sound_Unlock();
    Sound_SetSfxVolume(0.5f);
    // The value is approached from 10 above: -592 first, then the wanted -602. Both calls must
    // arrive, in this order, or the buffer would be left at the wrong volume.
    EXPECT_EQ(recorder.volumes, (std::vector<LONG>{-592, -602}));
    recorder.volumes.clear();
    Sound_SetSfxVolume(0.0f); // silence is nudged from just above it
    EXPECT_EQ(recorder.volumes, (std::vector<LONG>{-9990, -10000}));
    recorder.volumes.clear();
    // The music is muted by the master, not by the sound: 1.0 * 0.0 still gives the floor, and a
    // single call without a nudge carries it.
    sound.SetVolume(1.0f); // outside a re-apply: one call
    EXPECT_EQ(recorder.volumes, (std::vector<LONG>{-10000}));
    // Takes the hand-made entry off the list while the recorder still exists.
    sound.Release();
    EXPECT_EQ(sound.listed, 0);
}

TEST_F(SoundTest, FourPlaysOfATwoBufferSoundCutOneShort) {
    const std::string path =
        WriteWav("spring.wav", PcmWav(2, 44100, 16, Samples16(NumberedFrames(4000))));
    CSound spring;
    ASSERT_EQ(spring.Load(path.c_str(), 0, 2), 1);
    ASSERT_EQ(spring.buffers.count, 2u);
    EXPECT_EQ(spring.severalBuffers, 1);
    IDirectSoundBuffer* a = spring.buffers[0];
    IDirectSoundBuffer* b = spring.buffers[1];
    spring.Play();
    Mix(100);
    spring.Play();
    Mix(100);
    EXPECT_TRUE(IsPlaying(a));
    EXPECT_TRUE(IsPlaying(b));
    // The first copy has run through both mixes and the second through one, so they stand at 200
    // and 100 frames of 4 bytes. With 4000 frames in the file and 220 mixed in total, neither ends
    // by itself during the test.
    EXPECT_EQ(CursorOf(a), 200u * 4);
    EXPECT_EQ(CursorOf(b), 100u * 4);
    for (int play = 3; play <= 4; ++play) {
        const DWORD beforeA = CursorOf(a), beforeB = CursorOf(b);
        spring.Play();
        // A restart shows as a cursor that was beyond 0 and is back at 0. Comparing the two flags
        // for inequality demands exactly one restart without fixing which copy is chosen.
        const bool aRestarted = CursorOf(a) == 0 && beforeA != 0;
        const bool bRestarted = CursorOf(b) == 0 && beforeB != 0;
        EXPECT_NE(aRestarted, bRestarted) << "play " << play << " restarts exactly one copy";
        EXPECT_TRUE(IsPlaying(a));
        EXPECT_TRUE(IsPlaying(b));
        // Moves the restarted copy off 0; otherwise the next round could not tell a fresh restart
        // from a cursor that had never moved.
        Mix(10);
    }
}

TEST_F(SoundTest, UnusableFilesGiveListedSilentSounds) {
    std::vector<uint8_t> adpcm = soundtest::WavBuilder()
                                     .Format(2, 1, 22050, 4, {0xF4, 0x01})
                                     .Chunk("data", {1, 2, 3, 4})
                                     .Bytes();
    const std::string nonPcm = WriteWav("adpcm.wav", adpcm);
    const std::string notOgg = WriteWav("fake.ogg", PcmWav(1, 22050, 16, {0, 0}));
    struct Case {
        const char* name;
        std::string path;
        bool stream;
    };
    const Case cases[] = {
        {"missing WAV", dir.File("missing.wav"), false},
        {"non-PCM WAV, refused by DirectSound", nonPcm, false},
        {"music that is not Ogg Vorbis", notOgg, true},
        {"missing music", dir.File("missing.ogg"), true},
    };
    // Both masters are at full volume, so the silence checked below comes from the missing buffers
    // and not from muting.
    Sound_SetSfxVolume(1.0f);
    Sound_SetMusicVolume(1.0f);
    // Each sound lives for one round, so a list count of exactly 1 also shows that the previous
    // one removed itself. A failed load still lists the sound, and Play, SetVolume and the stream
    // update must all cope with having no buffers.
    for (const Case& c : cases) {
        CSound sound;
        const int ok =
            c.stream ? sound.OpenStream(c.path.c_str(), 0) : sound.Load(c.path.c_str(), 0, 2);
        EXPECT_EQ(ok, 0) << c.name;
        EXPECT_EQ(sound.buffers.count, 0u) << c.name;
        EXPECT_EQ(sound.listed, 1) << c.name;
        ASSERT_EQ(gSoundList.count, 1u) << c.name;
        EXPECT_EQ(gSoundList[0], &sound) << c.name;
        sound.Play();
        sound.SetVolume(0.5f);
        Sound_UpdateStreams();
        EXPECT_EQ(Mix(4), std::vector<int16_t>(8, 0)) << c.name;
    }
    EXPECT_EQ(gSoundList.count, 0u); // each destructor took its sound off the list
}

TEST_F(SoundTest, StaticSoundHoldsTheWholeSample) {
    const std::vector<int16_t> frames = NumberedFrames(300);
    const std::string path = WriteWav("finished.wav", PcmWav(2, 44100, 16, Samples16(frames)));
    CSound jingle;
    ASSERT_EQ(jingle.Load(path.c_str(), 0, 1), 1);
    // 300 stereo frames of 4 bytes.
    EXPECT_EQ(jingle.bufferSize, 1200u);
    Sound_SetSfxVolume(1.0f);
    jingle.Play();
    // Ten frames more than the file holds, so a static sound that looped would show up as nonzero
    // samples at the end. At full volume the mixer passes samples through unchanged, which allows
    // an exact comparison.
    std::vector<int16_t> out = Mix(310);
    std::vector<int16_t> expected = frames;
    expected.resize(620, 0); // played once, then silence
    EXPECT_EQ(out, expected);
}

// The stream's refill follows the play cursor around the one-second buffer: the mixed
// output is the source looped without a gap, and the write offset crosses the wrap the
// way the refill describes (to the end first, then from the start).
TEST_F(SoundTest, StreamRefillsAcrossTheBufferWrap) {
    // Does not divide the 44100 frames of the buffer, so the loop point of the music lands at a
    // different place on each trip around it.
    const int sourceFrames = 10007;
    const std::vector<int16_t> frames = NumberedFrames(sourceFrames);
    const std::string path = WriteWav("music.wav", PcmWav(2, 44100, 16, Samples16(frames)));
    CSound music;
    ASSERT_EQ(music.OpenStream(path.c_str(), 0), 1);
    EXPECT_EQ(music.flags, SOUND_STREAMED | SOUND_CTRL_VOLUME);
    EXPECT_EQ(music.streamed, 1);
    EXPECT_EQ(music.bufferSize, SOUND_STREAM_BUFFER_BYTES);
    Sound_SetMusicVolume(1.0f);
    music.PlayLooped();

    std::vector<int16_t> out;
    // Mixing comes before refilling because the refill only replaces what the play cursor has
    // already passed.
    auto mixAndRefill = [&](DWORD count) {
        const std::vector<int16_t> block = Mix(count);
        out.insert(out.end(), block.begin(), block.end());
        Sound_UpdateStreams();
    };
    // The buffer starts out full with the write offset at 0, so this refill covers the 30000
    // frames just played and stops at the cursor, 30000 * 4 = 120000 bytes in.
    mixAndRefill(30000);
    EXPECT_EQ(music.streamWriteOffset, 120000u);
    // 60000 - 44100 = 15900. The free space now lies in two parts and one update fills only the
    // first, after which the offset wraps to 0.
    mixAndRefill(30000); // the cursor wrapped to frame 15900: refill to the end only
    EXPECT_EQ(music.streamWriteOffset, 0u);
    Sound_UpdateStreams(); // then from the start up to the cursor
    EXPECT_EQ(music.streamWriteOffset, 15900u * 4);
    for (int frame = 0; frame < 100; ++frame)
        mixAndRefill(735); // a 60 Hz main loop
    ASSERT_EQ(out.size(), size_t(30000 + 30000 + 100 * 735) * 2);
    size_t wrong = 0;
    // The index runs over samples, not frames, so the modulo uses the 20014 samples of one pass.
    // The 133500 frames mixed make more than 13 passes, and each join is compared too.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != frames[i % frames.size()])
            ++wrong;
    EXPECT_EQ(wrong, 0u);
}

// The main loop stops refilling; the watchdog thread steps in within a few hundred ms.
TEST_F(SoundTest, WatchdogRefillsWhenTheMainLoopStalls) {
    const std::vector<int16_t> frames = NumberedFrames(5003);
    const std::string path = WriteWav("stall.wav", PcmWav(2, 44100, 16, Samples16(frames)));
    CSound music;
    ASSERT_EQ(music.OpenStream(path.c_str(), 0), 1);
    Sound_SetMusicVolume(1.0f);
    music.PlayLooped();
    Sound_UpdateStreams(); // the last refill of the main loop
    // Plays 20000 frames with no update afterwards, so the write offset stays at 0 until the
    // watchdog acts.
    const std::vector<int16_t> head = Mix(20000);

    uint32_t offset = 0;
    // Polls for up to about 3 seconds in steps of 10 ms and stops at the first refill, so a slow
    // machine gets time without slowing a normal run. The offset is read under the lock because
    // the watchdog thread writes it.
    for (int wait = 0; wait < 300 && offset == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Sound_Lock();
        offset = music.streamWriteOffset;
        Sound_Unlock();
    }
    EXPECT_EQ(offset, 20000u * 4) << "no refill while the main loop stalled";
    // What the watchdog wrote continues the music.
    const std::vector<int16_t> more = Mix(44100);
    size_t wrong = 0;
    for (size_t i = 0; i < more.size(); ++i)
        if (more[i] != frames[(head.size() + i) % frames.size()])
            ++wrong;
    EXPECT_EQ(wrong, 0u);
}

// Ogg music through the stream: the mixed output is the decoded music looped, and the
// loop point has no gap.
TEST_F(SoundTest, OggStreamLoopsWithoutAGap) {
    const long musicFrames = 20011;
    const std::string path = dir.File("loop.ogg");
    testsupport::WriteFileBytes(
        path, soundtest::EncodeOgg(soundtest::Sine(2, musicFrames, 523.0, 0.4), 44100));
    // A second decoder supplies the expected samples. Comparing decoded with decoded avoids a
    // tolerance for the lossy encoding, and reading exactly one pass of 20011 * 4 = 80044 bytes
    // keeps the reference free of any looping.
    COggSource reference;
    ASSERT_EQ(reference.Open(path.c_str()), 1);
    std::vector<int16_t> decoded(musicFrames * 2);
    ASSERT_EQ(reference.Read(decoded.data(), musicFrames * 4), uint32_t(musicFrames * 4));

    CSound music;
    ASSERT_EQ(music.OpenStream(path.c_str(), 0), 1);
    Sound_SetMusicVolume(1.0f);
    music.PlayLooped();
    std::vector<int16_t> out;
    for (int frame = 0; frame < 200; ++frame) {
        const std::vector<int16_t> block = Mix(735);
        out.insert(out.end(), block.begin(), block.end());
        Sound_UpdateStreams();
    }
    // 200 * 735 = 147000 frames are about 7.3 passes, so the loop point is crossed seven times and
    // the one-second buffer wraps three times.
    ASSERT_GT(out.size(), decoded.size() * 7);
    size_t wrong = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != decoded[i % decoded.size()])
            ++wrong;
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SoundTest, CloseReleasesEverySound) {
    const std::string path = WriteWav("a.wav", PcmWav(1, 44100, 16, Samples16({5, 6})));
    // Allocated on the heap so that the sounds outlive Sound_Close and can be deleted after it, as
    // their owners would do.
    CSound* first = new CSound();
    CSound* second = new CSound();
    first->Load(path.c_str(), 0, 3);
    second->OpenStream(path.c_str(), 0);
    EXPECT_EQ(gSoundList.count, 2u);
    // Closing empties each listed sound but does not delete the objects: buffers, source and
    // listed are reset, so the later destructors find nothing left to release.
    Sound_Close();
    EXPECT_EQ(gSoundList.count, 0u);
    EXPECT_EQ(first->buffers.count, 0u);
    EXPECT_EQ(first->source, nullptr);
    EXPECT_EQ(second->listed, 0);
    EXPECT_EQ(Sound_IsInitialised(), 0);
    // Owners delete their sounds later; that touches nothing of the closed system.
    delete first;
    delete second;
    first = new CSound();
    // After closing, Load fails without listing the sound, unlike a bad file in a running system,
    // which leaves a listed silent one.
    EXPECT_EQ(first->Load(path.c_str(), 0, 1), 0);
    EXPECT_EQ(gSoundList.count, 0u);
    delete first;
    ASSERT_EQ(Sound_Init(soundtest::FakeWindow()), 1); // for TearDown
}

TEST_F(SoundTest, MusicPlayerRestartsOnlyWhenForcedOrSwitched) {
    const std::string menu = dir.File("menu.ogg");
    const std::string game = dir.File("ingame.ogg");
    testsupport::WriteFileBytes(menu,
                                soundtest::EncodeOgg(soundtest::Sine(2, 9000, 330.0, 0.3), 44100));
    testsupport::WriteFileBytes(game,
                                soundtest::EncodeOgg(soundtest::Sine(1, 9000, 220.0, 0.3), 22050));
    Sound_SetMusicVolume(1.0f);
    CMusicPlayer player;
    player.Play(menu.c_str(), 0);
    ASSERT_NE(player.stream, nullptr);
    EXPECT_STREQ(player.fileName, menu.c_str());
    // Kept to recognise the stream: if the player opened a new one, the buffer or its cursor would
    // differ.
    IDirectSoundBuffer* buffer = player.stream->buffers[0];
    EXPECT_TRUE(IsPlaying(buffer));
    Mix(1000);
    EXPECT_EQ(CursorOf(buffer), 4000u);

    // The same file without force must keep both the buffer and its position of 1000 * 4 = 4000
    // bytes.
    player.Play(menu.c_str(), 0); // the menu reopening: the music runs on
    ASSERT_NE(player.stream, nullptr);
    EXPECT_EQ(player.stream->buffers[0], buffer);
    EXPECT_EQ(CursorOf(buffer), 4000u);

    player.Play(menu.c_str(), 1); // forced: from the start
    ASSERT_NE(player.stream, nullptr);
    // Fetches the buffer from the player again, because a forced restart may have replaced the
    // stream and released the old buffer.
    EXPECT_EQ(CursorOf(player.stream->buffers[0]), 0u);
    EXPECT_TRUE(IsPlaying(player.stream->buffers[0]));
    // Moves the cursor off 0, so that a zero after the switch means a new start.
    Mix(500);

    player.Play(game.c_str(), 0); // another tune
    EXPECT_STREQ(player.fileName, game.c_str());
    ASSERT_NE(player.stream, nullptr);
    // The second tune is mono at 22050 Hz, so the format shows that the new file was opened and
    // the old stream was not reused.
    EXPECT_EQ(player.stream->format.nSamplesPerSec, 22050u);
    EXPECT_EQ(CursorOf(player.stream->buffers[0]), 0u);
    EXPECT_EQ(gSoundList.count, 1u); // the old stream is gone
}

} // namespace
