#include "pieces.h"

#include "effects.h"
#include "instruments.h"

#include <vector>

namespace {

const int kBeatsPerBar = 4;
const int kBars = 16;

// Notes placed in beats; rendered into buses.
class CScore {
public:
    explicit CScore(uint32_t framesPerBeat) : framesPerBeat_(framesPerBeat) {}

    uint32_t LoopFrames() const { return framesPerBeat_ * kBeatsPerBar * kBars; }
    uint32_t FramesPerBeat() const { return framesPerBeat_; }

    void Add(std::vector<SNote>& bus, EInstrument instrument, double beat, double beats, int midi,
             float velocity, float pan) {
        SNote note;
        note.instrument = instrument;
        note.startFrame = static_cast<uint64_t>(beat * framesPerBeat_ + 0.5);
        note.gateFrames = static_cast<uint32_t>(beats * framesPerBeat_ + 0.5);
        note.midiNote = midi;
        note.velocity = velocity;
        note.pan = pan;
        note.seed = ++seedCounter_ * 2654435761u;
        bus.push_back(note);
    }

    CLoopBuffer Render(const std::vector<SNote>& bus) const {
        CLoopBuffer out(LoopFrames());
        for (const SNote& note : bus)
            Instrument_Render(note, out);
        return out;
    }

private:
    uint32_t framesPerBeat_;
    uint32_t seedCounter_ = 0;
};

// A chord as MIDI notes: the bass root and four voiced tones for the pad and arpeggios.
struct SChord {
    int root;
    int tones[4];
};

// A melody note inside one bar.
struct SMelodyNote {
    double beat;
    double beats;
    int midi; // 0 ends the bar's list
};

// ---- Menu: F major, calm. Pad chords, a slow bass, a soft electric-piano melody with
// echo, and a quiet bell arpeggio.

const SChord kF7 = {41, {53, 57, 60, 64}};   // Fmaj7
const SChord kDm7 = {38, {53, 57, 60, 62}};  // Dm7
const SChord kBb7 = {34, {53, 57, 58, 62}};  // Bbmaj7
const SChord kCsus = {36, {53, 55, 60, 62}}; // Csus4 add 9
const SChord kC = {36, {52, 55, 60, 62}};    // C add 9
const SChord kGm7 = {43, {53, 55, 58, 62}};  // Gm7
const SChord kAm7 = {45, {52, 55, 57, 60}};  // Am7

const SChord kMenuChords[kBars] = {
    kF7, kDm7, kBb7, kCsus, kF7, kDm7, kBb7, kC, kGm7, kAm7, kBb7, kF7, kGm7, kAm7, kBb7, kCsus,
};

const SMelodyNote kMenuMelody[kBars][6] = {
    {{0, 1.5, 69}, {1.5, 0.5, 72}, {2, 2, 76}, {0, 0, 0}},
    {{0, 1, 74}, {1, 1, 72}, {2, 2, 69}, {0, 0, 0}},
    {{0, 1.5, 74}, {1.5, 0.5, 77}, {2, 1, 81}, {3, 1, 79}, {0, 0, 0}},
    {{0, 2, 77}, {2, 1.5, 79}, {0, 0, 0}},
    {{0, 1, 72}, {1, 0.5, 69}, {1.5, 0.5, 72}, {2, 2, 79}, {0, 0, 0}},
    {{0, 1, 77}, {1, 1, 76}, {2, 2, 74}, {0, 0, 0}},
    {{0, 1, 74}, {1, 1, 77}, {2, 1.5, 72}, {3.5, 0.5, 74}, {0, 0, 0}},
    {{0, 1, 76}, {1, 1, 79}, {2, 2, 72}, {0, 0, 0}},
    {{0, 1.5, 70}, {1.5, 0.5, 74}, {2, 2, 77}, {0, 0, 0}},
    {{0, 1.5, 76}, {1.5, 0.5, 72}, {2, 2, 69}, {0, 0, 0}},
    {{0, 1, 74}, {1, 1, 77}, {2, 1, 81}, {3, 1, 79}, {0, 0, 0}},
    {{0, 2, 81}, {2, 2, 76}, {0, 0, 0}},
    {{0, 1, 74}, {1, 1, 77}, {2, 1, 79}, {3, 1, 77}, {0, 0, 0}},
    {{0, 2, 76}, {2, 1, 72}, {3, 1, 76}, {0, 0, 0}},
    {{0, 1.5, 77}, {1.5, 0.5, 74}, {2, 2, 70}, {0, 0, 0}},
    {{0, 2, 72}, {2, 1.5, 67}, {0, 0, 0}},
};

// Up through the chord and back down, an octave above the pad: the eighth-note figure of
// the bell (menu) and the sixteenth-note figure of the pluck (in-game).
const int kArpeggio[8] = {0, 1, 2, 3, 2, 3, 1, 2};

void AddMelody(CScore& score, std::vector<SNote>& bus, const SMelodyNote (*melody)[6],
               EInstrument instrument, float velocity, int firstBar) {
    for (int bar = firstBar; bar < kBars; ++bar) {
        for (int n = 0; n < 6 && melody[bar][n].midi != 0; ++n) {
            const SMelodyNote& note = melody[bar][n];
            // Notes alternate a touch left and right of centre, like a played part.
            const float pan = (n % 2) ? 0.12f : -0.12f;
            score.Add(bus, instrument, bar * kBeatsPerBar + note.beat, note.beats * 0.92, note.midi,
                      velocity, pan);
        }
    }
}

CLoopBuffer RenderMenu() {
    CScore score(kMusicSampleRate * 60 / 80); // 33075 frames a beat
    std::vector<SNote> dry, melody;
    for (int bar = 0; bar < kBars; ++bar) {
        const SChord& chord = kMenuChords[bar];
        const double start = bar * kBeatsPerBar;
        for (int t = 0; t < 4; ++t)
            score.Add(dry, kInstrumentPad, start, kBeatsPerBar, chord.tones[t], 0.16f,
                      -0.5f + t / 3.0f);
        score.Add(dry, kInstrumentBass, start, 2.6, chord.root, 0.55f, 0.0f);
        score.Add(dry, kInstrumentBass, start + 3, 0.9, chord.root + 7, 0.40f, 0.0f);
        for (int e = 0; e < 8; ++e)
            score.Add(dry, kInstrumentBell, start + 0.5 * e, 0.4, chord.tones[kArpeggio[e]] + 12,
                      (e % 2) ? 0.10f : 0.14f, (e % 2) ? 0.45f : -0.45f);
    }
    AddMelody(score, melody, kMenuMelody, kInstrumentPiano, 0.55f, 0);

    CLoopBuffer mix = score.Render(dry);
    const CLoopBuffer lead = score.Render(melody);
    mix.Mix(lead, 1.0f);
    // A dotted-eighth echo on the melody, then one room over everything.
    mix.Mix(Effect_Echo(lead, score.FramesPerBeat() * 3 / 4, 0.35f), 0.30f);
    const CLoopBuffer room = Effect_Reverb(mix, 0.84f, 0.3f);
    mix.Mix(room, 0.10f);
    mix.Normalise(0.85f);
    return mix;
}

// ---- In-game: C major, light and steady. A running pluck figure, a bass in eighths, a
// soft kick on the beats, hats off the beat, a bell melody from the fifth bar on.

const SChord kCmaj = {36, {55, 60, 64, 67}};
const SChord kAm = {45, {57, 60, 64, 69}};
const SChord kFmaj = {41, {57, 60, 65, 69}};
const SChord kGmaj = {43, {55, 59, 62, 67}};
const SChord kEm = {40, {55, 59, 64, 67}};
const SChord kDm = {38, {57, 62, 65, 69}};

const SChord kGameChords[kBars] = {
    kCmaj, kAm,   kFmaj, kGmaj, kCmaj, kEm,   kFmaj, kGmaj,
    kAm,   kFmaj, kCmaj, kGmaj, kAm,   kFmaj, kDm,   kGmaj,
};

// Two motifs over chord tones (indexes into the bar's voiced chord, an octave up),
// alternating bar by bar: the melody follows the harmony by construction.
struct SMotifNote {
    double beat;
    double beats;
    int tone;
};
const SMotifNote kMotifA[] = {{0, 1, 2}, {1, 0.5, 1}, {1.5, 0.5, 2}, {2, 1.5, 3}, {3.5, 0.5, 2}};
const SMotifNote kMotifB[] = {{0, 1.5, 3}, {1.5, 0.5, 2}, {2, 1, 1}, {3, 1, 0}};

CLoopBuffer RenderInGame() {
    CScore score(kMusicSampleRate * 60 / 112); // 23625 frames a beat
    std::vector<SNote> dry, melody;
    for (int bar = 0; bar < kBars; ++bar) {
        const SChord& chord = kGameChords[bar];
        const double start = bar * kBeatsPerBar;
        for (int t = 0; t < 4; ++t)
            score.Add(dry, kInstrumentPad, start, kBeatsPerBar, chord.tones[t] - 12, 0.07f,
                      -0.4f + t * 0.8f / 3.0f);
        for (int s = 0; s < 16; ++s)
            score.Add(dry, kInstrumentPluck, start + 0.25 * s, 0.2, chord.tones[kArpeggio[s % 8]],
                      (s % 4 == 0) ? 0.20f : 0.13f, (s % 2) ? 0.35f : -0.35f);
        static const int kBassSteps[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int e = 0; e < 8; ++e)
            score.Add(dry, kInstrumentBass, start + 0.5 * e, 0.4, chord.root + kBassSteps[e],
                      (e % 2) ? 0.38f : 0.50f, 0.0f);
        for (int b = 0; b < 4; ++b) {
            score.Add(dry, kInstrumentKick, start + b, 0.1, 36, b % 2 ? 0.35f : 0.50f, 0.0f);
            score.Add(dry, kInstrumentHat, start + b + 0.5, 0.05, 0, 0.10f, 0.25f);
            score.Add(dry, kInstrumentShaker, start + b + 0.25, 0.05, 0, 0.035f, -0.3f);
            score.Add(dry, kInstrumentShaker, start + b + 0.75, 0.05, 0, 0.035f, -0.3f);
        }
        if (bar >= 4) {
            const bool first = (bar % 2) == 0;
            const SMotifNote* motif = first ? kMotifA : kMotifB;
            const int count = first ? 5 : 4;
            for (int n = 0; n < count; ++n)
                score.Add(melody, kInstrumentBell, start + motif[n].beat, motif[n].beats * 0.9,
                          chord.tones[motif[n].tone] + 12, 0.50f, (n % 2) ? 0.1f : -0.1f);
        }
    }

    CLoopBuffer mix = score.Render(dry);
    const CLoopBuffer lead = score.Render(melody);
    mix.Mix(lead, 1.0f);
    mix.Mix(Effect_Echo(lead, score.FramesPerBeat() / 2, 0.3f), 0.25f);
    const CLoopBuffer room = Effect_Reverb(mix, 0.78f, 0.4f);
    mix.Mix(room, 0.07f);
    mix.Normalise(0.85f);
    return mix;
}

} // namespace

bool Piece_IsKnown(const std::string& name) {
    return name == "menu" || name == "ingame";
}

CLoopBuffer Piece_Render(const std::string& name) {
    return name == "menu" ? RenderMenu() : RenderInGame();
}
