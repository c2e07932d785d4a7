// CWaveSource: the PCM of a RIFF WAVE file ("fmt " and "data" chunks, any others skipped).
#pragma once

#include "inputaudio/soundsource.h"

#include <cstdint>

class CVFile;

// The RIFF header and chunk headers as stored (little-endian).
struct WaveRiffHeader {
    char id[4];       // "RIFF"
    uint32_t size;    // bytes after this field
    char formType[4]; // "WAVE"
};
static_assert(sizeof(WaveRiffHeader) == 12, "RIFF header layout");

struct WaveChunkHeader {
    char id[4];
    uint32_t size; // bytes of data; an odd size is followed by one pad byte
};
static_assert(sizeof(WaveChunkHeader) == 8, "chunk header layout");

// The fixed part of the "fmt " chunk.
struct WaveFormatFields {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};
static_assert(sizeof(WaveFormatFields) == 16, "fmt chunk layout");

// Where a chunk lies in the file.
struct SRiffChunk {
    uint32_t id = 0;
    uint32_t size = 0; // for the data chunk while playing: the bytes still to read
    uint32_t formType = 0;
    uint32_t dataOffset = 0;
    uint32_t flags = 0;
};

class CWaveSource : public CSoundSource {
public:
    CWaveSource() = default;
    CWaveSource(const CWaveSource&) = delete;
    CWaveSource& operator=(const CWaveSource&) = delete;
    ~CWaveSource() override;

    // Parses the RIFF header and the format, then finds the data (Reset). A file that
    // is not RIFF WAVE, lacks "fmt " or "data", or ends inside them fails.
    int Open(const char* path) override;
    void Close() override;
    void Reset() override;
    uint32_t Read(void* destination, uint32_t bytes) override;
    uint32_t GetSize() override { return dataSize; }
    const WAVEFORMATEX* GetFormat() override { return format; }

    WAVEFORMATEX* format = nullptr; // allocated with room for its extra bytes
    CVFile* file = nullptr;
    SRiffChunk chunk; // the data chunk; size counts what is left
    SRiffChunk riff;
    uint32_t dataSize = 0; // bytes of sample data really in the file
    uint32_t fileSize = 0;

private:
    bool ReadBytes(uint32_t offset, void* destination, uint32_t count);
    bool FindChunk(const char* id, SRiffChunk* found);
    bool ReadFormat(const SRiffChunk& formatChunk);
    bool FindData();
    void DropFormat();
};
