/*
 * Writes messages with CChunkWriter and walks them with CChunkReader, checking exact bytes, cursor
 * moves and failures. A chunk is a 32-bit type and a 32-bit body length, both little-endian,
 * followed by the body. Strings carry a 16-bit length and blobs two 32-bit words in front of their
 * bytes. The reader works on its own copy: NextChunk enters a chunk, and the Get calls then stay
 * inside it. The golden message serves as the written result, as reader input and as the source of
 * truncated prefixes.
 */
#include "core/chunkstream.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A buffer without a block gives an empty vector, since both pointers are then null.
std::vector<uint8_t> Bytes(const CByteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// The message of tests/core/golden/chunkstream_message.bin.
void WriteGoldenMessage(CChunkWriter& writer) {
    // With 8 bytes of header each, the chunks take 20, 28, 42, 18 and 8 bytes, 116 in all. The
    // prefix test and the size check on the golden file depend on these sums, so a change here has
    // to be carried there.
    writer.BeginChunk(0);
    writer.PutU32(256);
    writer.PutU32(0x12345678);
    writer.PutU32(3);
    writer.BeginChunk(2); // closes the first chunk
    writer.PutU32(1000);
    writer.PutU32(0x80000001);
    writer.PutString("Player One");
    writer.BeginChunk(10);
    const uint32_t key[5] = {0x0BADF00D, 7, 1001, 29000000, 61234};
    for (uint32_t word : key)
        writer.PutU32(word);
    // The length is given explicitly, so the literal's own NUL is not written.
    writer.PutBlob("QLRY\x01\x02", 6, 0);
    writer.BeginChunk(29);
    writer.PutString("");
    writer.PutBlob(nullptr, 0, 0);
    // The closing chunk has no body; its type reads back as -1 in a signed int, the same value
    // NextChunk gives at the end of the data.
    writer.BeginChunk(0xFFFFFFFFu);
    writer.EndChunk();
}

std::vector<uint8_t> GoldenMessage() {
    CChunkWriter writer(64);
    WriteGoldenMessage(writer);
    return Bytes(writer);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writer

TEST(ChunkWriter, ChunkWithValueAndStringGivesTheDocumentedBytes) {
    CChunkWriter writer(16);
    writer.BeginChunk(5);
    writer.PutU32(7);
    writer.PutString("ab");
    writer.EndChunk();
    // The body length of 8 is 4 for the number, 2 for the string's length and 2 for its
    // characters. Strings get neither a terminator nor padding.
    const std::vector<uint8_t> expected = {0x05, 0, 0, 0, 0x08, 0, 0,   0,
                                           0x07, 0, 0, 0, 0x02, 0, 'a', 'b'};
    EXPECT_EQ(Bytes(writer), expected);
    // -1 marks that no chunk is open.
    EXPECT_EQ(writer.chunkStart, -1);
}

TEST(ChunkWriter, BlobsOfNoLengthWriteTwoZeroWords) {
    CChunkWriter writer(0);
    writer.PutBlob("ignored", 0, 0);
    // A negative length counts as zero and the pointer is not read, so the two calls give 2 * 8 =
    // 16 zero bytes.
    writer.PutBlob("ignored", -4, 0);
    EXPECT_EQ(Bytes(writer), std::vector<uint8_t>(16, 0));
    writer.Reset();
    // The last argument does not reach the message: the second word is 0 although 99 is passed.
    writer.PutBlob("xyz", 3, 99);
    const std::vector<uint8_t> expected = {3, 0, 0, 0, 0, 0, 0, 0, 'x', 'y', 'z'};
    EXPECT_EQ(Bytes(writer), expected);
}

TEST(ChunkWriter, MessageMatchesGoldenFile) {
    EXPECT_TRUE(testsupport::MatchesGolden("core/golden/chunkstream_message.bin", GoldenMessage()));
}

TEST(ChunkWriter, ResetStartsAnEmptyMessage) {
    CChunkWriter writer(8);
    writer.BeginChunk(1);
    writer.PutU32(2);
    // Reset comes while chunk 1 is open and has to forget it as well as the bytes, or the EndChunk
    // below would still take it as open.
    writer.Reset();
    EXPECT_EQ(writer.GetLength(), 0);
    EXPECT_EQ(writer.chunkStart, -1);
    writer.EndChunk(); // nothing open: nothing written
    EXPECT_EQ(writer.GetLength(), 0);
    writer.BeginChunk(4);
    writer.EndChunk();
    const std::vector<uint8_t> expected = {4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(writer), expected);
}

TEST(ChunkWriter, OverlongStringIsCutSoItsLengthMatches) {
    const std::string text(70000, 'q');
    CChunkWriter writer(16);
    writer.BeginChunk(12);
    writer.PutString(text.c_str());
    writer.EndChunk();
    // 65535 is the most a 16-bit length can say. Uncut, 70000 would wrap to 4464 in the prefix,
    // and a reader would take the remaining characters for further fields.
    ASSERT_EQ(writer.GetLength(), 8 + 2 + 65535);
    EXPECT_EQ(writer.GetData()[8], 0xFF);
    EXPECT_EQ(writer.GetData()[9], 0xFF);

    CChunkReader reader;
    reader.SetData(writer.GetData(), static_cast<uint32_t>(writer.GetLength()));
    EXPECT_EQ(reader.NextChunk(), 12);
    char name[256];
    // Two limits apply here: the writer kept 65535 characters and the caller takes 255 plus a NUL.
    // The cursor still passes the whole string, which is why no bytes are left.
    EXPECT_EQ(reader.GetString(name, 255), 255);
    EXPECT_EQ(reader.GetBytesLeft(), 0u);
    EXPECT_FALSE(reader.HasFailed());
}

// ---------------------------------------------------------------------------------------
// Reader

TEST(ChunkReader, WalksTheGoldenMessage) {
    const std::vector<uint8_t> message = testsupport::ReadFileBytes(
        std::string(TILTORA_SOURCE_DIR) + "/tests/core/golden/chunkstream_message.bin");
    ASSERT_EQ(message.size(), 116u);
    CChunkReader reader;
    ASSERT_EQ(reader.SetData(message.data(), static_cast<uint32_t>(message.size())), 1);

    ASSERT_EQ(reader.NextChunk(), 0);
    EXPECT_EQ(reader.GetU32(), 256u);
    // The rest of the hello chunk is skipped by the next NextChunk.
    ASSERT_EQ(reader.NextChunk(), 2);
    EXPECT_EQ(reader.GetU32(), 1000u);
    EXPECT_EQ(reader.GetU32(), 0x80000001u);
    char name[256];
    EXPECT_EQ(reader.GetString(name, 255), 10);
    EXPECT_STREQ(name, "Player One");

    ASSERT_EQ(reader.NextChunk(), 10);
    for (uint32_t expected : {0x0BADF00Du, 7u, 1001u, 29000000u, 61234u})
        EXPECT_EQ(reader.GetU32(), expected);
    const uint8_t* blob = nullptr;
    uint32_t length = 0;
    // Starts as 1 so that the 0 expected below must have been written by GetBlob.
    uint32_t second = 1;
    ASSERT_EQ(reader.GetBlob(&blob, &length, &second), 1);
    ASSERT_EQ(length, 6u);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(std::memcmp(blob, "QLRY\x01\x02", 6), 0);
    EXPECT_GE(blob, reader.data); // points into the reader's own copy
    EXPECT_LT(blob, reader.data + reader.size);

    ASSERT_EQ(reader.NextChunk(), 29);
    EXPECT_EQ(reader.GetString(name, 255), 0);
    EXPECT_STREQ(name, "");
    ASSERT_EQ(reader.GetBlob(&blob, &length, &second), 1);
    EXPECT_EQ(length, 0u);

    EXPECT_EQ(reader.NextChunk(), -1); // the END chunk's type is -1
    EXPECT_FALSE(reader.HasFailed());

    // Rewind works after the closing chunk too, and needs no new SetData.
    reader.Rewind();
    EXPECT_EQ(reader.NextChunk(), 0);
}

TEST(ChunkReader, EmptyMessagesEndAtOnce) {
    CChunkReader fresh;
    // A reader that was never given data behaves like one with an empty message: the walk ends at
    // once. Ending this way is no failure.
    EXPECT_EQ(fresh.NextChunk(), -1);
    EXPECT_EQ(fresh.GetU32(), 0u);
    CChunkReader reader;
    ASSERT_EQ(reader.SetData(nullptr, 0), 1);
    EXPECT_EQ(reader.NextChunk(), -1);
    EXPECT_FALSE(reader.HasFailed());
}

TEST(ChunkReader, LeadingWordsThenChunksToTheEnd) {
    CChunkWriter writer(32);
    writer.PutU32(0xCAFE); // a response starts with one word of its own
    writer.BeginChunk(1);
    writer.PutU32(77);
    writer.BeginChunk(8);
    writer.EndChunk();
    CChunkReader reader;
    reader.SetData(writer.GetData(), static_cast<uint32_t>(writer.GetLength()));
    // Leading words have to be read before the first NextChunk. Called at the start, it would take
    // 0xCAFE for a type and the following 1 for a body length.
    EXPECT_EQ(reader.GetU32(), 0xCAFEu);
    EXPECT_EQ(reader.NextChunk(), 1);
    // Inside a chunk only its own rest is counted: 4 bytes, although the 8-byte header of the next
    // chunk follows.
    EXPECT_EQ(reader.GetBytesLeft(), 4u);
    EXPECT_EQ(reader.GetU32(), 77u);
    EXPECT_EQ(reader.NextChunk(), 8);
    EXPECT_EQ(reader.NextChunk(), -1); // end of data without an END chunk
    EXPECT_FALSE(reader.HasFailed());
}

TEST(ChunkReader, StringsAreCutToTheCallersMaximum) {
    CChunkWriter writer(16);
    writer.BeginChunk(3);
    writer.PutString("abcdefgh");
    writer.PutU32(42);
    writer.EndChunk();
    CChunkReader reader;
    reader.SetData(writer.GetData(), static_cast<uint32_t>(writer.GetLength()));
    ASSERT_EQ(reader.NextChunk(), 3);
    char small[4];
    // The maximum leaves out the terminator, so a limit of 3 needs a buffer of 4.
    EXPECT_EQ(reader.GetString(small, 3), 3);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(reader.GetU32(), 42u); // the cursor moved past the whole string
}

TEST(ChunkReader, SetDataReusesAndGrowsItsCopy) {
    const std::vector<uint8_t> message = GoldenMessage();
    CChunkReader reader;
    // These 16 bytes cut the first chunk, which needs 20, yet SetData accepts them: it copies
    // without checking the structure. The copy is sized exactly, with no spare room.
    ASSERT_EQ(reader.SetData(message.data(), 16), 1);
    EXPECT_EQ(reader.capacity, 16);
    ASSERT_EQ(reader.SetData(message.data(), 8), 1);
    EXPECT_EQ(reader.capacity, 16); // a smaller message reuses the copy
    ASSERT_EQ(reader.SetData(message.data(), static_cast<uint32_t>(message.size())), 1);
    EXPECT_EQ(reader.capacity, static_cast<int32_t>(message.size()));
    EXPECT_EQ(std::memcmp(reader.data, message.data(), message.size()), 0);
    EXPECT_EQ(reader.NextChunk(), 0);

    reader.Clear();
    EXPECT_EQ(reader.size, 0u);
    EXPECT_EQ(reader.NextChunk(), -1);
    EXPECT_NE(reader.data, nullptr); // the copy stays allocated
}

// A truncated or lying message makes the reader fail: the read that would cross the end
// returns its failure value, and nothing is read afterwards.
TEST(ChunkReader, TruncatedMessagesTable) {
    enum Read { kNext, kU32, kString, kBlob };
    // The result is 64 bits wide so that one field can hold both -1 and any unsigned 32-bit value.
    struct Step {
        Read read;
        int64_t result; // NextChunk's type, GetU32's value, GetString's count, GetBlob's 1/0
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<Step> steps;
    };
    // Each row breaks one length. A body length of 0xFFFFFFF8 added to the cursor at 8 would wrap
    // to 0 in 32 bits, so a check made by such an addition would let it pass. In the row where a
    // u32 crosses the chunk's end, the body has 2 bytes while 10 remain in the message: the chunk
    // is the limit, not the message.
    const Case cases[] = {
        {"header cut inside the type", {5, 0}, {{kNext, -1}}},
        {"header cut inside the length", {5, 0, 0, 0, 8, 0}, {{kNext, -1}}},
        {"body longer than the message", {5, 0, 0, 0, 16, 0, 0, 0, 7, 0, 0, 0}, {{kNext, -1}}},
        {"huge body length", {5, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 1}, {{kNext, -1}}},
        {"leading word cut", {1, 2, 3}, {{kU32, 0}, {kNext, -1}}},
        {"u32 crosses the chunk's end",
         {5, 0, 0, 0, 2, 0, 0, 0, 7, 0, 9, 0, 0, 0, 0, 0, 0, 0},
         {{kNext, 5}, {kU32, 0}, {kNext, -1}}},
        {"string length cut", {3, 0, 0, 0, 1, 0, 0, 0, 5}, {{kNext, 3}, {kString, 0}, {kNext, -1}}},
        {"string longer than its chunk",
         {3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 'a', 'b'},
         {{kNext, 3}, {kString, 0}, {kU32, 0}}},
        {"blob header cut", {10, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {{kNext, 10}, {kBlob, 0}}},
        {"blob longer than its chunk",
         {10, 0, 0, 0, 9, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 'x'},
         {{kNext, 10}, {kBlob, 0}, {kNext, -1}}},
        {"blob length near 2^32",
         {10, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'x'},
         {{kNext, 10}, {kBlob, 0}}},
        {"failure is sticky: the valid chunk behind is not reached",
         {3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 'a', 'b', 6, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0},
         {{kNext, 3}, {kString, 0}, {kNext, -1}, {kU32, 0}}},
        {"valid chunk then a cut header",
         {6, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0},
         {{kNext, 6}, {kU32, 1}, {kNext, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChunkReader reader;
        ASSERT_EQ(reader.SetData(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), 1);
        for (const Step& step : c.steps) {
            // The three outputs start with values that no failed read may leave behind, so the
            // checks below prove that a failure clears them.
            char text[256] = "untouched";
            const uint8_t* blob = reinterpret_cast<const uint8_t*>(1);
            uint32_t length = 123;
            switch (step.read) {
            case kNext:
                EXPECT_EQ(reader.NextChunk(), step.result);
                break;
            case kU32:
                EXPECT_EQ(reader.GetU32(), static_cast<uint32_t>(step.result));
                break;
            case kString:
                EXPECT_EQ(reader.GetString(text, 255), step.result);
                if (step.result == 0) {
                    EXPECT_STREQ(text, "");
                }
                break;
            case kBlob:
                // The second word is optional; null skips it.
                EXPECT_EQ(reader.GetBlob(&blob, &length, nullptr), step.result);
                if (step.result == 0) {
                    EXPECT_EQ(blob, nullptr);
                    EXPECT_EQ(length, 0u);
                }
                break;
            }
        }
        EXPECT_TRUE(reader.HasFailed());
        // A failed reader reports nothing left even where unread bytes remain, so a loop over
        // GetBytesLeft ends as well.
        EXPECT_EQ(reader.GetBytesLeft(), 0u);
        // Rewind starts over: the first chunk (or leading word) is readable again.
        reader.Rewind();
        // Rewind is also what lifts the sticky failure.
        EXPECT_FALSE(reader.HasFailed());
    }
}

// Every prefix of a valid message: the walk ends without reading past the copy (the
// copy is exactly as long as the prefix, so an overrun would be caught by ASan), and a
// prefix that cuts a chunk is reported as failed.
TEST(ChunkReader, EveryPrefixOfTheGoldenMessageFailsCleanly) {
    const std::vector<uint8_t> message = GoldenMessage();
    // Offsets at which a whole chunk ends: a prefix cut there is a shorter valid message.
    const std::vector<size_t> chunkEnds = {0, 20, 48, 90, 108};
    // The full length of 116 is left out, since only true prefixes are of interest.
    for (size_t n = 0; n < message.size(); ++n) {
        SCOPED_TRACE(n);
        CChunkReader reader;
        ASSERT_EQ(reader.SetData(message.data(), static_cast<uint32_t>(n)), 1);
        int chunks = 0;
        int type;
        char text[256];
        const uint8_t* blob;
        uint32_t length;
        // NextChunk checks the body length before it enters a chunk, so the loop sees whole chunks
        // only. With n = 30, chunk 0 is read, then the header at 20 promises 20 bytes where 2
        // remain, and the walk ends with -1 and a failure.
        while ((type = reader.NextChunk()) != -1) {
            ++chunks;
            switch (type) {
            case 0:
                reader.GetU32();
                reader.GetU32();
                reader.GetU32();
                break;
            case 2:
                reader.GetU32();
                reader.GetU32();
                reader.GetString(text, 255);
                break;
            case 10:
                for (int i = 0; i < 5; ++i)
                    reader.GetU32();
                reader.GetBlob(&blob, &length, nullptr);
                break;
            case 29:
                reader.GetString(text, 255);
                reader.GetBlob(&blob, &length, nullptr);
                break;
            }
            ASSERT_FALSE(reader.HasFailed()); // whole chunks read whole
        }
        const bool atChunkEnd = std::find(chunkEnds.begin(), chunkEnds.end(), n) != chunkEnds.end();
        // The type -1 alone does not tell an end from a cut; HasFailed does.
        EXPECT_EQ(reader.HasFailed() != 0, !atChunkEnd);
    }
}
