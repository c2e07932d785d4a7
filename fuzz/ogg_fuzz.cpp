// Ogg Vorbis music, read as COggSource reads it: whatever the bytes, the file is refused
// or decoded (with its looping at the end of the stream, and after a reset) without
// touching memory outside the source's ring and the caller's buffer. Read always fills
// the whole request.
#include "fuzz/scratchfile.h"
#include "inputaudio/oggsource.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Enough to pass the end of a short stream more than once, so the looping runs.
constexpr uint32_t kBytesToRead = 3 * 16384;

// Every request is filled whole. Only a source that stopped for good (a pass that gave
// no samples, or a restart whose headers failed: that request ended in silence) answers
// later requests with 0, which the sound's reader meets with a reset.
void ReadSome(COggSource& source, uint32_t piece) {
    // An exact-size buffer, so that a write past the request shows under ASan.
    std::vector<uint8_t> buffer(piece);
    for (uint32_t total = 0; total < kBytesToRead; total += piece) {
        const bool live = source.opened != 0;
        const uint32_t got = source.Read(buffer.data(), piece);
        if (live ? got != piece : got != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Decoding costs far more per byte than reading; big inputs would be spent in the
    // codec's inner loops, which are not ours.
    if (size > 64 * 1024)
        return 0;
    static const FuzzScratchFolder scratch("tiltora_ogg_fuzz");
    static const std::string path = (scratch.folder / "music.ogg").string();
    if (!Fuzz_WriteFile(path, data, size))
        return 0;
    COggSource source;
    if (source.Open(path.c_str())) {
        const WAVEFORMATEX* format = source.GetFormat();
        if (!format || format->nChannels < 1 || format->nChannels > 2)
            std::abort();
        ReadSome(source, 1000);
        source.Reset();
        ReadSome(source, 4096 + (size > 0 ? data[size - 1] % 64u : 0u) * 2);
    }
    source.Close();
    return 0;
}
