// WAV files of the sound effects, read as CWaveSource reads them: whatever the bytes, the
// file is refused or its sample data read (in pieces, after a reset, and again) without
// reading outside the file, and never more sample bytes than the file holds.
#include "fuzz/scratchfile.h"
#include "inputaudio/wavesource.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads the whole data chunk in pieces of the given size; the total read.
uint32_t ReadAll(CWaveSource& source, uint32_t piece, std::vector<uint8_t>& buffer) {
    uint32_t total = 0;
    buffer.resize(piece);
    for (;;) {
        const uint32_t got = source.Read(buffer.data(), piece);
        if (got > piece)
            std::abort();
        if (got == 0)
            return total;
        total += got;
        if (total > source.GetSize())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzScratchFolder scratch("tiltora_wave_fuzz");
    static const std::string path = (scratch.folder / "sound.wav").string();
    if (!Fuzz_WriteFile(path, data, size))
        return 0;
    CWaveSource source;
    if (source.Open(path.c_str())) {
        const WAVEFORMATEX* format = source.GetFormat();
        if (!format || source.GetSize() > size)
            std::abort();
        std::vector<uint8_t> buffer;
        const uint32_t first = ReadAll(source, 1 + data[0] % 97u, buffer);
        source.Reset();
        // The same data, whatever the piece size.
        if (ReadAll(source, 4096, buffer) != first || first != source.GetSize())
            std::abort();
    }
    source.Close();
    return 0;
}
