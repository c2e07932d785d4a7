/*
 * Turns a replay's counts, key and stream into a standalone byte vector and back. Both directions
 * go through the fields in the same order, so a change to one needs the same change in the other.
 * Decoding takes each field through a bounded reader and leaves the match between counts and
 * stream length to LoadStream.
 */
#include "world/replayfile.h"

#include <cstring>

namespace {

const char kMagic[4] = {'T', 'R', 'P', 'L'};
const uint32_t kVersion = 1;

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

// Reads little-endian words from a buffer and knows how many bytes are left.
class CBoundedReader {
public:
    CBoundedReader(const uint8_t* bytes, size_t size) : data(bytes), left(size) {}
    // A read that does not fit returns false and moves nothing.
    bool U32(uint32_t* value) {
        if (left < 4)
            return false;
        *value = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                 (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        data += 4;
        left -= 4;
        return true;
    }
    bool Bytes(void* out, size_t count) {
        if (left < count)
            return false;
        std::memcpy(out, data, count);
        data += count;
        left -= count;
        return true;
    }
    const uint8_t* Here() const { return data; }
    size_t Left() const { return left; }

private:
    const uint8_t* data;
    size_t left;
};

} // namespace

std::vector<uint8_t> ReplayFile_Encode(const CReplay& replay) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    // Counts the bytes up to the cursor, which must stand at the stream's end, as it does after
    // StopRecording, to agree with totalTicks.
    uint32_t length = replay.GetStreamSize();
    PutU32(&out, kVersion);
    PutU32(&out, static_cast<uint32_t>(replay.ballCount));
    PutU32(&out, static_cast<uint32_t>(replay.totalTicks));
    SReplayKey key;
    replay.GetKey(&key);
    PutU32(&out, key.l);
    PutU32(&out, key.g);
    PutU32(&out, key.p);
    PutU32(&out, key.d);
    PutU32(&out, key.t);
    PutU32(&out, length);
    if (length)
        out.insert(out.end(), replay.GetStream(), replay.GetStream() + length);
    return out;
}

int ReplayFile_Decode(const uint8_t* bytes, size_t size, CReplay* replay) {
    CBoundedReader reader(bytes, size);
    SReplayFileHeader header;
    if (!reader.Bytes(header.magic, 4) || std::memcmp(header.magic, kMagic, 4) != 0)
        return 0;
    if (!reader.U32(&header.version) || header.version != kVersion)
        return 0;
    if (!reader.U32(&header.ballCount) || !reader.U32(&header.tickCount))
        return 0;
    for (uint32_t& word : header.key)
        if (!reader.U32(&word))
            return 0;
    // The stream must fill the rest exactly, so trailing bytes are refused as well as a short
    // file.
    if (!reader.U32(&header.streamLength) || header.streamLength != reader.Left())
        return 0;
    // Larger counts would turn negative in the int casts below.
    if (header.ballCount > 0x7FFFFFFFu || header.tickCount > 0x7FFFFFFFu)
        return 0;
    SReplayKey key = {header.key[0], header.key[1], header.key[2], header.key[3], header.key[4]};
    return replay->LoadStream(reader.Here(), header.streamLength,
                              static_cast<int>(header.ballCount),
                              static_cast<int>(header.tickCount), &key);
}
