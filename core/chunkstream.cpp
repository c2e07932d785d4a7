/*
 * Builds and walks messages made of tagged chunks. The writer puts down a header with a zero
 * length, appends values behind it and patches the length in once the chunk ends, so a message is
 * complete only after the last EndChunk. The reader works on its own copy: NextChunk moves to a
 * chunk and sets the bound that the Get calls then check before they move the cursor. One failed
 * check blocks later reads until the reader is started over.
 */
#include "core/chunkstream.h"

#include "core/memtrack.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Storing byte by byte keeps the stream little-endian on any processor and needs no alignment:
// 0x12345678 becomes 78 56 34 12.
void StoreU32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t LoadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

const size_t kMaxStringLength = 0xFFFF;

} // namespace

// ---------------------------------------------------------------------------------------
// CChunkWriter

CChunkWriter::CChunkWriter(int32_t initialCapacity) {
    if (initialCapacity > 0)
        Reserve(initialCapacity);
}

int CChunkWriter::BeginChunk(uint32_t type) {
    EndChunk();
    uint8_t header[8];
    StoreU32(header, type);
    StoreU32(header + 4, 0); // body length, filled in by EndChunk
    const int32_t start = length;
    if (!Append(header, sizeof(header)))
        return 0;
    // Set only once the header is in place, so a failed append leaves no chunk open. It is an
    // offset, not a pointer, because growing may move the block.
    chunkStart = start;
    tag = type;
    return 1;
}

int CChunkWriter::PutU32(uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return Append(bytes, sizeof(bytes));
}

int CChunkWriter::PutString(const char* s) {
    size_t n = s ? std::strlen(s) : 0;
    if (n > kMaxStringLength)
        n = kMaxStringLength;
    // Room for the whole value first, so that a failure cannot leave half of it behind.
    if (length > std::numeric_limits<int32_t>::max() - 3 - static_cast<int32_t>(n) ||
        !Reserve(length + 2 + static_cast<int32_t>(n) + 1))
        return 0;
    const uint8_t prefix[2] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    Append(prefix, sizeof(prefix));
    Append(s, static_cast<int32_t>(n));
    return 1;
}

int CChunkWriter::PutBlob(const void* bytes, int32_t n, int /*ignored*/) {
    const int32_t count = n >= 1 ? n : 0;
    if (count > 0 && !bytes)
        return 0;
    // Eight header bytes plus the trailing NUL make the 9; testing by subtraction keeps the sum
    // itself from overflowing.
    if (length > std::numeric_limits<int32_t>::max() - 9 - count ||
        !Reserve(length + 8 + count + 1))
        return 0;
    uint8_t header[8];
    StoreU32(header, static_cast<uint32_t>(count));
    StoreU32(header + 4, 0);
    Append(header, sizeof(header));
    Append(bytes, count);
    return 1;
}

void CChunkWriter::EndChunk() {
    if (chunkStart < 0)
        return;
    // The body length leaves out the 8 header bytes: a chunk at offset 0 holding one u32 ends at
    // length 12 and stores 4.
    StoreU32(data + chunkStart + 4, static_cast<uint32_t>(length - chunkStart - 8));
    chunkStart = -1;
}

void CChunkWriter::Reset() {
    Clear();
    // A stale offset would make the next BeginChunk patch a length into a chunk that is gone.
    chunkStart = -1;
}

// ---------------------------------------------------------------------------------------
// CChunkReader

CChunkReader::~CChunkReader() {
    MemTrack_Free(data);
}

int CChunkReader::SetData(const void* bytes, uint32_t n) {
    Clear();
    if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || (n > 0 && !bytes)) {
        failed = 1;
        return 0;
    }
    // The copy only grows; a shorter message reuses the block, and size, not capacity, marks where
    // the message ends.
    if (static_cast<uint32_t>(capacity) < n) {
        void* grown = data ? MemTrack_Realloc(data, n) : MemTrack_Alloc(n);
        if (!grown) {
            failed = 1; // the old copy stays allocated and is reused next time
            return 0;
        }
        data = static_cast<uint8_t*>(grown);
        capacity = static_cast<int32_t>(n);
    }
    if (n > 0)
        std::memcpy(data, bytes, n);
    size = n;
    begin = cursor = data;
    next = nullptr;
    return 1;
}

