/*
 * Keeps bytes in one heap block that grows by realloc to exactly the size asked for. Both append
 * calls share one path, which checks the arguments and the size, reserves room and only then
 * writes.
 */
#include "core/bytebuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

CByteBuffer::~CByteBuffer() {
    std::free(data);
}

void CByteBuffer::Clear() {
    length = 0;
}

int CByteBuffer::Reserve(int32_t n) {
    if (n < 0)
        return 0;
    if (capacity >= n)
        return 1;
    void* grown = std::realloc(data, static_cast<size_t>(n));
    // A failed realloc leaves the old block allocated, so data and capacity must keep their values
    // here.
    if (!grown)
        return 0;
    data = static_cast<uint8_t*>(grown);
    capacity = n;
    return 1;
}

int CByteBuffer::Append(const void* bytes, int32_t n) {
    if (n < 0 || (n > 0 && !bytes))
        return 0;
    // length + n + 1 must stay a valid 32-bit size.
    if (n > std::numeric_limits<int32_t>::max() - 1 - length)
        return 0;
    // The extra byte holds the NUL, which length does not count: three bytes appended to an empty
    // buffer need 4 and leave length at 3.
    const int32_t needed = length + n + 1;
    if (needed > capacity && !Reserve(needed))
        return 0;
    if (n > 0)
        std::memcpy(data + length, bytes, static_cast<size_t>(n));
    length += n;
    data[length] = 0;
    return 1;
}

int CByteBuffer::AppendString(const char* s) {
    if (!s)
        return 1;
    const size_t n = std::strlen(s);
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    return Append(s, static_cast<int32_t>(n));
}
