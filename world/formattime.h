// The one time-to-text routine: "%i:%02i.%03i" from 60 s up, else "%i.%03i", with a
// leading "-" for negative times.
#pragma once

#include <cstddef>

// Writes the text for seconds into out (outSize bytes; 16 always suffice).
void FormatTime(char* out, size_t outSize, float seconds);
