// A minimal RIFF WAVE writer: one "fmt " chunk (PCM) and one "data" chunk, little-endian,
// no other chunks, so that every reader of plain PCM WAV files takes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved float samples in -1..1 (clamped), written as 16-bit PCM.
bool Wav_Write(const std::string& path, const std::vector<float>& samples, uint16_t channels,
               uint32_t sampleRate);

// The bytes of such a file, for writing elsewhere or comparing.
std::vector<uint8_t> Wav_Encode(const std::vector<float>& samples, uint16_t channels,
                                uint32_t sampleRate);