void CChunkReader::Clear() {
    begin = cursor = next = nullptr;
    size = 0;
    failed = 0;
}

void CChunkReader::Rewind() {
    cursor = begin;
    next = nullptr;
    failed = 0;
}

uint8_t* CChunkReader::ReadLimit() const {
    return next ? next : begin + size;
}

uint32_t CChunkReader::GetBytesLeft() const {
    if (failed || !cursor)
        return 0;
    return static_cast<uint32_t>(ReadLimit() - cursor);
}

bool CChunkReader::Require(uint32_t n) {
    if (failed)
        return false;
    if (GetBytesLeft() < n) {
        failed = 1;
        return false;
    }
    return true;
}

uint32_t CChunkReader::TakeU32() {
    const uint32_t value = LoadU32(cursor);
    cursor += 4;
    return value;
}

uint16_t CChunkReader::TakeU16() {
    const uint16_t value = static_cast<uint16_t>(cursor[0] | (cursor[1] << 8));
    cursor += 2;
    return value;
}

int CChunkReader::NextChunk() {
    if (failed || !cursor)
        return -1;
    if (next)
        cursor = next;
    uint8_t* const end = begin + size;
    // A regular end of the message returns -1 without setting failed, so HasFailed tells it from a
    // damaged header.
    if (cursor >= end)
        return -1;
    // The header and the whole body must lie inside the message.
    next = nullptr;
    // With next cleared, the check measures against the end of the message; the old bound equals
    // the cursor here and would leave no bytes for the header.
    if (!Require(8))
        return -1;
    const uint32_t type = TakeU32();
    const uint32_t bodyLength = TakeU32();
    // Comparing with the bytes left, before any pointer is formed, keeps a huge length from
    // carrying next past the message.
    if (bodyLength > static_cast<uint32_t>(end - cursor)) {
        failed = 1;
        return -1;
    }
    next = cursor + bodyLength;
    return static_cast<int>(type);
}

uint32_t CChunkReader::GetU32() {
    if (!Require(4))
        return 0;
    return TakeU32();
}

int CChunkReader::GetString(char* buffer, int max) {
    if (buffer && max >= 0)
        buffer[0] = 0;
    if (!Require(2))
        return 0;
    uint8_t* const start = cursor;
    const uint16_t n = TakeU16();
    if (!Require(n)) {
        // The cursor returns to the length prefix, but failed stays set, so a retry fails as well.
        cursor = start;
        return 0;
    }
    int copied = 0;
    if (buffer && max >= 0) {
        // With n = 10 and max = 4, four bytes and a NUL are written, yet the cursor still advances
        // by 10 to the next value.
        copied = n < max ? n : max;
        std::memcpy(buffer, cursor, static_cast<size_t>(copied));
        buffer[copied] = 0;
    }
    cursor += n;
    return copied;
}

int CChunkReader::GetBlob(const uint8_t** bytes, uint32_t* length, uint32_t* secondWord) {
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    if (secondWord)
        *secondWord = 0;
    if (!Require(8))
        return 0;
    uint8_t* const start = cursor;
    const uint32_t n = TakeU32();
    const uint32_t second = TakeU32();
    if (!Require(n)) {
        cursor = start;
        return 0;
    }
    // The outputs are filled only after the whole body has passed the check; until then they hold
    // the NULL and zeros set at the top.
    if (bytes)
        *bytes = cursor;
    if (length)
        *length = n;
    if (secondWord)
        *secondWord = second;
    cursor += n;
    return 1;
}
