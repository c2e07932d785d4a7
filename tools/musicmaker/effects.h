// Room and echo for the music, applied around the loop: each effect runs over the loop
// twice and keeps the second pass, so the tails that ring past the loop's end are
// already present at its start and the piece repeats without a seam.
#pragma once

#include "loopbuffer.h"

// A stereo echo: the left and right taps cross over (ping-pong). delayFrames is best a
// note value of the piece's tempo.
CLoopBuffer Effect_Echo(const CLoopBuffer& in, uint32_t delayFrames, float feedback);

// A small plate-like reverb (parallel damped combs into series all-passes per channel,
// the right channel's delays a little longer for width). Returns only the wet signal.
CLoopBuffer Effect_Reverb(const CLoopBuffer& in, float roomSize, float damping);
