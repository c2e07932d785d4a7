// The tagged-chunk stream of the sync protocol. A message is chunks back to back, each
// a u32 type, a u32 body length (the 8 header bytes not counted) and the body. A body
// is a sequence of values, little-endian:
//   u32     4 bytes
//   string  u16 length n, then n bytes, no terminator
//   blob    u32 length n, a u32 that is always 0, then n bytes
// The writer adds no message header of its own.
#pragma once

#include "core/bytebuffer.h"

#include <cstdint>

// Writes chunks into its own byte buffer; the finished message is GetData/GetLength.
// A writer may begin each chunk without ending the previous one: BeginChunk closes an
// open chunk first, so only the last chunk needs EndChunk.
class CChunkWriter : public CByteBuffer {
public:
    uint32_t tag = 0;        // type of the chunk being written
    int32_t chunkStart = -1; // offset of the open chunk's header, -1 when none is open

    explicit CChunkWriter(int32_t initialCapacity);

    // The Put operations return 1, or 0 when memory ran out; a value is then written
    // whole or not at all.
    int BeginChunk(uint32_t type);
    int PutU32(uint32_t value);
    // Strings longer than 65535 bytes are cut to 65535, so that the u16 length always
    // matches the bytes that follow.
    int PutString(const char* s);
    // A length below 1 writes the two header words and no bytes.
    int PutBlob(const void* bytes, int32_t n, int ignored);
    void EndChunk();
    void Reset();
};

// Walks a received message. The message comes from a server, so every value, string,
// blob and chunk header is checked against the bytes left before it is read: inside a
// chunk the bound is the chunk's end, before the first chunk the message's end. An
// overrun puts the reader into a failed state: that read and every later one return
// their failure value (NextChunk -1, the others 0) and read nothing more, until
// SetData, Rewind or Clear starts over.
class CChunkReader {
public:
    uint8_t* data = nullptr;   // the reader's own copy, from the tracked heap
    int32_t capacity = 0;      // bytes allocated for the copy
    uint8_t* begin = nullptr;  // first byte of the message
    uint8_t* cursor = nullptr; // read position
    uint8_t* next = nullptr;   // start of the next chunk, NULL before the first chunk
    uint32_t size = 0;         // message length in bytes
    int failed = 0;            // set by an overrun; see above

    CChunkReader() = default;
    ~CChunkReader();
    CChunkReader(const CChunkReader&) = delete;
    CChunkReader& operator=(const CChunkReader&) = delete;

    // Copies the message. Returns 1, or 0 when the copy could not be allocated (the
    // reader is then empty and failed).
    int SetData(const void* bytes, uint32_t n);
    void Clear();
    void Rewind();

    // The next chunk's type (the unread rest of the current chunk is skipped), or -1 at
    // the end of the message or when the header or body would cross it.
    int NextChunk();
    uint32_t GetU32();
    // Copies at most max bytes of the string and a NUL into buffer (max + 1 bytes of
    // room) and returns the number copied; the cursor moves past the whole string.
    // A truncated string copies nothing, leaves buffer empty and returns 0.
    int GetString(char* buffer, int max);
    // Gives the blob's bytes inside the reader's copy (valid until the next SetData),
    // its length and its second word. Returns 1, or 0 on an overrun (NULL and zeros).
    int GetBlob(const uint8_t** bytes, uint32_t* length, uint32_t* secondWord);
    uint8_t* GetCursor() const { return cursor; }

    // Bytes that may still be read at the cursor: up to the chunk's end inside a chunk,
    // else up to the message's end; 0 once failed.
    uint32_t GetBytesLeft() const;
    int HasFailed() const { return failed; }

private:
    uint8_t* ReadLimit() const;
    // Checks that n bytes are left; sets the failed state when they are not.
    bool Require(uint32_t n);
    uint32_t TakeU32();
    uint16_t TakeU16();
};
