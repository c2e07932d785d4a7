// A leftover temporary download file with arbitrary contents, reopened for a 4096-byte
// pack, then given one piece and asked to finish.
#include "fuzz/recordsfuzz.h"
#include "sync/download.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

recordsfuzz::SScratchCleanup gCleanup;
const uint32_t kTotal = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16)
        return 0;
    const std::string target = recordsfuzz::ScratchFolder() + "/pack.dat";
    {
        std::ofstream out(target + "~d", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Download_Begin(target.c_str(), kTotal);
    CPartialDownload* download = gDownloads[0];
    for (const SDownloadSegment& segment : download->segments)
        if (static_cast<uint64_t>(segment.offset) + segment.length > kTotal)
            __builtin_trap(); // no range the total cannot hold
    std::vector<uint8_t> piece(1024, 0x5A);
    Download_Write(target.c_str(), 0, 1024, piece.data());
    Download_Finish(target.c_str());
    Download_ClearAll();
    std::remove(target.c_str());
    std::remove((target + "~d").c_str());
    return 0;
}
