#include "effects.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kRate = static_cast<double>(kEffectSampleRate);
const double kHighestPartialHz = 20000.0;

// A small fixed-seed generator (xorshift32): the noise of each sound starts from its own
// seed, so one sound never changes when another one does.
class CNoise {
public:
    explicit CNoise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    // Uniform in -1..1.
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    uint32_t state_;
};

// One decaying sine partial of a struck body.
struct SPartial {
    double ratio;     // of the base frequency
    double amplitude; // at the strike
    double decay;     // seconds to fall by 1/e
};

int Frames(double seconds) {
    return static_cast<int>(seconds * kRate);
}

// A 1 ms raised-cosine attack and a 6 ms tail fade: no step at either end of the sample.
void ShapeEnds(std::vector<double>& samples) {
    const int attack = std::min<int>(Frames(0.001), static_cast<int>(samples.size()));
    for (int i = 0; i < attack; ++i)
        samples[i] *= 0.5 - 0.5 * std::cos(kPi * i / attack);
    const int tail = std::min<int>(Frames(0.006), static_cast<int>(samples.size()));
    const size_t end = samples.size();
    for (int i = 0; i < tail; ++i)
        samples[end - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / tail);
}

// Scales so that the loudest sample has the given magnitude.
void Normalise(std::vector<double>& samples, double peak) {
    double largest = 0.0;
    for (double s : samples)
        largest = std::max(largest, std::fabs(s));
    if (largest <= 0.0)
        return;
    const double gain = peak / largest;
    for (double& s : samples)
        s *= gain;
}

std::vector<float> ToFloat(const std::vector<double>& samples) {
    return std::vector<float>(samples.begin(), samples.end());
}

// A struck body: damped partials over a base frequency that sags slightly after the
// strike (a harder strike sags more), plus a short burst of low-passed noise for the
// contact itself.
struct SStrike {
    double baseHz;
    SPartial partials[4];
    double pitchSag;    // relative pitch raise at the strike, settling within ~10 ms
    double noiseLevel;  // of the contact burst
    double noiseDecay;  // seconds
    double noiseCutoff; // Hz of the one-pole low-pass on the burst
    double seconds;     // length of the sample
    uint32_t seed;
};

std::vector<double> RenderStrike(const SStrike& strike) {
    const int frames = Frames(strike.seconds);
    std::vector<double> out(frames, 0.0);
    double phases[4] = {};
    CNoise noise(strike.seed);
    const double lowPass = 1.0 - std::exp(-2.0 * kPi * strike.noiseCutoff / kRate);
    double filtered = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double hz = strike.baseHz * (1.0 + strike.pitchSag * std::exp(-t / 0.010));
        double sample = 0.0;
        for (size_t p = 0; p < 4; ++p) {
            const SPartial& partial = strike.partials[p];
            if (hz * partial.ratio > kHighestPartialHz)
                continue; // it would fold back below the Nyquist frequency as a false tone
            phases[p] += 2.0 * kPi * hz * partial.ratio / kRate;
            sample += partial.amplitude * std::exp(-t / partial.decay) * std::sin(phases[p]);
        }
        filtered += lowPass * (noise.Next() - filtered);
        sample += strike.noiseLevel * std::exp(-t / strike.noiseDecay) * filtered;
        out[i] = sample;
    }
    ShapeEnds(out);
    return out;
}

// Walls: a soft knock on wood. Strength 0..1 brightens the upper modes, adds contact
// noise and lengthens the ring; the file's own loudness rises a little too (the game
// scales each play by the hit's strength as well).
std::vector<float> MakeWallKnock(double strength, uint32_t seed) {
    SStrike knock;
    knock.baseHz = 190.0 + 30.0 * strength;
    const SPartial knockModes[4] = {
        {1.00, 1.00, 0.045 + 0.025 * strength},
        {2.43, 0.45 + 0.25 * strength, 0.028},
        {3.97, 0.18 + 0.30 * strength, 0.016},
        {6.13, 0.05 + 0.20 * strength, 0.009},
    };
    std::copy(knockModes, knockModes + 4, knock.partials);
    knock.pitchSag = 0.03 + 0.05 * strength;
    knock.noiseLevel = 0.25 + 0.35 * strength;
    knock.noiseDecay = 0.003 + 0.002 * strength;
    knock.noiseCutoff = 1200.0 + 2800.0 * strength;
    knock.seconds = 0.16 + 0.08 * strength;
    knock.seed = seed;
    std::vector<double> out = RenderStrike(knock);
    Normalise(out, 0.55 + 0.35 * strength);
    return ToFloat(out);
}

