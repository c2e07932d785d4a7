// Little-endian words of the records subsystem's files and blocks, and a reader that
// knows how many bytes are left, so that no count from a file reaches past its end.
#pragma once

#include <cstdint>
#include <cstring>

namespace records_bytes {

inline uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline void StoreU32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Reads from [cursor, end). Every read checks the bytes left first; a failed read
// leaves the cursor where it was and sets failed.
class CBoundedReader {
public:
    CBoundedReader(const uint8_t* data, uint64_t size) : cursor(data), end(data + size) {}

    uint64_t Left() const { return static_cast<uint64_t>(end - cursor); }
    const uint8_t* Position() const { return cursor; }
    bool Failed() const { return failed; }

    bool U32(uint32_t* value) {
        if (Left() < 4)
            return Fail();
        *value = ReadU32(cursor);
        cursor += 4;
        return true;
    }
    bool U16(uint16_t* value) {
        if (Left() < 2)
            return Fail();
        *value = ReadU16(cursor);
        cursor += 2;
        return true;
    }
    // The next n bytes (NULL, failed, when fewer are left).
    const uint8_t* Take(uint64_t n) {
        if (Left() < n) {
            Fail();
            return nullptr;
        }
        const uint8_t* taken = cursor;
        cursor += n;
        return taken;
    }
    // A u16 length and that many bytes, kept as a terminated text cut to the field.
    bool Text(char* field, uint32_t fieldSize) {
        uint16_t length = 0;
        if (!U16(&length))
            return false;
        const uint8_t* bytes = Take(length);
        if (!bytes)
            return false;
        const uint32_t kept = length < fieldSize ? length : fieldSize - 1;
        std::memcpy(field, bytes, kept);
        field[kept] = 0;
        return true;
    }

private:
    bool Fail() {
        failed = true;
        return false;
    }

    const uint8_t* cursor;
    const uint8_t* end;
    bool failed = false;
};

} // namespace records_bytes
