// DirectSound over the software mixer, driven frame by frame without an audio device,
// plus one run through SDL's dummy audio driver.
#include "platform/dsound/dsound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A null window is refused by SetCooperativeLevel, so the tests pass a non-null handle that names
// no real window.
HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
}

// Derives the dependent fields so that they agree: 16-bit stereo gives a block of 2 * 16 / 8 = 4
// bytes and, at 44100 Hz, 176400 bytes a second. Tests that need an inconsistent format change a
// field afterwards.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Volumes and pans are in hundredths of a decibel, and amplitude is 10^(dB / 20), hence the
// divisor 2000. -602 gives about 0.5 and -2000 gives 0.1.
float Gain(LONG hundredths) {
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Runs each test against a device at priority level whose output is pulled by hand through Mix, so
// results depend on the number of frames asked for and not on time.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before DirectSoundCreate8, which would otherwise look for a real audio driver.
        DSoundMixer_SetManualOutput(true);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        for (IDirectSoundBuffer* buffer : made)
            buffer->Release();
        // SetUp may have stopped before there was a device to release.
        if (ds)
            ds->Release();
        DSoundMixer_SetManualOutput(false);
    }

    // The fixture owns the returned buffer and releases it in TearDown. By default the buffer can
    // change volume, pan and frequency; tests of missing controls pass their own caps.
    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, DWORD bytes,
                             DWORD caps = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                          DSBCAPS_CTRLFREQUENCY) {
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = caps;
        desc.dwBufferBytes = bytes;
        // The description takes a pointer to a non-const format, so the caller's const one is
        // copied first.
        WAVEFORMATEX copy = format;
        desc.lpwfxFormat = &copy;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (buffer)
            made.push_back(buffer);
        return buffer;
    }

    // Writes from offset 0 and asks for no second region, so count must not exceed the size of the
    // buffer.
    void Fill(IDirectSoundBuffer* buffer, const void* bytes, DWORD count) {
        void* region = nullptr;
        DWORD regionBytes = 0;
        ASSERT_EQ(buffer->Lock(0, count, &region, &regionBytes, nullptr, nullptr, 0), DS_OK);
        // Everything has to fit the first region, because that is the one region copied to.
        ASSERT_EQ(regionBytes, count);
        std::memcpy(region, bytes, count);
        ASSERT_EQ(buffer->Unlock(region, regionBytes, nullptr, 0), DS_OK);
    }

    // A 16-bit buffer holding one value in every sample.
    IDirectSoundBuffer* Constant(WORD channels, int16_t value, DWORD frames) {
        std::vector<int16_t> samples(static_cast<size_t>(frames) * channels, value);
        IDirectSoundBuffer* buffer =
            Make(Pcm(channels, 44100, 16), static_cast<DWORD>(samples.size() * 2));
        Fill(buffer, samples.data(), static_cast<DWORD>(samples.size() * 2));
        return buffer;
    }

    // The output is 16-bit stereo whatever the buffers hold, hence two samples per frame. The
    // vector starts at 12345 so that samples the mixer fails to write stand out, also where
    // silence is expected. Each call moves the cursors of the playing buffers on.
    std::vector<int16_t> Mix(DWORD frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
        EXPECT_EQ(DSoundMixer_Mix(ds, out.data(), frames), DS_OK);
        return out;
    }

    IDirectSound8* ds = nullptr;
    std::vector<IDirectSoundBuffer*> made;
};

TEST_F(DirectSoundTest, PrimaryBufferTakesTheGamesFormat) {
    // A primary buffer is described without size or format; its format is set afterwards with
    // SetFormat.
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX got = {};
    EXPECT_EQ(primary->GetFormat(&got, sizeof(got), nullptr), DS_OK);
    EXPECT_EQ(got.nSamplesPerSec, 44100u);
    EXPECT_EQ(got.nChannels, 2);
    // The primary format decides the rate at which the mixer produces its output.
    EXPECT_EQ(DSoundMixer_GetOutputRate(ds), 44100u);

    WAVEFORMATEX adpcm = format;
    // Nothing but the tag differs from the accepted format, so the refusal must come from the tag.
    adpcm.wFormatTag = 2;
    EXPECT_EQ(primary->SetFormat(&adpcm), DSERR_BADFORMAT);
    // Created without the fixture's helper and so released here.
    primary->Release();
}

