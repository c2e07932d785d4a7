// The growable byte buffer in which the settings file body, the crash and error reports
// and the HTTP requests and responses are assembled.
#pragma once

#include <cstdint>

// data, capacity, length in this order. The block comes from the runtime heap. Once
// anything was appended a NUL byte is kept at data[length], so the content can also be
// used as a NUL-terminated string.
class CByteBuffer {
public:
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;

    CByteBuffer() = default;
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // length = 0; the block stays allocated.
    void Clear();

    // Returns 1 when capacity >= n already or after growing the block to exactly n bytes;
    // 0 when memory runs out or n is negative (the buffer is left as it was).
    int Reserve(int32_t n);

    // Appends n bytes and the trailing NUL. When length + n + 1 exceeds the capacity the
    // block grows to exactly that size. Returns 1, or 0 when memory runs out or n is
    // negative; on failure the buffer is left as it was.
    int Append(const void* bytes, int32_t n);

    // Appends the characters of s without its NUL (nothing for a NULL s).
    int AppendString(const char* s);

    uint8_t* GetData() const { return data; }
    int32_t GetLength() const { return length; }
};
