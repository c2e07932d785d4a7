#include "instruments.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kRate = static_cast<double>(kMusicSampleRate);

// Oscillators run on a 32-bit phase accumulator and a sine table with linear
// interpolation: exact, repeatable phase and far cheaper than calling sin per sample.
class CSineTable {
public:
    CSineTable() {
        for (int i = 0; i <= kSize; ++i)
            table_[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSize));
    }
    float At(uint32_t phase) const {
        const uint32_t index = phase >> (32 - kBits);
        const float fraction = static_cast<float>(phase & ((1u << (32 - kBits)) - 1)) /
                               static_cast<float>(1u << (32 - kBits));
        return table_[index] + fraction * (table_[index + 1] - table_[index]);
    }

private:
    static const int kBits = 12;
    static const int kSize = 1 << kBits;
    float table_[kSize + 1];
};

const CSineTable& Sine() {
    static const CSineTable table;
    return table;
}

uint32_t PhaseStep(double hz) {
    return static_cast<uint32_t>(hz / kRate * 4294967296.0);
}

double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// xorshift32, seeded per note.
class CNoise {
public:
    explicit CNoise(uint32_t seed) : state_(seed ? seed : 0x2545F491u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(static_cast<double>(state_) / 2147483647.5 - 1.0);
    }

private:
    uint32_t state_;
};

// Exponential decay by multiplication: 1/e after `seconds`.
float DecayFactor(double seconds) {
    return static_cast<float>(std::exp(-1.0 / (seconds * kRate)));
}

uint32_t Frames(double seconds) {
    return static_cast<uint32_t>(seconds * kRate);
}

// Equal-power pan gains.
void PanGains(float pan, float* left, float* right) {
    const double angle = 0.25 * kPi * (static_cast<double>(pan) + 1.0);
    *left = static_cast<float>(std::cos(angle));
    *right = static_cast<float>(std::sin(angle));
}

// Attack-release gate: a linear rise over `attack` frames, holds while the key is down,
// then a linear fall over `release` frames. Returns 0 once fully released.
float Gate(uint32_t i, uint32_t gate, uint32_t attack, uint32_t release) {
    float level = 1.0f;
    if (i < attack)
        level = static_cast<float>(i) / static_cast<float>(attack);
    if (i >= gate) {
        const uint32_t after = i - gate;
        if (after >= release)
            return 0.0f;
        level *= 1.0f - static_cast<float>(after) / static_cast<float>(release);
    }
    return level;
}

void RenderPad(const SNote& note, CLoopBuffer& out) {
    CLoopBuffer::CCursor cursor(out, note.startFrame);
    const CSineTable& sine = Sine();
    const double hz = MidiToHz(note.midiNote);
    const uint32_t attack = Frames(0.6);
    const uint32_t release = Frames(1.2);
    const uint32_t total = note.gateFrames + release;
    const int kHarmonics = 5;
    uint32_t phases[2][kHarmonics] = {};
    uint32_t steps[2][kHarmonics];
    float weights[kHarmonics];
    for (int h = 0; h < kHarmonics; ++h) {
        // Two copies 5 cents apart give the slow chorus of a string pad.
        steps[0][h] = PhaseStep(hz * (h + 1) * 1.0029);
        steps[1][h] = PhaseStep(hz * (h + 1) / 1.0029);
        weights[h] = static_cast<float>(1.0 / std::pow(h + 1.0, 1.6));
    }
    float gainLeft, gainRight;
    PanGains(note.pan, &gainLeft, &gainRight);
    for (uint32_t i = 0; i < total; ++i) {
        float sample = 0.0f;
        for (int h = 0; h < kHarmonics; ++h) {
            sample += weights[h] * (sine.At(phases[0][h]) + sine.At(phases[1][h]));
            phases[0][h] += steps[0][h];
            phases[1][h] += steps[1][h];
        }
        const float level = note.velocity * 0.5f * Gate(i, note.gateFrames, attack, release);
        // The two detuned copies sit a little apart in the stereo field.
        cursor.Add(level * sample * gainLeft, level * sample * gainRight);
    }
}

// Two-operator FM: a sine carrier whose phase a sine modulator bends; the modulation
// index decays faster than the tone, so the attack is bright and the tail mellow.
struct SFmVoice {
    double ratio;      // modulator / carrier frequency
    double indexStart; // modulation index at the strike
    double indexEnd;
    double indexDecay; // seconds
    double toneDecay;  // seconds
    double attack;     // seconds
    double release;    // seconds after the key is let go
    float level;
};

