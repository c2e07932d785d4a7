// What the sync tests share: the records tests' scratch home and level folder, plus
// message bytes written out by hand from the protocol's layout (chunk = u32 type,
// u32 body length, body; values little-endian).
#pragma once

#include "sync/download.h"
#include "sync/netjob.h"
#include "sync/syncproto.h"
#include "tests/records/recordstest.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace synctest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes bytes;
    for (uint32_t word : words)
        Put32(&bytes, word);
    return bytes;
}

inline Bytes Str(const std::string& text) {
    Bytes bytes(2 + text.size());
    bytes[0] = static_cast<uint8_t>(text.size());
    bytes[1] = static_cast<uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

inline Bytes Blob(const Bytes& data) {
    Bytes bytes = Words({static_cast<uint32_t>(data.size()), 0});
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes Chunk(uint32_t type, const Bytes& body = {}) {
    Bytes bytes = Words({type, static_cast<uint32_t>(body.size())});
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

inline Bytes End() {
    return Chunk(CHUNK_END);
}

inline Bytes Hello(uint32_t gameUid, uint32_t syncCount) {
    return Chunk(CHUNK_HELLO, Words({256, gameUid, syncCount}));
}

// A server answer: the ignored first word, then the chunks.
inline Bytes Answer(std::initializer_list<Bytes> chunks) {
    Bytes all = Words({0});
    for (const Bytes& chunk : chunks)
        all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

inline Bytes Written(const CChunkWriter& writer) {
    const uint8_t* data = writer.GetData();
    return Bytes(data, data + writer.GetLength());
}

// A test job: a CNetJob whose Run does nothing; never started.
class CTestJob : public CNetJob {};

class SyncTest : public recordstest::RecordsTest {
protected:
    CTestJob job;
    CChunkWriter writer{1000};

    void SetUp() override {
        RecordsTest::SetUp();
        gOptions.replayDownloadLimit = 0;
        job.ResetSyncState();
    }
    void TearDown() override {
        job.ResetSyncState();
        RecordsTest::TearDown();
    }

    // Levels with these UIDs in "Levels\", loaded into the catalogue.
    void MakeLevels(std::initializer_list<uint32_t> uids) {
        int i = 0;
        for (uint32_t uid : uids)
            WriteText("Levels/L" + std::to_string(i++) + ".lev", recordstest::LevelText(uid));
        LoadLevelList();
    }

    int Dispatch(const Bytes& answer, int mode) {
        CChunkReader reader;
        reader.SetData(answer.data(), static_cast<uint32_t>(answer.size()));
        return job.DispatchChunks(&reader, mode);
    }
};

inline CRecord Rec(uint32_t l, uint32_t g, uint32_t p, uint32_t d, uint32_t t) {
    CRecord record;
    record.l = l;
    record.g = g;
    record.p = p;
    record.d = d;
    record.t = t;
    return record;
}

} // namespace synctest