// Ball against ball: a glassy marble tap, high inharmonic modes ringing briefly. The
// "Low" taps are dull and low, the "Hi" ones brighter and higher as the hit gets harder.
std::vector<float> MakeGlassTap(double baseHz, double strength, uint32_t seed) {
    SStrike tap;
    tap.baseHz = baseHz;
    const SPartial tapModes[4] = {
        {1.00, 1.00, 0.060 + 0.050 * strength},
        {2.76, 0.30 + 0.35 * strength, 0.030 + 0.020 * strength},
        {5.40, 0.08 + 0.25 * strength, 0.014},
        {8.93, 0.02 + 0.10 * strength, 0.006},
    };
    std::copy(tapModes, tapModes + 4, tap.partials);
    tap.pitchSag = 0.01;
    tap.noiseLevel = 0.15 + 0.30 * strength;
    tap.noiseDecay = 0.0015;
    tap.noiseCutoff = 3000.0 + 6000.0 * strength;
    tap.seconds = 0.14 + 0.10 * strength;
    tap.seed = seed;
    std::vector<double> out = RenderStrike(tap);
    Normalise(out, 0.45 + 0.40 * strength);
    return ToFloat(out);
}

// Springs: a "boing". The pitch falls from a raised start onto the base note while a
// decaying wobble bends it; a few harmonics give the twang and a short metallic click
// marks the kick. Stronger kicks sound deeper, wobble wider and ring longer.
std::vector<float> MakeBoing(double strength, uint32_t seed) {
    const double baseHz = 250.0 - 50.0 * strength;
    const double seconds = 0.38 + 0.25 * strength;
    const double ring = 0.12 + 0.10 * strength;
    const double wobbleDepth = 0.05 + 0.06 * strength;
    const int frames = Frames(seconds);
    std::vector<double> out(frames, 0.0);
    CNoise noise(seed);
    double phase = 0.0;
    double clickPhase = 0.0;
    double filtered = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double glide = 1.0 + 0.7 * std::exp(-t / 0.035);
        const double wobble =
            1.0 + wobbleDepth * std::exp(-t / 0.25) * std::sin(2.0 * kPi * 11.0 * t);
        phase += 2.0 * kPi * baseHz * glide * wobble / kRate;
        const double body =
            std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase);
        // Fade the tail to nothing well before the end so the last samples are silent.
        const double envelope = std::exp(-t / ring) * (1.0 - t / seconds);
        clickPhase += 2.0 * kPi * 3100.0 / kRate;
        filtered += 0.35 * (noise.Next() - filtered);
        const double click = std::exp(-t / 0.004) * (0.35 * std::sin(clickPhase) + 0.25 * filtered);
        out[i] = envelope * body + (0.4 + 0.4 * strength) * click;
    }
    ShapeEnds(out);
    Normalise(out, 0.55 + 0.35 * strength);
    return ToFloat(out);
}

// GUI clicks: one or two short sine blips with a tiny pitch slide.
struct SBlip {
    double startHz;
    double endHz; // the pitch slides from start to end within the first 20 ms
    double decay; // seconds
    double delay; // seconds after the start of the sample
    double level;
};

std::vector<float> MakeClick(const std::vector<SBlip>& blips, double seconds, double peak) {
    const int frames = Frames(seconds);
    std::vector<double> out(frames, 0.0);
    for (const SBlip& blip : blips) {
        double phase = 0.0;
        const int first = std::min(Frames(blip.delay), frames);
        const int length = frames - first;
        std::vector<double> voice(length, 0.0);
        for (int i = 0; i < length; ++i) {
            const double t = i / kRate;
            const double slide = std::exp(-t / 0.007);
            const double hz = blip.endHz + (blip.startHz - blip.endHz) * slide;
            phase += 2.0 * kPi * hz / kRate;
            voice[i] = blip.level * std::exp(-t / blip.decay) *
                       (std::sin(phase) + 0.15 * std::sin(2.0 * phase));
        }
        ShapeEnds(voice);
        for (int i = 0; i < length; ++i)
            out[first + i] += voice[i];
    }
    ShapeEnds(out);
    Normalise(out, peak);
    return ToFloat(out);
}

