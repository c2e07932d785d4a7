// The game's two music pieces, composed by code: a chord progression, a bass line, a
// melody from a fixed pattern and a few synth voices, mixed with echo and room. Each is
// exactly one loop long (a whole number of bars at a tempo whose beat is a whole number
// of samples), so it repeats without a seam.
#pragma once

#include "loopbuffer.h"

#include <string>

// "menu" (calm, 80 beats a minute) or "ingame" (light and steady, 112 beats a minute).
bool Piece_IsKnown(const std::string& name);
// One loop of the piece, normalised.
CLoopBuffer Piece_Render(const std::string& name);