void RenderFm(const SNote& note, const SFmVoice& voice, CLoopBuffer& out) {
    CLoopBuffer::CCursor cursor(out, note.startFrame);
    const CSineTable& sine = Sine();
    const double hz = MidiToHz(note.midiNote);
    const uint32_t carrierStep = PhaseStep(hz);
    const uint32_t modulatorStep = PhaseStep(hz * voice.ratio);
    const uint32_t attack = Frames(voice.attack);
    const uint32_t release = Frames(voice.release);
    const uint32_t total = note.gateFrames + release;
    const float indexFall = DecayFactor(voice.indexDecay);
    const float toneFall = DecayFactor(voice.toneDecay);
    // One full turn of the phase accumulator is 2^32; an index of 1 radian bends the
    // carrier by 2^32 / 2 pi.
    const float radiansToPhase = static_cast<float>(4294967296.0 / (2.0 * kPi));
    float index = static_cast<float>(voice.indexStart - voice.indexEnd);
    float tone = 1.0f;
    uint32_t carrier = 0;
    uint32_t modulator = 0;
    float gainLeft, gainRight;
    PanGains(note.pan, &gainLeft, &gainRight);
    for (uint32_t i = 0; i < total; ++i) {
        const float bend = (index + static_cast<float>(voice.indexEnd)) * sine.At(modulator);
        const uint32_t phase =
            carrier + static_cast<uint32_t>(static_cast<int64_t>(bend * radiansToPhase));
        const float level =
            voice.level * note.velocity * tone * Gate(i, note.gateFrames, attack, release);
        const float sample = level * sine.At(phase);
        cursor.Add(sample * gainLeft, sample * gainRight);
        carrier += carrierStep;
        modulator += modulatorStep;
        index *= indexFall;
        tone *= toneFall;
    }
}

void RenderBass(const SNote& note, CLoopBuffer& out) {
    CLoopBuffer::CCursor cursor(out, note.startFrame);
    const CSineTable& sine = Sine();
    const double hz = MidiToHz(note.midiNote);
    const uint32_t step = PhaseStep(hz);
    const uint32_t attack = Frames(0.006);
    const uint32_t release = Frames(0.09);
    const uint32_t total = note.gateFrames + release;
    const float fall = DecayFactor(0.6);
    float tone = 1.0f;
    uint32_t phase = 0;
    for (uint32_t i = 0; i < total; ++i) {
        // A little second and third harmonic so the bass carries on small speakers.
        const float sample =
            sine.At(phase) + 0.30f * sine.At(phase * 2) + 0.10f * sine.At(phase * 3);
        const float level =
            note.velocity * (0.55f + 0.45f * tone) * Gate(i, note.gateFrames, attack, release);
        cursor.Add(0.5f * level * sample, 0.5f * level * sample);
        phase += step;
        tone *= fall;
    }
}

void RenderKick(const SNote& note, CLoopBuffer& out) {
    CLoopBuffer::CCursor cursor(out, note.startFrame);
    const CSineTable& sine = Sine();
    const uint32_t total = Frames(0.30);
    const float fall = DecayFactor(0.11);
    const float pitchFall = DecayFactor(0.03);
    float tone = 1.0f;
    float sweep = 1.0f;
    uint32_t phase = 0;
    for (uint32_t i = 0; i < total; ++i) {
        const double hz = 48.0 + 70.0 * sweep;
        const float attack = i < 64 ? static_cast<float>(i) / 64.0f : 1.0f;
        const float fadeOut = 1.0f - static_cast<float>(i) / static_cast<float>(total);
        const float sample = note.velocity * attack * tone * fadeOut * sine.At(phase);
        cursor.Add(0.5f * sample, 0.5f * sample);
        phase += PhaseStep(hz);
        tone *= fall;
        sweep *= pitchFall;
    }
}

// Noise through a one-pole high-pass: a hat tick (short) or a shaker brush (longer,
// softer attack).
void RenderNoise(const SNote& note, double decay, double attackSeconds, CLoopBuffer& out) {
    CLoopBuffer::CCursor cursor(out, note.startFrame);
    CNoise noise(note.seed);
    const uint32_t total = Frames(decay * 6.0);
    const uint32_t attack = Frames(attackSeconds) + 1;
    const float fall = DecayFactor(decay);
    float tone = 1.0f;
    float previousIn = 0.0f;
    float highPassed = 0.0f;
    float gainLeft, gainRight;
    PanGains(note.pan, &gainLeft, &gainRight);
    for (uint32_t i = 0; i < total; ++i) {
        const float in = noise.Next();
        highPassed = 0.6f * (highPassed + in - previousIn);
        previousIn = in;
        const float rise = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        const float fadeOut = 1.0f - static_cast<float>(i) / static_cast<float>(total);
        const float sample = note.velocity * rise * tone * fadeOut * highPassed;
        cursor.Add(sample * gainLeft, sample * gainRight);
        tone *= fall;
    }
}

} // namespace

void Instrument_Render(const SNote& note, CLoopBuffer& out) {
    switch (note.instrument) {
    case kInstrumentPad:
        RenderPad(note, out);
        break;
    case kInstrumentPiano:
        RenderFm(note, {1.0, 1.6, 0.25, 0.35, 1.4, 0.004, 0.25, 0.55f}, out);
        break;
    case kInstrumentBell:
        RenderFm(note, {3.5, 1.4, 0.1, 0.25, 0.9, 0.002, 0.4, 0.45f}, out);
        break;
    case kInstrumentPluck:
        RenderFm(note, {2.0, 2.2, 0.2, 0.06, 0.22, 0.002, 0.08, 0.5f}, out);
        break;
    case kInstrumentBass:
        RenderBass(note, out);
        break;
    case kInstrumentKick:
        RenderKick(note, out);
        break;
    case kInstrumentHat:
        RenderNoise(note, 0.018, 0.0005, out);
        break;
    case kInstrumentShaker:
        RenderNoise(note, 0.045, 0.012, out);
        break;
    }
}