// Does without the fixture, whose SetUp already grants the priority level that this test has to
// start without. It therefore switches manual output on and off itself.
TEST(DirectSoundLevels, PlayingNeedsACooperativeLevelAndThePrimaryFormatPriority) {
    DSoundMixer_SetManualOutput(true);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 64;
    WAVEFORMATEX format = Pcm(1, 44100, 16);
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    // No cooperative level has been set yet; creating the buffer was allowed, playing it is not.
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);

    DSBUFFERDESC primaryDesc = {};
    primaryDesc.dwSize = sizeof(primaryDesc);
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    WAVEFORMATEX output = Pcm(2, 22050, 16);
    // The normal level is enough to play a secondary buffer but not to change the output format.
    EXPECT_EQ(primary->SetFormat(&output), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary->SetFormat(&output), DS_OK);
    EXPECT_EQ(DSoundMixer_GetOutputRate(ds), 22050u);
    primary->Release();
    buffer->Release();
    ds->Release();
    DSoundMixer_SetManualOutput(false);
}

TEST_F(DirectSoundTest, CreateRefusesWhatTheMixerCannotPlay) {
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        DWORD bytes;
        DWORD caps;
        HRESULT expected;
    };
    // Four bits in one channel give a block size of 4 / 8 = 0 in integer arithmetic, besides the
    // tag that is not PCM.
    WAVEFORMATEX adpcm = Pcm(1, 22050, 4);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX badAlign = Pcm(2, 44100, 16);
    // 16-bit stereo needs 4 bytes per block, so 3 contradicts the other fields.
    badAlign.nBlockAlign = 3;
    // Each row breaks one thing and names the error expected for it. In "too small", 2 bytes are
    // less than a single 4-byte stereo frame.
    const Case cases[] = {
        {"non-PCM", adpcm, 1024, DSBCAPS_STATIC, DSERR_BADFORMAT},
        {"24-bit", Pcm(2, 44100, 24), 1200, DSBCAPS_STATIC, DSERR_BADFORMAT},
        {"six channels", Pcm(6, 44100, 16), 1200, DSBCAPS_STATIC, DSERR_BADFORMAT},
        {"rate below 100", Pcm(1, 50, 8), 100, DSBCAPS_STATIC, DSERR_BADFORMAT},
        {"block align", badAlign, 1200, DSBCAPS_STATIC, DSERR_BADFORMAT},
        {"too small", Pcm(2, 44100, 16), 2, DSBCAPS_STATIC, DSERR_INVALIDPARAM},
        {"3D control", Pcm(1, 44100, 16), 1024, DSBCAPS_CTRL3D, DSERR_CONTROLUNAVAIL},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = c.caps;
        desc.dwBufferBytes = c.bytes;
        WAVEFORMATEX format = c.format;
        desc.lpwfxFormat = &format;
        // A non-null start value shows that a refused creation also clears the output pointer.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.name;
        EXPECT_EQ(buffer, nullptr) << c.name;
    }
}

TEST_F(DirectSoundTest, MixesBuffersAndADuplicateAtTheirVolumesAndPans) {
    IDirectSoundBuffer* stereo = Constant(2, 10000, 4000);
    IDirectSoundBuffer* mono = Constant(1, 8000, 4000);
    IDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(stereo, &duplicate), DS_OK);
    // Handed to the fixture, since DuplicateSoundBuffer returns a reference of its own.
    made.push_back(duplicate);

    ASSERT_EQ(mono->SetPan(3010), DS_OK); // right: the left side drops by 30.1 dB
    // About half the amplitude: 10000 becomes roughly 5000.
    ASSERT_EQ(duplicate->SetVolume(-602), DS_OK);
    // A negative pan leaves the left side alone and lowers the right one, here by 20 dB to a
    // tenth.
    ASSERT_EQ(duplicate->SetPan(-2000), DS_OK);
    ASSERT_EQ(stereo->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(mono->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);

    const std::vector<int16_t> out = Mix(100);
    // Worked out, the left side is 10000 + 250 + 5000 = 15250 and the right side 10000 + 8000 +
    // 500 = 18500, both within the 16-bit range, so no clamping takes part.
    const float left = 10000.0f + 8000.0f * Gain(-3010) + 10000.0f * Gain(-602);
    const float right = 10000.0f + 8000.0f + 10000.0f * Gain(-602) * Gain(-2000);
    EXPECT_NEAR(out[0], left, 1.0f);
    EXPECT_NEAR(out[1], right, 1.0f);
    // Samples 198 and 199 are the last of the 100 frames; constant input must give the same output
    // from start to end.
    EXPECT_EQ(out[198], out[0]);
    EXPECT_EQ(out[199], out[1]);

    // The duplicate plays the original's samples with its own cursor and state.
    DWORD originalCursor = 0, duplicateCursor = 0;
    duplicate->Stop();
    // The duplicate was stopped after 100 frames, so these 50 move just the original: 150 * 4 =
    // 600 bytes against 400.
    Mix(50);
    stereo->GetCurrentPosition(&originalCursor, nullptr);
    duplicate->GetCurrentPosition(&duplicateCursor, nullptr);
    EXPECT_EQ(originalCursor, 150u * 4);
    EXPECT_EQ(duplicateCursor, 100u * 4);
    LONG volume = 0;
    stereo->GetVolume(&volume);
    // The volume set on the duplicate did not reach the original.
    EXPECT_EQ(volume, 0);
}

