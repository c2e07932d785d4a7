// CVFile: one open file, on disk or inside a pack.
#include "core/packformat.h"
#include "core/vfs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// outSize must be at least 1, since outSize - 1 would wrap on 0. A longer text is cut silently,
// and null counts as empty.
void CopyBounded(char* out, size_t outSize, const char* text) {
    if (!text)
        text = "";
    size_t length = std::min(std::strlen(text), outSize - 1);
    std::memcpy(out, text, length);
    out[length] = 0;
}

// Returns a pointer into path, not a copy; a path that ends in a separator gives an empty name.
const char* NamePartOf(const char* path) {
    const char* part = path;
    for (const char* c = path; *c; ++c) {
        if (*c == '\\' || *c == '/')
            part = c + 1;
    }
    return part;
}

} // namespace

void CVFile::InitDisk(PlatformFile* diskStream, const char* filePath) {
    stream = diskStream;
    entry = nullptr;
    packFile = nullptr;
    position = 0;
    CopyBounded(path, sizeof(path), filePath);
    SetNamePart(filePath);
}

// The null stream is what sends the other methods down their pack branch. Pack and entry are only
// pointed to, so both must outlive this file.
void CVFile::InitEntry(CVFile* pack, PackEntry* packEntry, const char* filePath) {
    stream = nullptr;
    entry = packEntry;
    packFile = pack;
    position = 0;
    CopyBounded(path, sizeof(path), filePath);
    SetNamePart(filePath);
}

void CVFile::SetNamePart(const char* filePath) {
    CopyBounded(namePart, sizeof(namePart), NamePartOf(filePath ? filePath : ""));
}

// For an entry this calls itself once on the pack, whose stream does the real read. With an entry
// of 100 bytes at dataOffset 5000, asking for 50 bytes at 80 reads 20 bytes at 5080 of the pack.
uint32_t CVFile::ReadAt(void* bytes, uint32_t count, uint32_t at) {
    if (!bytes || !count)
        return 0;
    uint32_t got = 0;
    if (stream) {
        got = static_cast<uint32_t>(PlatformFile_ReadAt(stream, bytes, count, at));
    } else if (entry && packFile) {
        // Must come before the subtraction below, which would wrap for a position past the end.
        if (at >= entry->size)
            return 0;
        uint32_t wanted = std::min(count, entry->size - at);
        // The mount checked that the entry lies inside the pack, so this cannot wrap.
        got = packFile->ReadAt(bytes, wanted, entry->dataOffset + at);
    } else {
        return 0;
    }
    // The pack's own filter has already run in the inner call, keyed by pack positions. This one
    // belongs to the entry and counts from the entry's start; only bytes really read are changed.
    if (filter)
        filter->Apply(this, static_cast<uint8_t*>(bytes), at, got);
    return got;
}

uint32_t CVFile::Read(void* bytes, uint32_t count) {
    if (!bytes || !count)
        return 0;
    uint32_t got = 0;
    if (stream) {
        got = static_cast<uint32_t>(PlatformFile_Read(stream, bytes, count));
        if (filter)
            filter->Apply(this, static_cast<uint8_t*>(bytes), position, got);
    } else if (entry) {
        // ReadAt applies the filter itself, so applying it here as well would scramble the bytes
        // again.
        got = ReadAt(bytes, count, position);
    }
    // By what was really read, so that the filter of the next read or write stays keyed
    // to the true position.
    position += got;
    return got;
}

uint32_t CVFile::Write(const void* bytes, uint32_t count) {
    if (!stream || !bytes || !count)
        return 0;
    uint32_t written = 0;
    if (!filter) {
        written = static_cast<uint32_t>(PlatformFile_Write(stream, bytes, count));
    } else {
        // Scramble a copy: the caller's bytes may be constant or shared.
        uint8_t block[4096];
        const uint8_t* source = static_cast<const uint8_t*>(bytes);
        while (written < count) {
            uint32_t piece = std::min<uint32_t>(count - written, sizeof(block));
            std::memcpy(block, source + written, piece);
            // The member position stays put until the loop ends, so written is added to get the
            // true key position. A write of 10000 bytes goes out as 4096, 4096 and 1808.
            filter->ApplyBeforeWrite(this, block, position + written, piece);
            uint32_t put = static_cast<uint32_t>(PlatformFile_Write(stream, block, piece));
            written += put;
            if (put < piece)
                break;
        }
    }
    // After a short write this counts just the bytes that reached the stream, keeping later filter
    // keys right.
    position += written;
    return written;
}

int CVFile::Seek(int32_t offset, int origin) {
    if (stream) {
        if (PlatformFile_Seek(stream, offset, origin) != 0)
            return -1;
        // Read back from the stream rather than computed, because the filter keys depend on it.
        position = static_cast<uint32_t>(PlatformFile_Tell(stream));
        return 0;
    }
    if (!entry)
        return -1;
    // 64 bits wide so that a negative offset or a large sum shows up in the range check instead of
    // wrapping. A target past the entry's end is accepted; reads there return 0.
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<int64_t>(position) + offset;
        break;
    case 2:
        target = static_cast<int64_t>(entry->size) + offset;
        break;
    default:
        return 0;
    }
    if (target < 0 || target > static_cast<int64_t>(UINT32_MAX))
        return -1;
    position = static_cast<uint32_t>(target);
    return 0;
}

