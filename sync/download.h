// The resumable download store. A level pack arrives in pieces at offsets; the pieces
// are collected in a temporary file beside the target ("<target>~d"), whose trailer
// records which byte ranges have been written. Once one range covers the whole pack the
// bytes are copied to the target (replaced whole: temporary file, flush, rename) and the
// temporary file is deleted. The trailer survives an interrupted job, so the next
// attempt keeps the pieces written so far.
//
// Temporary file: the pack's bytes at their own offsets, then the trailer (little-endian,
// not scrambled): "$DWN", u32 n, n segments (u32 offset, u32 length), "$DWN",
// u32 total size, u32 the trailer's own position. 20 + 8n bytes; its last 12 bytes end
// the file, so it is found from the end.
//
// Threads: used by the network-job thread only (one job at a time).
#pragma once

#include "core/array.h"

#include <cstdint>

class CVFile;

#define DOWNLOAD_PATH_LENGTH 260
#define DOWNLOAD_MARK "$DWN"
#define DOWNLOAD_TRAILER_FIXED 20
// Far above any real level pack; a larger announced size is refused.
#define DOWNLOAD_MAX_TOTAL (256u * 1024u * 1024u)

struct SDownloadSegment {
    uint32_t offset;
    uint32_t length;
};

class CPartialDownload {
public:
    char target[DOWNLOAD_PATH_LENGTH] = {};
    char temporary[DOWNLOAD_PATH_LENGTH] = {}; // target + "~d"
    CVFile* file = nullptr;                    // the open temporary file, or none
    uint32_t total = 0;
    uint32_t complete = 0;
    CArray<SDownloadSegment> segments{16}; // sorted by offset, merged when they touch
};

extern CPtrArray<CPartialDownload> gDownloads; // owning

// Appends and opens a download; 1 (also when opening failed), 0 when no record was made.
int Download_Begin(const char* target, uint32_t total);
// 1 when a usable temporary file is open. A trailer that is damaged, belongs to another
// total, or lists a range outside the total or the data starts the file afresh.
int Download_Open(CPartialDownload* download, const char* target, uint32_t total);
// Writes a piece to the open download of exactly that target and tries to complete it.
// 1 when the piece was written; 0 without such a download, without a file, for a piece
// outside the total, or when the disk refused the bytes.
int Download_Write(const char* target, uint32_t offset, uint32_t length, const uint8_t* data);
int Download_WriteAt(CPartialDownload* download, uint32_t offset, uint32_t length,
                     const uint8_t* data);
int Download_WriteTrailer(CPartialDownload* download);
// 1 when the download of that target is complete; 0 when it is not or there is none.
int Download_Finish(const char* target);
// Produces the target once one segment covers [0, total). 1 only when the target's new
// contents are in place (the temporary file is then deleted); a failed copy keeps the
// temporary file and its pieces.
int Download_Complete(CPartialDownload* download);
// Closes every open download and deletes the records. Temporary files stay.
void Download_ClearAll();
int Download_Find(const char* target);
