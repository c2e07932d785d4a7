// Packed streams come from files on disk and from the sync server, so the decoder gets
// arbitrary bytes: it must refuse or decode them without reading or writing out of
// bounds. The input is also packed and unpacked again, which must give it back.
#include "core/lzhuf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The replay recorder's stream buffer, the largest destination the game unpacks into.
constexpr uint32_t kStreamBufferSize = 1u << 20;
constexpr uint8_t kUntouched = 0xA5;

// The decoder's work follows the stored length, up to the capacity. With the recorder's
// 1 MiB as the capacity, almost every input claims a length near it and is spent filling
// a megabyte from missing bits (48 inputs a second); a capacity a few times the input's
// size keeps each run short, so the fuzzer explores the bit stream instead. The length
// checks against the capacity are reached as often either way.
uint32_t CapacityFor(size_t size) {
    return static_cast<uint32_t>(size) * 4 + 64;
}

void CheckDecodeOfArbitraryBytes(const uint8_t* data, size_t size) {
    const uint32_t capacity = CapacityFor(size);
    // Exact size: a write past the capacity shows under ASan; one past the stored length
    // but inside the capacity shows as a changed filler byte.
    std::vector<uint8_t> destination(capacity, kUntouched);
    const int32_t produced = Lzhuf_Decode(data, uint32_t(size), destination.data(), capacity);
    if (produced < -1 || produced > int32_t(capacity))
        std::abort();
    const uint32_t stored = size >= 4 ? Lzhuf_GetLength(data, uint32_t(size)) : 0;
    if (size >= 4 && stored <= capacity && produced != int32_t(stored))
        std::abort();
    if (size >= 4 && stored > capacity && produced != -1)
        std::abort();
    for (uint32_t i = produced > 0 ? uint32_t(produced) : 0; i < capacity; ++i) {
        if (destination[i] != kUntouched)
            std::abort();
    }
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
    // Far more room than the worst case: no Huffman code reaches 24 bits per byte.
    std::vector<uint8_t> packed(size * 3 + 16);
    const uint32_t packedSize =
        Lzhuf_Encode(data, uint32_t(size), packed.data(), uint32_t(packed.size()));
    if (packedSize < 4)
        std::abort();
    packed.resize(packedSize); // a read past the packed bytes now shows under ASan
    std::vector<uint8_t> unpacked(size);
    const int32_t produced =
        Lzhuf_Decode(packed.data(), packedSize, unpacked.data(), uint32_t(unpacked.size()));
    if (produced != int32_t(size) || (size > 0 && std::memcmp(unpacked.data(), data, size) != 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kStreamBufferSize)
        return 0;
    CheckDecodeOfArbitraryBytes(data, size);
    CheckRoundTrip(data, size);
    return 0;
}
