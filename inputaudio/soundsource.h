// Where a sound's PCM comes from: a WAV file (CWaveSource, inputaudio/wavesource.h) or an
// Ogg Vorbis file decoded on demand (COggSource, inputaudio/oggsource.h). Both open their
// file through the virtual file system, so sounds can lie on disk or in a data pack.
#pragma once

#include "platform/dsound/dsound.h"

#include <cstdint>

class CSoundSource {
public:
    // 1 on success, 0 on failure.
    virtual int Open(const char* path) = 0;
    virtual void Close() = 0;
    // Back to the first sample.
    virtual void Reset() = 0;
    // Copies up to `bytes` bytes of PCM; returns the number copied.
    virtual uint32_t Read(void* destination, uint32_t bytes) = 0;
    // The size in bytes a static sound allocates for the whole sample.
    virtual uint32_t GetSize() = 0;
    // The PCM format of what Read delivers (NULL when nothing is open).
    virtual const WAVEFORMATEX* GetFormat() = 0;
    virtual ~CSoundSource() = default;
};