TEST_F(DirectSoundTest, MixSaturatesInsteadOfWrapping) {
    Constant(2, 30000, 100)->Play(0, 0, 0);
    Constant(2, 30000, 100)->Play(0, 0, 0);
    // Created but not played yet, so it takes no part in the first mix.
    Constant(1, -30000, 100);
    IDirectSoundBuffer* negative = made.back();
    std::vector<int16_t> out = Mix(10);
    // 30000 + 30000 = 60000 is held at 32767; wrapped to 16 bits it would come out as -5536.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);

    // Silences the positive pair, which still has frames left and would cancel the negative sum.
    for (IDirectSoundBuffer* buffer : made)
        buffer->Stop();
    negative->Play(0, 0, 0);
    IDirectSoundBuffer* second = Constant(1, -30000, 100);
    second->Play(0, 0, 0);
    out = Mix(10);
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[1], -32768);
}

TEST_F(DirectSoundTest, ResamplesOtherFormatsToTheOutput) {
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> expected; // left, right per output frame
    };
    // Each expected list runs one frame past the end of the sound, where the output must be
    // silent. For 8-bit input, 0xC0 gives (192 - 128) * 256 = 16384. At half rate the last sample
    // has no successor to blend with and is held, so 3000 appears for two frames. At double rate,
    // source frames 0 and 2 are used, giving 256, 512 and then 1280, 1536.
    const Case cases[] = {
        // 8-bit samples are unsigned around 0x80; mono feeds both sides.
        {"8-bit mono, same rate",
         Pcm(1, 44100, 8),
         {0x80, 0xC0, 0x40, 0xFF},
         {0, 0, 16384, 16384, -16384, -16384, 32512, 32512, 0, 0}},
        // Half the rate: every second output frame lies halfway between two samples.
        {"16-bit mono, half rate",
         Pcm(1, 22050, 16),
         {0x00, 0x00, 0xE8, 0x03, 0xD0, 0x07, 0xB8, 0x0B},
         {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500, 3000, 3000, 3000, 3000, 0,
          0}},
        // Twice the rate: every second sample is skipped.
        {"8-bit stereo, double rate",
         Pcm(2, 88200, 8),
         {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88},
         {256, 512, 1280, 1536, 0, 0}},
    };
    for (const Case& c : cases) {
        // Buffers of earlier cases stay alive until TearDown but have played to their end, so they
        // add nothing to this mix.
        IDirectSoundBuffer* buffer =
            Make(c.format, static_cast<DWORD>(c.bytes.size()), DSBCAPS_STATIC);
        Fill(buffer, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        buffer->Play(0, 0, 0);
        // Two expected values, left and right, make one output frame.
        const DWORD frames = static_cast<DWORD>(c.expected.size() / 2);
        const std::vector<int16_t> out = Mix(frames);
        EXPECT_EQ(out, c.expected) << c.name;
        // Starts with the playing bit set, so GetStatus has to clear it for the check to pass.
        DWORD status = 1;
        buffer->GetStatus(&status);
        EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u)
            << c.name << ": a one-shot buffer stops at its end";
    }
}

