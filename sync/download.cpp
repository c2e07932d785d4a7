/*
 * Assembles a download from pieces that may arrive in any order. Opening a record reads the saved
 * segment list out of the temporary file's trailer, or starts that file again when the trailer
 * cannot be used. Each piece then goes to its own offset, is merged into the in-memory segment
 * list, and the trailer is rewritten behind the data. Once the list has shrunk to one segment
 * covering the total, the bytes are copied to the target. A null file pointer marks a record that
 * cannot take pieces, either because opening failed or because it is complete.
 */
#include "sync/download.h"

#include "core/strsafe.h"
#include "core/vfs.h"
#include "records/bytes.h"

#include <cstring>
#include <vector>

CPtrArray<CPartialDownload> gDownloads{16};

namespace {

using records_bytes::ReadU32;
using records_bytes::StoreU32;

// One completion at a time (network-job thread only).
uint8_t gCopyBuffer[1024];

// Resetting the pointer makes a second call harmless and makes later writes to the record return
// 0.
void CloseFile(CPartialDownload* download) {
    if (download->file)
        gFileSystem.Close(download->file);
    download->file = nullptr;
}

bool ReadExact(CVFile* file, void* bytes, uint32_t count, uint32_t at) {
    return file->ReadAt(bytes, count, at) == count;
}

// Reads the trailer of the open file into the record's segments. False for anything that
// does not describe this download: wrong marks, a count the file cannot hold, another
// total, a range outside the total or outside the data before the trailer.
bool ReadTrailer(CPartialDownload* download) {
    CVFile* file = download->file;
    const uint64_t size = file->GetSize();
    if (size < DOWNLOAD_TRAILER_FIXED)
        return false;
    uint8_t tail[12];
    if (!ReadExact(file, tail, sizeof(tail), static_cast<uint32_t>(size - 12)))
        return false;
    if (std::memcmp(tail, DOWNLOAD_MARK, 4) != 0)
        return false;
    const uint32_t storedTotal = ReadU32(tail + 4);
    // Held in 64 bits so that adding the fixed size to a position near 4 GiB cannot wrap and pass
    // the check.
    const uint64_t position = ReadU32(tail + 8);
    if (storedTotal != download->total || position + DOWNLOAD_TRAILER_FIXED > size)
        return false;
    uint8_t head[8];
    if (!ReadExact(file, head, sizeof(head), static_cast<uint32_t>(position)))
        return false;
    if (std::memcmp(head, DOWNLOAD_MARK, 4) != 0)
        return false;
    const uint64_t count = ReadU32(head + 4);
    // This bounds the count before the loop trusts it: with position 1000 and two segments the
    // file must have at least 1000 + 20 + 16 = 1036 bytes.
    if (position + DOWNLOAD_TRAILER_FIXED + 8 * count > size)
        return false;
    download->segments.Clear();
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t pair[8];
        if (!ReadExact(file, pair, sizeof(pair), static_cast<uint32_t>(position + 8 + 8 * i)))
            return false;
        const SDownloadSegment segment = {ReadU32(pair), ReadU32(pair + 4)};
        const uint64_t end = static_cast<uint64_t>(segment.offset) + segment.length;
        // Data lies before the trailer, so a segment reaching past position would claim bytes that
        // are really trailer.
        if (end > download->total || end > position)
            return false;
        download->segments.Add(segment);
    }
    return true;
}

// A new temporary file holding only an empty trailer for the total.
bool RecreateTemporary(const CPartialDownload* download) {
    // With no segments the trailer is the whole 20-byte file and its own position is 0;
    // ReadTrailer then finds the tail at 20 - 12 = 8.
    uint8_t trailer[DOWNLOAD_TRAILER_FIXED];
    std::memcpy(trailer, DOWNLOAD_MARK, 4);
    StoreU32(trailer + 4, 0);
    std::memcpy(trailer + 8, DOWNLOAD_MARK, 4);
    StoreU32(trailer + 12, download->total);
    StoreU32(trailer + 16, 0);
    CVFile* file = gFileSystem.Open(download->temporary, "wb");
    if (!file)
        return false;
    const bool written = file->Write(trailer, sizeof(trailer)) == sizeof(trailer);
    // Close stands first in the condition so that the file is closed even after a short write.
    return gFileSystem.Close(file) == 1 && written;
}

} // namespace

