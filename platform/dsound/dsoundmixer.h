// Inside the DirectSound layer: the software mixer and the audio output it feeds.
// Nothing outside platform/dsound*.cpp includes this.
#pragma once

#include "platform/dsound/dsound.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dsmix {

// The samples of a secondary buffer, shared by the buffer and its duplicates.
struct SampleStore {
    std::vector<uint8_t> bytes;
};

// What the mixer needs of one secondary buffer. Every field that changes while the
// buffer can be mixed is read and written under Mixer::lock.
struct Voice {
    std::shared_ptr<SampleStore> samples;
    WORD channels = 2;
    WORD bitsPerSample = 16;
    WORD blockAlign = 4;
    DWORD frameCount = 0; // whole frames in the buffer
    DWORD frequency = 44100;
    uint64_t position = 0; // in frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

// Hundredths of a decibel to an amplitude factor; DSBVOLUME_MIN and below are silence.
float GainFromHundredthsDb(LONG hundredths);

// The left and right factors of a volume and a pan: a positive pan attenuates the left
// channel by that many hundredths of a dB, a negative pan the right one.
void StereoGains(LONG volume, LONG pan, float* left, float* right);

// The mixer of one DirectSound object. Its lock is held only for short steps (mixing
// one block, moving a cursor, copying a locked region in or out), never while a caller
// decodes into a locked region, and the audio device's own lock is never taken here.
class Mixer {
public:
    std::mutex lock;

    // Under the lock.
    DWORD outputRate = 44100;
    float masterLeft = 1.0f;
    float masterRight = 1.0f;

    void Attach(Voice* voice);
    void Detach(Voice* voice);

    // Mixes frames of 16-bit stereo into output, saturating; advances every playing voice.
    void Mix(int16_t* output, DWORD frames);

private:
    void MixVoice(Voice& voice, DWORD frames);

    std::vector<Voice*> voices_;
    std::vector<float> accumulator_;
};

// The audio device behind a DirectSound object (dsounddevice.cpp, over SDL2). Open
// returns 0 when there is no audio driver or no default device.
uint32_t Output_Open(Mixer* mixer, DWORD rate);
void Output_Close(uint32_t device);

} // namespace dsmix