TEST_F(DirectSoundTest, FrequencyChangesThePitchAndZeroRestoresIt) {
    IDirectSoundBuffer* buffer = Constant(1, 1000, 1000);
    // Twice the buffer's own rate: 100 output frames use up 200 source samples of 2 bytes, which
    // puts the cursor at 400.
    EXPECT_EQ(buffer->SetFrequency(88200), DS_OK);
    buffer->Play(0, 0, 0);
    Mix(100);
    DWORD cursor = 0;
    buffer->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 200u * 2);
    // Setting the original frequency goes back to the rate of the format the buffer was created
    // with.
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    DWORD frequency = 0;
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    // The accepted range is 100 to 200000 Hz; 50 falls below it and 200001 is one past its top.
    EXPECT_EQ(buffer->SetFrequency(50), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(200001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, ControlsAreCheckedAgainstCapsAndRanges) {
    // The values tried on this buffer are within range, so the refusals come from the controls
    // missing in its caps.
    IDirectSoundBuffer* plain = Make(Pcm(1, 44100, 16), 64, DSBCAPS_STATIC);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    IDirectSoundBuffer* full = Make(Pcm(1, 44100, 16), 64);
    EXPECT_EQ(full->SetVolume(DSBVOLUME_MIN), DS_OK);
    // Volume can only attenuate: the range is -10000 to 0, and both 1 and -10001 fall just outside
    // it.
    EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetPan(DSBPAN_RIGHT), DS_OK);
    EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
    LONG pan = 0;
    // The refused value must leave the last accepted pan in place.
    full->GetPan(&pan);
    EXPECT_EQ(pan, DSBPAN_RIGHT);
    // Buffers of this layer are never lost.
    DWORD status = 0;
    full->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_BUFFERLOST, 0u);
    EXPECT_EQ(full->Restore(), DS_OK);
}

TEST_F(DirectSoundTest, VolumeMinIsSilence) {
    IDirectSoundBuffer* buffer = Constant(2, 20000, 100);
    // -10000 is 100 dB down, a factor of 0.00001, which turns 20000 into 0.2 and so into silence.
    buffer->SetVolume(DSBVOLUME_MIN);
    buffer->Play(0, 0, 0);
    const std::vector<int16_t> out = Mix(10);
    EXPECT_EQ(out, std::vector<int16_t>(20, 0));
}

