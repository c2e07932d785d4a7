/*
 * Sums the playing voices into a float accumulator and turns the sum into saturated 16-bit stereo.
 * The device callback calls Mix, which takes the lock, zeroes the accumulator and has MixVoice
 * resample each playing voice into it. Attach and Detach do not take the lock themselves, so the
 * caller must hold it. The voice list keeps bare pointers, so a voice must be detached before it
 * is destroyed.
 */
#include "platform/dsound/dsoundmixer.h"

#include <algorithm>
#include <cmath>

namespace dsmix {

float GainFromHundredthsDb(LONG hundredths) {
    if (hundredths <= DSBVOLUME_MIN)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    // A factor of ten in amplitude is 20 dB, or 2000 hundredths: -600 gives 10^-0.3, about 0.501.
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

void StereoGains(LONG volume, LONG pan, float* left, float* right) {
    // Pan only ever attenuates: volume -600 with pan 600 gives about 0.251 left and 0.501 right.
    const float gain = GainFromHundredthsDb(volume);
    *left = gain * (pan > 0 ? GainFromHundredthsDb(-pan) : 1.0f);
    *right = gain * (pan < 0 ? GainFromHundredthsDb(pan) : 1.0f);
}

void Mixer::Attach(Voice* voice) {
    voices_.push_back(voice);
}

void Mixer::Detach(Voice* voice) {
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

// One frame of a voice as two signed 16-bit-scale values; mono feeds both sides.
static inline void ReadFrame(const Voice& voice, const uint8_t* data, DWORD frame, float* left,
                             float* right) {
    const uint8_t* at = data + static_cast<size_t>(frame) * voice.blockAlign;
    if (voice.bitsPerSample == 8) {
        *left = static_cast<float>((static_cast<int>(at[0]) - 128) * 256);
        *right =
            voice.channels == 2 ? static_cast<float>((static_cast<int>(at[1]) - 128) * 256) : *left;
    } else {
        *left = static_cast<float>(static_cast<int16_t>(at[0] | (at[1] << 8)));
        *right = voice.channels == 2
                     ? static_cast<float>(static_cast<int16_t>(at[2] | (at[3] << 8)))
                     : *left;
    }
}

void Mixer::MixVoice(Voice& voice, DWORD frames) {
    if (!voice.samples || voice.frameCount == 0 || voice.frequency == 0)
        return;
    const uint8_t* data = voice.samples->bytes.data();
    // Position stays below this between frames, so the frame index read from its upper half is
    // always inside the buffer.
    const uint64_t end = static_cast<uint64_t>(voice.frameCount) << 32;
    // Source frames per output frame; at equal rates the fraction stays 0 and the samples
    // come through unchanged.
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / outputRate;
    const float left = voice.gainLeft * masterLeft;
    const float right = voice.gainRight * masterRight;
    float* out = accumulator_.data();
    for (DWORD i = 0; i < frames; ++i) {
        const DWORD frame = static_cast<DWORD>(voice.position >> 32);
        float l0, r0;
        ReadFrame(voice, data, frame, &l0, &r0);
        const uint32_t fraction = static_cast<uint32_t>(voice.position & 0xFFFFFFFFu);
        if (fraction != 0) {
            // Linear interpolation towards the next frame; a one-shot buffer holds its last.
            DWORD next = frame + 1;
            if (next >= voice.frameCount)
                next = voice.looping ? 0 : frame;
            float l1, r1;
            ReadFrame(voice, data, next, &l1, &r1);
            const float t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
            l0 += (l1 - l0) * t;
            r0 += (r1 - r0) * t;
        }
        out[2 * i] += l0 * left;
        out[2 * i + 1] += r0 * right;
        voice.position += step;
        if (voice.position >= end) {
            if (voice.looping) {
                // The remainder keeps the fraction across the wrap, so pitch does not drift: in a
                // 10-frame loop 10.25 becomes 0.25. It also copes with a step longer than the
                // whole buffer.
                voice.position %= end;
            } else {
                voice.playing = false;
                // Rewound for the next start; the rest of the block gets nothing from this voice.
                voice.position = 0;
                return;
            }
        }
    }
}

void Mixer::Mix(int16_t* output, DWORD frames) {
    std::lock_guard<std::mutex> guard(lock);
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (Voice* voice : voices_) {
        if (voice->playing)
            MixVoice(*voice, frames);
    }
    // Clamping waits until all voices are summed, so loud voices may cancel out first; a total of
    // 40000 becomes 32767.
    for (size_t i = 0; i < accumulator_.size(); ++i) {
        const float value = std::nearbyint(accumulator_[i]);
        output[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
}

} // namespace dsmix
