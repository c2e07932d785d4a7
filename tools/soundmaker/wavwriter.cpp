/*
 * Builds a whole WAV file in memory, then writes it to disk in one call. Wav_Encode works out the
 * sizes first, because the header holding them precedes the samples, and appends everything in
 * file order. Wav_Write saves those bytes unchanged.
 */
#include "wavwriter.h"

#include <cmath>
#include <cstdio>

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Copies exactly four characters, without the terminator.
void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

int16_t ToPcm16(float sample) {
    if (!(sample > -1.0f)) // NaN lands here too
        sample = -1.0f;
    if (sample > 1.0f)
        sample = 1.0f;
    // Both ends stay symmetric: -1 gives -32767, while 0.5 gives 16383.5, rounded away from zero
    // to 16384.
    return static_cast<int16_t>(std::lround(sample * 32767.0f));
}

} // namespace

// channels must be nonzero, as it divides the sample count. Five stereo samples make two frames;
// the fifth is dropped.
std::vector<uint8_t> Wav_Encode(const std::vector<float>& samples, uint16_t channels,
                                uint32_t sampleRate) {
    const uint16_t bitsPerSample = 16;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    // Whole frames only; 16-bit data is always of even size, so no pad byte is needed.
    const uint32_t frames = static_cast<uint32_t>(samples.size() / channels);
    const uint32_t dataBytes = frames * blockAlign;

    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutId(out, "RIFF");
    // Counts only what follows this field: 36 + dataBytes, 8 less than the file size.
    PutU32(out, 4 + (8 + 16) + (8 + dataBytes));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, channels);
    PutU32(out, sampleRate);
    PutU32(out, sampleRate * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, bitsPerSample);
    PutId(out, "data");
    PutU32(out, dataBytes);
    for (uint32_t i = 0; i < frames * channels; ++i)
        PutU16(out, static_cast<uint16_t>(ToPcm16(samples[i])));
    return out;
}

bool Wav_Write(const std::string& path, const std::vector<float>& samples, uint16_t channels,
               uint32_t sampleRate) {
    const std::vector<uint8_t> bytes = Wav_Encode(samples, channels, sampleRate);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a write error may surface only here.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
