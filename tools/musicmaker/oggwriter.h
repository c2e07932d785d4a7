// Encodes one loop of music as an Ogg Vorbis file with libvorbisenc. The stream holds
// exactly the loop's frames (the last page's granule position cuts the final block), so
// a player that restarts at the end of the stream repeats the loop without a gap.
#pragma once

#include "loopbuffer.h"

#include <cstdint>
#include <string>
#include <vector>

// serial: the Ogg stream serial number, fixed so that the file is the same on every run.
// quality: libvorbisenc's VBR quality, -0.1 .. 1.0.
bool OggWriter_Encode(const CLoopBuffer& loop, uint32_t serial, float quality, const char* title,
                      std::vector<uint8_t>& out);