TEST_F(DirectSoundTest, LockSplitsAtTheWrapAndDuplicatesShareTheSamples) {
    // 16 bytes hold eight 16-bit samples, small enough to check the whole contents after a wrapped
    // write.
    IDirectSoundBuffer* buffer = Make(Pcm(1, 44100, 16), 16);
    IDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(buffer, &duplicate), DS_OK);
    made.push_back(duplicate);

    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // From offset 12 there are 4 bytes left before the end, and the other 4 continue at the start
    // of the buffer.
    ASSERT_EQ(buffer->Lock(12, 8, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 4u);
    EXPECT_EQ(secondBytes, 4u);
    // The first two values go to the end of the buffer and the last two to its start, so in memory
    // 100 and 200 come first.
    const int16_t values[4] = {300, 400, 100, 200};
    std::memcpy(first, values, 4);
    std::memcpy(second, values + 2, 4);
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // The whole buffer through the duplicate: what the original wrote is there.
    ASSERT_EQ(
        duplicate->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER),
        DS_OK);
    ASSERT_EQ(firstBytes, 16u);
    EXPECT_EQ(secondBytes, 0u);
    int16_t got[8];
    std::memcpy(got, first, 16);
    // Nothing was written through this lock, so it is given back with a count of 0.
    ASSERT_EQ(duplicate->Unlock(first, 0, nullptr, 0), DS_OK);
    const int16_t expected[8] = {100, 200, 0, 0, 0, 0, 300, 400};
    EXPECT_EQ(std::memcmp(got, expected, 16), 0);

    // Offset 16 is one past the last byte and 17 bytes are more than the buffer holds. The Unlock
    // after them is given a pointer that did not come from Lock.
    EXPECT_EQ(buffer->Lock(16, 4, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 17, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(got, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, LoopingWrapsAndPositionsMoveByFrames) {
    const int16_t ramp[8] = {1, 1, 2, 2, 3, 3, 4, 4}; // four stereo frames
    IDirectSoundBuffer* buffer = Make(Pcm(2, 44100, 16), sizeof(ramp));
    Fill(buffer, ramp, sizeof(ramp));
    // Byte 8 is the start of the third frame, the one holding 3.
    ASSERT_EQ(buffer->SetCurrentPosition(8), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING),
              DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    // Five frames from the third one run 3, 4, then wrap to 1, 2, 3.
    const std::vector<int16_t> out = Mix(5);
    EXPECT_EQ(out, (std::vector<int16_t>{3, 3, 4, 4, 1, 1, 2, 2, 3, 3}));
    DWORD play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    // Starting at frame 2 and moving 5 gives 7, which wraps to frame 3 of 4, or byte 12. The write
    // cursor is reported at the same place, without a lead.
    EXPECT_EQ(play, 12u);
    EXPECT_EQ(write, 12u);
    // A position equal to the buffer size is already outside; the last valid frame starts at 12.
    EXPECT_EQ(buffer->SetCurrentPosition(sizeof(ramp)), DSERR_INVALIDPARAM);
    buffer->Stop();
    buffer->GetStatus(&status);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    EXPECT_EQ(Mix(2), std::vector<int16_t>(4, 0));
}

TEST_F(DirectSoundTest, ReferenceCountsKeepSharedSamplesAlive) {
    IDirectSoundBuffer* buffer = Constant(1, 500, 10);
    // This test releases the buffer itself, so the fixture must forget it or TearDown would
    // release it a second time.
    made.clear();
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    IDirectSoundBuffer* duplicate = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(buffer, &duplicate), DS_OK);
    // The original is gone at this point, while the samples live on because the duplicate still
    // uses them.
    EXPECT_EQ(buffer->Release(), 0u);
    duplicate->Play(0, 0, 0);
    const std::vector<int16_t> out = Mix(2);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(duplicate->Release(), 0u);
    // The count is back at one afterwards, the reference that TearDown gives up.
    EXPECT_EQ(ds->AddRef(), 2u);
    EXPECT_EQ(ds->Release(), 1u);
}

TEST_F(DirectSoundTest, MixerRunsWhileAnotherThreadRefills) {
    // The refill writes through Lock/Unlock while the mixer thread keeps mixing. A region
    // lands whole between two mixes, so every mixed block holds a single round's value.
    std::vector<int16_t> samples(4096 * 2, 7);
    // 4096 frames are exactly eight blocks of 512, so a mixed block never straddles the loop
    // point.
    IDirectSoundBuffer* buffer = Make(Pcm(2, 44100, 16), 4096 * 4);
    Fill(buffer, samples.data(), 4096 * 4);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // Both values are shared between the two threads, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> tornBlocks{0};
    std::thread mixer([&] {
        std::vector<int16_t> out(512 * 2);
        while (!stop) {
            DSoundMixer_Mix(ds, out.data(), 512);
            // A block counts as torn once, at the first sample that differs from its first one.
            for (int16_t value : out)
                if (value != out[0]) {
                    ++tornBlocks;
                    break;
                }
        }
    });
    for (int round = 0; round < 200; ++round) {
        void* region = nullptr;
        DWORD bytes = 0;
        ASSERT_EQ(buffer->Lock(0, 4096 * 4, &region, &bytes, nullptr, nullptr, 0), DS_OK);
        auto* values = static_cast<int16_t*>(region);
        // The region is counted in bytes and filled in 16-bit samples.
        for (DWORD i = 0; i < bytes / 2; ++i)
            values[i] = static_cast<int16_t>(round);
        ASSERT_EQ(buffer->Unlock(region, bytes, nullptr, 0), DS_OK);
    }
    // The mixer thread must have ended before the count is read and before TearDown releases the
    // buffer and device it uses.
    stop = true;
    mixer.join();
    EXPECT_EQ(tornBlocks.load(), 0);
}

// With no audio driver there is no device: creation fails and the game runs silent.
TEST(DirectSoundDevice, NoDriverMeansNoDirectSound) {
    // Manual output would bypass the driver altogether, so it has to be off for the driver name to
    // matter.
    DSoundMixer_SetManualOutput(false);
    // Set before the device is created, because SDL looks at the variable when audio starts up.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    IDirectSound8* ds = reinterpret_cast<IDirectSound8*>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    // Removed again so that later tests in the same process do not inherit the bad driver name.
    unsetenv("SDL_AUDIODRIVER");
}

TEST(DirectSoundDevice, DummyDriverPlaysThroughTheDevice) {
    DSoundMixer_SetManualOutput(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_STATIC;
    // One second of 16-bit stereo; played in a loop, so the sound does not end while the test is
    // waiting.
    desc.dwBufferBytes = 44100 * 4;
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // The device's own thread moves the play cursor; wait for it (bounded).
    DWORD cursor = 0;
    // Checks every 10 ms, at most 300 times, so about 3 seconds pass before a cursor that never
    // moves fails the test.
    for (int i = 0; i < 300 && cursor == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetCurrentPosition(&cursor, nullptr);
    }
    EXPECT_GT(cursor, 0u);
    buffer->Release();
    ds->Release();
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
