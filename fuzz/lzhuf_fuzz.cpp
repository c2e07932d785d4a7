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

void CheckDecodeOfArbitraryBytes(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> streamBuffer(kStreamBufferSize);
    const int32_t produced =
        Lzhuf_Decode(data, uint32_t(size), streamBuffer.data(), kStreamBufferSize);
    if (produced < -1 || produced > int32_t(kStreamBufferSize))
        std::abort();
    if (size >= 4 && Lzhuf_GetLength(data, uint32_t(size)) <= kStreamBufferSize &&
        produced != int32_t(Lzhuf_GetLength(data, uint32_t(size))))
        std::abort();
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
