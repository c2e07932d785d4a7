// Reads RIFF WAVE files for static sounds.
#include "inputaudio/wavesource.h"

#include "core/vfs.h"

#include <cstdlib>
#include <cstring>

namespace {

uint16_t ReadU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

uint32_t FourCC(const char* id) {
    return ReadU32(reinterpret_cast<const uint8_t*>(id));
}

} // namespace

CWaveSource::~CWaveSource() {
    Close();
    DropFormat();
}

void CWaveSource::DropFormat() {
    std::free(format);
    format = nullptr;
}

// Every read of the file is bounded by the bytes the file really has.
bool CWaveSource::ReadBytes(uint32_t offset, void* destination, uint32_t count) {
    if (!file || offset > fileSize || count > fileSize - offset)
        return false;
    return file->ReadAt(destination, count, offset) == count;
}

// Walks the chunks inside the RIFF chunk. Chunks are word-aligned: a chunk of odd size is
// followed by a pad byte, so a "LIST" of odd size before "data" does not hide it.
bool CWaveSource::FindChunk(const char* id, SRiffChunk* found) {
    const uint64_t riffEnd = static_cast<uint64_t>(riff.dataOffset) + riff.size;
    uint64_t at = static_cast<uint64_t>(riff.dataOffset) + 4; // after "WAVE"
    while (at + sizeof(WaveChunkHeader) <= riffEnd) {
        uint8_t header[sizeof(WaveChunkHeader)];
        if (at > UINT32_MAX || !ReadBytes(static_cast<uint32_t>(at), header, sizeof(header)))
            return false;
        const uint32_t chunkId = ReadU32(header);
        const uint32_t size = ReadU32(header + 4);
        if (chunkId == FourCC(id)) {
            found->id = chunkId;
            found->size = size;
            found->formType = 0;
            found->dataOffset = static_cast<uint32_t>(at + sizeof(WaveChunkHeader));
            found->flags = 0;
            return true;
        }
        at += sizeof(WaveChunkHeader) + static_cast<uint64_t>(size) + (size & 1u);
    }
    return false;
}

bool CWaveSource::ReadFormat(const SRiffChunk& formatChunk) {
    if (formatChunk.size < sizeof(WaveFormatFields))
        return false;
    uint8_t fields[sizeof(WaveFormatFields)];
    if (!ReadBytes(formatChunk.dataOffset, fields, sizeof(fields)))
        return false;
    WAVEFORMATEX fixed = {};
    fixed.wFormatTag = ReadU16(fields + 0);
    fixed.nChannels = ReadU16(fields + 2);
    fixed.nSamplesPerSec = ReadU32(fields + 4);
    fixed.nAvgBytesPerSec = ReadU32(fields + 8);
    fixed.nBlockAlign = ReadU16(fields + 12);
    fixed.wBitsPerSample = ReadU16(fields + 14);

    uint16_t extraSize = 0;
    if (fixed.wFormatTag != WAVE_FORMAT_PCM && formatChunk.size >= sizeof(WAVEFORMATEX)) {
        // Other formats carry a size of extra format bytes, kept with the format. They
        // must lie inside the "fmt " chunk.
        uint8_t sizeBytes[2];
        if (!ReadBytes(formatChunk.dataOffset + sizeof(WaveFormatFields), sizeBytes, 2))
            return false;
        extraSize = ReadU16(sizeBytes);
        if (extraSize > formatChunk.size - sizeof(WAVEFORMATEX))
            return false;
    }
    format = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + extraSize));
    if (!format)
        return false;
    *format = fixed;
    format->cbSize = extraSize;
    if (extraSize > 0 &&
        !ReadBytes(formatChunk.dataOffset + sizeof(WAVEFORMATEX), format + 1, extraSize))
        return false;
    return true;
}

// The "data" chunk, its size capped at what the file holds: a truncated file plays what
// it has instead of reading past its end.
bool CWaveSource::FindData() {
    SRiffChunk data;
    if (!FindChunk("data", &data))
        return false;
    const uint32_t present = fileSize - data.dataOffset;
    dataSize = data.size < present ? data.size : present;
    chunk = data;
    chunk.size = dataSize;
    return true;
}

int CWaveSource::Open(const char* path) {
    Close();
    DropFormat();
    dataSize = 0;
    file = gFileSystem.Open(path, "rb");
    if (!file)
        return 0;
    fileSize = file->GetSize();

    bool ok = false;
    uint8_t header[sizeof(WaveRiffHeader)];
    if (ReadBytes(0, header, sizeof(header)) && ReadU32(header) == FourCC("RIFF") &&
        ReadU32(header + 8) == FourCC("WAVE")) {
        riff.id = ReadU32(header);
        riff.size = ReadU32(header + 4);
        riff.formType = ReadU32(header + 8);
        riff.dataOffset = 8;
        riff.flags = 0;
        SRiffChunk formatChunk;
        ok = FindChunk("fmt ", &formatChunk) && ReadFormat(formatChunk) && FindData();
    }
    if (!ok) {
        Close();
        DropFormat();
        dataSize = 0;
        return 0;
    }
    return 1;
}

void CWaveSource::Close() {
    if (file) {
        gFileSystem.Close(file);
        file = nullptr;
    }
}

void CWaveSource::Reset() {
    if (!file || !FindData())
        chunk.size = 0;
}

uint32_t CWaveSource::Read(void* destination, uint32_t bytes) {
    if (!file || chunk.size == 0)
        return 0;
    const uint32_t wanted = bytes < chunk.size ? bytes : chunk.size;
    const uint32_t consumed = dataSize - chunk.size;
    const uint32_t got = file->ReadAt(destination, wanted, chunk.dataOffset + consumed);
    chunk.size -= got;
    return got;
}