int Download_Begin(const char* target, uint32_t total) {
    CPartialDownload* download = new CPartialDownload;
    // The record is listed before it is opened, so after a failed open Download_Find still finds
    // it, but without a file.
    gDownloads.Add(download);
    Download_Open(download, target, total);
    return 1;
}

int Download_Open(CPartialDownload* download, const char* target, uint32_t total) {
    CloseFile(download);
    Str_CopyN(download->target, sizeof(download->target), target);
    Str_FormatN(download->temporary, sizeof(download->temporary), "%s~d", target);
    download->total = total;
    download->complete = 0;
    download->segments.Clear();
    if (total == 0 || total > DOWNLOAD_MAX_TOTAL)
        return 0;
    // The first attempt uses whatever temporary file exists, which is how earlier pieces are
    // resumed. The other two each write an empty one first.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && !RecreateTemporary(download))
            return 0;
        download->file = gFileSystem.Open(download->temporary, "r+b");
        if (download->file && ReadTrailer(download))
            return 1;
        // ReadTrailer may have added some segments before it failed; they must not carry over.
        download->segments.Clear();
        CloseFile(download);
    }
    return 0;
}

int Download_Find(const char* target) {
    for (uint32_t i = 0; i < gDownloads.count; ++i)
        if (std::strcmp(gDownloads[i]->target, target) == 0)
            return static_cast<int>(i);
    return -1;
}

int Download_WriteAt(CPartialDownload* download, uint32_t offset, uint32_t length,
                     const uint8_t* data) {
    if (!download->file)
        return 0;
    // A piece must lie inside the announced pack; the sum is taken in 64 bits, so an
    // offset near 4 GiB cannot wrap to a small end.
    if (length == 0 || static_cast<uint64_t>(offset) + length > download->total)
        return 0;
    // The bytes go in before the list changes, so a failed write is never recorded as present. The
    // offset fits the signed cast because Download_Open limits the total to 256 MiB.
    if (download->file->Seek(static_cast<int32_t>(offset), 0) != 0 ||
        download->file->Write(data, length) != length)
        return 0;
    CArray<SDownloadSegment>& segments = download->segments;
    uint32_t at = 0;
    while (at < segments.count && segments[at].offset <= offset)
        ++at;
    // Add only makes room for one more element; the shift below overwrites it and opens the slot
    // at the sorted place.
    segments.Add(SDownloadSegment{offset, length});
    for (uint32_t i = segments.count - 1; i > static_cast<uint32_t>(at); --i)
        segments[i] = segments[i - 1];
    segments[at] = SDownloadSegment{offset, length};
    // Joins neighbours that touch or overlap. With {0,100} and {200,50} stored, a piece {100,100}
    // first gives {0,200}, then {0,250}. The index stays put after a merge because the grown
    // segment may reach the next one too.
    for (uint32_t i = 0; i + 1 < segments.count;) {
        const uint64_t end = static_cast<uint64_t>(segments[i].offset) + segments[i].length;
        const uint64_t nextEnd =
            static_cast<uint64_t>(segments[i + 1].offset) + segments[i + 1].length;
        if (end >= segments[i + 1].offset) {
            // The larger end wins, since the next segment may lie wholly inside this one.
            const uint64_t merged = end > nextEnd ? end : nextEnd;
            segments[i].length = static_cast<uint32_t>(merged - segments[i].offset);
            segments.RemoveAt(static_cast<int>(i + 1));
        } else {
            ++i;
        }
    }
    return Download_WriteTrailer(download);
}

