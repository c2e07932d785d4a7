// The synth voices of the music: each renders one note into a loop buffer, starting at
// a frame and wrapping at the loop's end. Voices are plain functions of the note (noise
// is seeded from the note), so the same score always gives the same samples.
#pragma once

#include "loopbuffer.h"

#include <cstdint>

enum EInstrument {
    kInstrumentPad,    // warm detuned chord pad, slow swell
    kInstrumentPiano,  // soft FM electric piano for melodies
    kInstrumentBell,   // light FM bell for arpeggios and accents
    kInstrumentPluck,  // short bright pluck for running figures
    kInstrumentBass,   // round sine bass
    kInstrumentKick,   // soft low thump
    kInstrumentHat,    // quiet noise tick
    kInstrumentShaker, // softer, longer noise brush
};

struct SNote {
    EInstrument instrument = kInstrumentPiano;
    uint64_t startFrame = 0;
    uint32_t gateFrames = 0; // how long the key is held; the release rings on after it
    int midiNote = 60;
    float velocity = 1.0f; // 0..1
    float pan = 0.0f;      // -1 left .. 1 right
    uint32_t seed = 1;     // for the noise voices
};

void Instrument_Render(const SNote& note, CLoopBuffer& out);
