// The byte filters of packs and records files. A key byte depends only on the byte's
// position in the file and on the file's name part, so any stretch of a file can be
// filtered on its own, in any order and from any thread.
#include "core/vfs.h"

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a of the name part without case: "Tiltora.dat" and "tiltora.dat" name one file
// to the game, so they must scramble alike.
uint32_t NameSeed(const char* namePart, uint32_t salt) {
    uint32_t seed = 0x811C9DC5u ^ salt;
    for (const char* c = namePart ? namePart : ""; *c; ++c) {
        seed ^= static_cast<uint8_t>(FoldCase(*c));
        seed *= 0x01000193u;
    }
    return seed;
}

// A 32-bit integer finaliser over position and seed; its low byte is the key byte.
uint8_t KeyByte(uint32_t seed, uint32_t position) {
    uint32_t x = position * 0x9E3779B1u + seed;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<uint8_t>(x);
}

// The first four bytes of a filtered file (a magic) are stored as they are.
const uint32_t kFirstFilteredPosition = 4;

} // namespace

CByteFilter gPackFilter(0x5041434Bu);   // "PACK"
CByteFilter gRecordFilter(0x5245434Fu); // "RECO"

void CByteFilter::ApplyKeyed(const char* namePart, uint8_t* bytes, uint32_t position,
                             uint32_t count) const {
    if (!bytes)
        return;
    const uint32_t seed = NameSeed(namePart, salt);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = position + i;
        if (at >= kFirstFilteredPosition)
            bytes[i] ^= KeyByte(seed, at);
    }
}

void CByteFilter::Apply(CVFile* file, uint8_t* bytes, uint32_t position, uint32_t count) {
    ApplyKeyed(file ? file->namePart : "", bytes, position, count);
}

void CByteFilter::ApplyBeforeWrite(CVFile* file, uint8_t* bytes, uint32_t position,
                                   uint32_t count) {
    ApplyKeyed(file ? file->namePart : "", bytes, position, count);
}