int Download_WriteTrailer(CPartialDownload* download) {
    if (!download->file)
        return 0;
    const CArray<SDownloadSegment>& segments = download->segments;
    const int64_t trailerSize = DOWNLOAD_TRAILER_FIXED + 8 * static_cast<int64_t>(segments.count);
    // The trailer must end the file, which never shrinks here. It is therefore placed to finish at
    // the current size, or later if a segment ends beyond that start. After a first piece {0,1000}
    // in a fresh file, 1000 - 28 = 972 is raised to 1000, and the file becomes 1028 bytes.
    int64_t position = static_cast<int64_t>(download->file->GetSize()) - trailerSize;
    for (const SDownloadSegment& segment : segments) {
        const int64_t end = static_cast<int64_t>(segment.offset) + segment.length;
        if (end > position)
            position = end;
    }
    if (position < 0)
        position = 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(trailerSize));
    uint8_t* p = bytes.data();
    std::memcpy(p, DOWNLOAD_MARK, 4);
    StoreU32(p + 4, static_cast<uint32_t>(segments.count));
    for (uint32_t i = 0; i < segments.count; ++i) {
        StoreU32(p + 8 + 8 * i, segments[i].offset);
        StoreU32(p + 12 + 8 * i, segments[i].length);
    }
    uint8_t* tail = p + 8 + 8 * segments.count;
    std::memcpy(tail, DOWNLOAD_MARK, 4);
    StoreU32(tail + 4, download->total);
    StoreU32(tail + 8, static_cast<uint32_t>(position));
    if (download->file->Seek(static_cast<int32_t>(position), 0) != 0 ||
        download->file->Write(p, static_cast<uint32_t>(trailerSize)) != trailerSize)
        return 0;
    // Asking the size flushes the stream: a job that ends abruptly keeps its pieces.
    download->file->GetSize();
    return 1;
}

int Download_Complete(CPartialDownload* download) {
    if (download->complete)
        return 1;
    // Because touching segments are merged, full coverage always shows up as a single segment.
    if (!download->file || download->segments.count != 1 || download->segments[0].offset != 0 ||
        download->segments[0].length != download->total)
        return 0;
    // "wb" writes a new file beside the target and renames it over the target at Close:
    // a pack still mounted keeps reading the old file until it is mounted again.
    CVFile* target = gFileSystem.Open(download->target, "wb");
    if (!target)
        return 0;
    bool copied = true;
    // Stops at the total, so the trailer is not copied. A total of 2500 takes blocks of 1024, 1024
    // and 452.
    for (uint32_t at = 0; at < download->total && copied;) {
        const uint32_t left = download->total - at;
        const uint32_t block = left < sizeof(gCopyBuffer) ? left : sizeof(gCopyBuffer);
        copied = download->file->ReadAt(gCopyBuffer, block, at) == block &&
                 target->Write(gCopyBuffer, block) == block;
        at += block;
    }
    // An unfinished copy is never committed: the old target (if any) stays.
    if (!copied && target->stream)
        PlatformFile_Abandon(target->stream);
    if (gFileSystem.Close(target) != 1 || !copied)
        return 0;
    // Closed before deletion, as Windows can refuse to delete a file that is still open.
    CloseFile(download);
    DeleteFileA(download->temporary);
    download->complete = 1;
    return 1;
}

int Download_Write(const char* target, uint32_t offset, uint32_t length, const uint8_t* data) {
    const int i = Download_Find(target);
    if (i < 0 || !gDownloads[i]->file)
        return 0;
    if (!Download_WriteAt(gDownloads[i], offset, length, data))
        return 0;
    // The result is ignored because the piece is already stored; Download_Finish can try the copy
    // again.
    Download_Complete(gDownloads[i]);
    return 1;
}

int Download_Finish(const char* target) {
    const int i = Download_Find(target);
    return i < 0 ? 0 : Download_Complete(gDownloads[i]);
}

void Download_ClearAll() {
    // Going backwards, a removal does not shift the records still to be visited.
    for (int i = static_cast<int>(gDownloads.count) - 1; i >= 0; --i) {
        CloseFile(gDownloads[i]);
        delete gDownloads[i];
        gDownloads.RemoveAt(i);
    }
}
