/*
 * Serves the decoder's byte requests from memory or from a file under one contract: a full count
 * comes back without endOfData set, while a short read returns what was left and sets it. The end
 * is remembered, so a later call returns 0 with endOfData set and does not go to the source again.
 */
#include "graphics/jpegstream.h"

#include <cstring>

#include "core/vfs.h"

int CJpegMemoryStream::Read(uint8_t* buffer, int count, bool* endOfData) {
    if (!data_ && size_ != 0)
        return -1;
    if (endOfFile_) {
        *endOfData = true;
        return 0;
    }
    if (count <= 0)
        return 0;
    size_t left = size_ - position_;
    size_t wanted = static_cast<size_t>(count);
    size_t got = wanted < left ? wanted : left;
    if (got)
        std::memcpy(buffer, data_ + position_, got);
    position_ += got;
    // With 8 bytes left and 8 wanted, the end is not reported yet; the next read finds nothing
    // left and reports it.
    if (got == wanted)
        return count;
    // A short read is the end of the data, exactly as for a file.
    endOfFile_ = true;
    *endOfData = true;
    return static_cast<int>(got);
}

CJpegFileStream::~CJpegFileStream() {
    if (file_)
        gFileSystem.Close(file_);
}

int CJpegFileStream::Read(uint8_t* buffer, int count, bool* endOfData) {
    if (!file_)
        return -1;
    if (endOfFile_) {
        *endOfData = true;
        return 0;
    }
    if (error_)
        return -1;
    if (count <= 0)
        return 0;
    uint32_t got = file_->Read(buffer, static_cast<uint32_t>(count));
    if (got >= static_cast<uint32_t>(count))
        return count;
    // A short count means either a failure or the end of the file, so the error is asked for
    // first. It is kept in error_, and later calls return -1 without reading.
    if (file_->Error()) {
        error_ = 1;
        return -1;
    }
    endOfFile_ = 1;
    *endOfData = true;
    return static_cast<int>(got);
}