uint32_t CVFile::Tell() {
    if (stream)
        return static_cast<uint32_t>(PlatformFile_Tell(stream));
    return entry ? position : 0;
}

uint32_t CVFile::GetSize() {
    if (entry)
        return entry->size;
    if (!stream)
        return 0;
    int64_t size = PlatformFile_Size(stream);
    if (size < 0)
        return 0;
    // Sizes beyond 32 bits are reported as the largest value rather than wrapped to a small one.
    return size > static_cast<int64_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
}

int CVFile::Eof() {
    if (stream)
        return PlatformFile_Eof(stream);
    // An entry is at its end as soon as the position reaches its size, with no failed read needed
    // first. With neither stream nor entry the answer is also 1.
    return entry ? position >= entry->size : 1;
}

int CVFile::Error() {
    if (stream)
        return PlatformFile_Error(stream);
    // An entry has no error state of its own and reports that of the pack's stream, which other
    // open entries share.
    return packFile ? packFile->Error() : 1;
}

int CVFile::Getc() {
    uint8_t byte;
    if (Read(&byte, 1) == 1)
        return byte;
    // A data byte of 255 looks the same as the end of an entry, so callers that care must ask Eof.
    return entry ? 255 : -1;
}

char* CVFile::GetLine(char* buffer, int size) {
    if (!buffer || size < 2)
        return nullptr;
    if (stream) {
        char* line = PlatformFile_Gets(buffer, size, stream);
        // The line read moved the stream by a length not known here, so the position is fetched
        // again.
        position = static_cast<uint32_t>(PlatformFile_Tell(stream));
        return line;
    }
    if (!entry || position >= entry->size)
        return nullptr;

    // One read of up to size bytes: size - 1 to keep, and one more to see the LF that
    // may follow a CR at the last kept place.
    const uint32_t limit = static_cast<uint32_t>(size - 1);
    // The buffer doubles as the read area. With size 5 and the text "abc", CR, LF, all 5 bytes are
    // read, kept becomes 3 and consumed 5, so the next call starts behind the LF.
    uint32_t got = ReadAt(buffer, std::min(limit + 1, entry->size - position), position);
    if (!got)
        return nullptr;
    uint32_t kept = std::min(got, limit);
    uint32_t consumed = kept;
    for (uint32_t i = 0; i < kept; ++i) {
        if (buffer[i] == '\r') {
            kept = i;
            consumed = (i + 1 < got && buffer[i + 1] == '\n') ? i + 2 : i + 1;
            break;
        }
        if (buffer[i] == '\n') {
            kept = i;
            consumed = i + 1;
            break;
        }
    }
    buffer[kept] = 0;
    // Moves by the bytes used up, not by those read; anything read beyond the line is read again
    // next time.
    position += consumed;
    return buffer;
}

int CVFile::ReadString(char* buffer, uint32_t size) {
    if (buffer && size)
        buffer[0] = 0;
    uint8_t lengthBytes[2];
    if (Read(lengthBytes, 2) != 2)
        return 0;
    // Low byte first: the bytes 5 and 1 give 261.
    const uint32_t length = lengthBytes[0] | (static_cast<uint32_t>(lengthBytes[1]) << 8);
    if (!buffer || !size) {
        // Even without a buffer the string is stepped over, so the next field can be read.
        Seek(static_cast<int32_t>(length), 1);
        return 0;
    }
    // Leaves room for the NUL: a length of 10 with size 8 keeps 7 bytes, and the seek below skips
    // the other 3.
    const uint32_t kept = length < size ? length : size - 1;
    const uint32_t got = Read(buffer, kept);
    buffer[got] = 0;
    if (got < kept)
        return 0; // the file ends inside the string
    if (kept < length) {
        Seek(static_cast<int32_t>(length - kept), 1);
        return 0;
    }
    return 1;
}

int CVFile::Printf(const char* format, ...) {
    if (!stream || !format)
        return 0;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (length <= 0)
        return 0;
    // vsnprintf reports the uncut length, which may exceed what text holds; the limit keeps the
    // write inside the array and leaves out the NUL.
    uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(length), sizeof(text) - 1);
    return static_cast<int>(Write(text, count));
}

int CVFile::CloseStream() {
    if (!stream)
        return 1;
    int result = PlatformFile_Close(stream);
    // Cleared so that a second call returns 1 instead of closing the stream twice.
    stream = nullptr;
    return result;
}

// A null file yields the bare seed. If the file ends early, the result covers just the bytes that
// were read, with no separate sign of the shortfall.
uint32_t CVFile::Checksum(CVFile* file, uint32_t start, uint32_t count) {
    uint32_t checksum = PACK_CHECKSUM_SEED;
    if (!file)
        return checksum;
    uint8_t block[16384];
    uint32_t done = 0;
    while (done < count) {
        uint32_t piece = std::min<uint32_t>(count - done, sizeof(block));
        uint32_t got = file->ReadAt(block, piece, start + done);
        checksum = PackChecksum_Update(checksum, block, got);
        done += got;
        if (got < piece)
            break;
    }
    return checksum;
}