// The finish: a bright rising arpeggio of bell tones (C6 E6 G6 C7) spread from left to
// right, with a soft octave shimmer on the last note. Stereo, interleaved.
std::vector<float> MakeFinishChime() {
    const double notes[] = {1046.50, 1318.51, 1567.98, 2093.00};
    const double noteStep = 0.085;
    const double seconds = 1.9;
    const int frames = Frames(seconds);
    std::vector<double> left(frames, 0.0);
    std::vector<double> right(frames, 0.0);
    const SPartial bell[] = {
        {1.00, 1.00, 0.70}, {2.00, 0.32, 0.40}, {3.01, 0.14, 0.22},
        {4.23, 0.08, 0.12}, {5.40, 0.04, 0.07},
    };
    for (int n = 0; n < 4; ++n) {
        const int first = Frames(n * noteStep);
        const double pan = n / 3.0; // 0 left .. 1 right
        const double gainLeft = std::cos(0.5 * kPi * (0.2 + 0.6 * pan));
        const double gainRight = std::sin(0.5 * kPi * (0.2 + 0.6 * pan));
        const double level = n == 3 ? 1.0 : 0.8;
        const double length = n == 3 ? 1.6 : 1.0;
        std::vector<double> voice(std::min(frames - first, Frames(length)), 0.0);
        for (size_t i = 0; i < voice.size(); ++i) {
            const double t = i / kRate;
            double sample = 0.0;
            for (const SPartial& partial : bell)
                sample += partial.amplitude * std::exp(-t / partial.decay) *
                          std::sin(2.0 * kPi * notes[n] * partial.ratio * t);
            if (n == 3) // shimmer: a slow beat between two near octaves
                sample += 0.10 * std::exp(-t / 0.9) *
                          (std::sin(2.0 * kPi * 2.0 * notes[n] * t) +
                           std::sin(2.0 * kPi * 2.0 * notes[n] * 1.003 * t));
            voice[i] = level * sample;
        }
        ShapeEnds(voice);
        for (size_t i = 0; i < voice.size(); ++i) {
            left[first + i] += gainLeft * voice[i];
            right[first + i] += gainRight * voice[i];
        }
    }
    // One gain for both channels keeps the stereo picture.
    double largest = 0.0;
    for (int i = 0; i < frames; ++i)
        largest = std::max({largest, std::fabs(left[i]), std::fabs(right[i])});
    const double gain = largest > 0.0 ? 0.8 / largest : 0.0;
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(left[i] * gain);
        out[2 * i + 1] = static_cast<float>(right[i] * gain);
    }
    return out;
}

SEffect Mono(const char* path, std::vector<float> samples) {
    SEffect effect;
    effect.path = path;
    effect.channels = 1;
    effect.samples = std::move(samples);
    return effect;
}

} // namespace

std::vector<SEffect> Effects_MakeAll() {
    std::vector<SEffect> effects;

    // Clicks: enter is a bright rising two-note "tock", cancel a lower falling one,
    // left/right a short neutral tick (also the last-seconds warning of the level
    // clock), up/down the softest tick.
    effects.push_back(Mono("Sound/clickEnter.wav", MakeClick({{1250.0, 1320.0, 0.022, 0.0, 1.0},
                                                              {1900.0, 1980.0, 0.030, 0.028, 0.7}},
                                                             0.11, 0.60)));
    effects.push_back(Mono("Sound/clickCancel.wav", MakeClick({{990.0, 880.0, 0.022, 0.0, 1.0},
                                                               {700.0, 660.0, 0.030, 0.030, 0.8}},
                                                              0.11, 0.55)));
    effects.push_back(Mono("Sound/clickLeftRight.wav",
                           MakeClick({{1700.0, 1760.0, 0.012, 0.0, 1.0}}, 0.06, 0.50)));
    effects.push_back(
        Mono("Sound/clickUpDown.wav", MakeClick({{2300.0, 2350.0, 0.008, 0.0, 1.0}}, 0.045, 0.30)));

    SEffect finish;
    finish.path = "Sound/finished.wav";
    finish.channels = 2;
    finish.samples = MakeFinishChime();
    effects.push_back(std::move(finish));

    effects.push_back(Mono("Sound/Wall1.wav", MakeWallKnock(0.15, 101)));
    effects.push_back(Mono("Sound/Wall2.wav", MakeWallKnock(0.55, 102)));
    effects.push_back(Mono("Sound/Wall3.wav", MakeWallKnock(1.00, 103)));

    effects.push_back(Mono("Sound/Low1.wav", MakeGlassTap(1500.0, 0.10, 201)));
    effects.push_back(Mono("Sound/Low2.wav", MakeGlassTap(1700.0, 0.25, 202)));
    effects.push_back(Mono("Sound/Hi1.wav", MakeGlassTap(2300.0, 0.45, 203)));
    effects.push_back(Mono("Sound/Hi2.wav", MakeGlassTap(2500.0, 0.62, 204)));
    effects.push_back(Mono("Sound/Hi3.wav", MakeGlassTap(2700.0, 0.80, 205)));
    effects.push_back(Mono("Sound/Hi4.wav", MakeGlassTap(2900.0, 1.00, 206)));

    effects.push_back(Mono("Sound/Spring1.wav", MakeBoing(0.15, 301)));
    effects.push_back(Mono("Sound/Spring2.wav", MakeBoing(0.55, 302)));
    effects.push_back(Mono("Sound/Spring3.wav", MakeBoing(1.00, 303)));
    return effects;
}
