// A bounded little-endian reader over an image file held in memory: every read knows
// how many bytes are left and fails instead of running past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ImageReader {
public:
    ImageReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Remaining() const { return size_ - position_; }
    size_t Position() const { return position_; }
    const uint8_t* Current() const { return data_ + position_; }

    bool Skip(size_t count) {
        if (count > Remaining())
            return false;
        position_ += count;
        return true;
    }
    bool SeekTo(size_t offset) {
        if (offset > size_)
            return false;
        position_ = offset;
        return true;
    }
    bool Bytes(void* out, size_t count) {
        if (count > Remaining())
            return false;
        std::memcpy(out, data_ + position_, count);
        position_ += count;
        return true;
    }
    bool U8(uint32_t* out) {
        if (Remaining() < 1)
            return false;
        *out = data_[position_++];
        return true;
    }
    bool U16(uint32_t* out) {
        if (Remaining() < 2)
            return false;
        *out = static_cast<uint32_t>(data_[position_]) |
               (static_cast<uint32_t>(data_[position_ + 1]) << 8);
        position_ += 2;
        return true;
    }
    bool U32(uint32_t* out) {
        if (Remaining() < 4)
            return false;
        *out = static_cast<uint32_t>(data_[position_]) |
               (static_cast<uint32_t>(data_[position_ + 1]) << 8) |
               (static_cast<uint32_t>(data_[position_ + 2]) << 16) |
               (static_cast<uint32_t>(data_[position_ + 3]) << 24);
        position_ += 4;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

inline uint32_t ReadLE32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Reads a whole file through the file system ("rb"), closing it on every path. False
// when it cannot be opened or read completely.
bool Image_ReadFile(const char* path, std::vector<uint8_t>* bytes);
