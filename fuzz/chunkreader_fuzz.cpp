// Walks an arbitrary message the way the sync dispatcher does: leading word, then every
// chunk, reading values of a kind picked from the chunk type, then a second walk after
// Rewind. The reader must never read outside its copy and must stop after a failure.
#include "core/chunkstream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void ReadChunkBody(CChunkReader& reader, int type) {
    char text[256];
    const uint8_t* blob = nullptr;
    uint32_t length = 0;
    uint32_t second = 0;
    // Up to 64 values per chunk; the kind of each comes from the type and the position.
    for (uint32_t i = 0; i < 64 && reader.GetBytesLeft() > 0; ++i) {
        const uint32_t before = reader.GetBytesLeft();
        switch ((static_cast<uint32_t>(type) >> (2 * (i % 16))) & 3u) {
        case 0:
        case 3:
            reader.GetU32();
            break;
        case 1: {
            const int copied = reader.GetString(text, 255);
            Check(copied >= 0 && copied <= 255 && text[copied] == 0);
            break;
        }
        case 2:
            if (reader.GetBlob(&blob, &length, &second)) {
                Check(blob >= reader.begin && blob + length <= reader.begin + reader.size);
                if (length > 0) {
                    volatile uint8_t touch = blob[0];
                    touch = blob[length - 1];
                    (void)touch;
                }
            }
            break;
        }
        if (reader.HasFailed()) {
            Check(reader.GetBytesLeft() == 0 && reader.GetU32() == 0 && reader.NextChunk() == -1);
            return;
        }
        Check(reader.GetBytesLeft() < before);
    }
}

int Walk(CChunkReader& reader) {
    reader.GetU32(); // a response's leading word
    int chunks = 0;
    int type;
    while ((type = reader.NextChunk()) != -1) {
        Check(reader.GetCursor() >= reader.begin &&
              reader.GetCursor() <= reader.begin + reader.size);
        ReadChunkBody(reader, type);
        ++chunks;
    }
    return chunks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    CChunkReader reader;
    if (!reader.SetData(data, static_cast<uint32_t>(size)))
        return 0;
    const int first = Walk(reader);
    const int failed = reader.HasFailed();
    reader.Rewind();
    // The same bytes read the same way give the same walk.
    Check(Walk(reader) == first && reader.HasFailed() == failed);
    return 0;
}
