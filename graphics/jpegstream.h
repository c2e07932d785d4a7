// Byte sources of the JPEG decoder. The decoder only ever calls Read and the two
// hooks, so an image can come from a file of the file system or from bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

class CVFile;

// The base declares Read without a body. Attach is called when a decoder takes the
// stream and Detach when it gives it up (after Close or an error); here they do nothing.
class CJpegStream {
public:
    virtual ~CJpegStream() = default;
    // Reads up to count bytes. Returns the bytes read, 0 with *endOfData set once the
    // data has ended, or -1 on a read error.
    virtual int Read(uint8_t* buffer, int count, bool* endOfData) = 0;
    virtual void Attach() {}
    virtual void Detach() {}
};

// Bytes held by the caller (a level pack entry already in memory, a test fixture, a
// fuzz input). The bytes must outlive the stream.
class CJpegMemoryStream : public CJpegStream {
public:
    CJpegMemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int Read(uint8_t* buffer, int count, bool* endOfData) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool endOfFile_ = false;
};

// A file opened through the file system (on disk or inside a pack). The stream owns the
// file and closes it through the file system when it is destroyed.
class CJpegFileStream : public CJpegStream {
public:
    explicit CJpegFileStream(CVFile* file) : file_(file) {}
    ~CJpegFileStream() override;
    CJpegFileStream(const CJpegFileStream&) = delete;
    CJpegFileStream& operator=(const CJpegFileStream&) = delete;
    int Read(uint8_t* buffer, int count, bool* endOfData) override;

private:
    CVFile* file_;
    uint8_t endOfFile_ = 0;
    uint8_t error_ = 0;
};
