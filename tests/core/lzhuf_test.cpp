// The LZHUF coder must write and read exactly the classic bit stream, because settings
// files and replay stores written by earlier builds have to unpack. The short golden
// streams below follow from the initial Huffman tree by hand (see the comments); the
// digests of the longer ones were cross-checked against a separate model of the coder.
#include "core/lzhuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A fixed generator, so that the inputs of the digests below never change.
Bytes LcgBytes(size_t count, uint32_t seed) {
    Bytes bytes(count);
    uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

uint32_t Fnv1a(const uint8_t* data, size_t size) {
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x01000193u;
    return hash;
}

void SetStoredLength(Bytes& packed, uint32_t length) {
    for (int i = 0; i < 4; ++i)
        packed[size_t(i)] = static_cast<uint8_t>(length >> (8 * i));
}

Bytes FromString(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes FromHex(const char* hex) {
    Bytes bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// Worst case well above what a literal can cost (a Huffman code stays far below 24 bits).
uint32_t RoomFor(size_t n) {
    return static_cast<uint32_t>(n * 3 + 16);
}

Bytes Pack(const Bytes& input) {
    Bytes packed(RoomFor(input.size()));
    const uint32_t size = Lzhuf_Encode(input.data(), static_cast<uint32_t>(input.size()),
                                       packed.data(), static_cast<uint32_t>(packed.size()));
    EXPECT_GE(size, 4u);
    packed.resize(size);
    return packed;
}

// Unpacks into a buffer of exactly the stored length, so that an overrun shows under ASan.
Bytes Unpack(const Bytes& packed) {
    const uint32_t length = Lzhuf_GetLength(packed.data(), static_cast<uint32_t>(packed.size()));
    Bytes output(length);
    const int32_t produced =
        Lzhuf_Decode(packed.data(), static_cast<uint32_t>(packed.size()), output.data(), length);
    EXPECT_EQ(produced, static_cast<int32_t>(length));
    return output;
}

// Text with the repetitions of real settings and messages: words drawn from a small list.
Bytes TextLike(size_t count, uint32_t seed) {
    static const char* const kWords[] = {"tilt ",  "the ",   "table ",  "ball ",   "finish ",
                                         "level ", "wall ",  "magnet ", "spring ", "hole ",
                                         "\r\n",   "time: ", "12.5 ",   "player "};
    Bytes text;
    const Bytes picks = LcgBytes(count, seed);
    for (size_t i = 0; text.size() < count; ++i) {
        const char* word = kWords[picks[i % picks.size()] % 14];
        text.insert(text.end(), word, word + std::strlen(word));
    }
    text.resize(count);
    return text;
}

// 4000 random bytes, then 10-byte copies from distances 7, 71, ..., 4039: the match
// positions run through every band of the position prefix code.
Bytes FarMatches() {
    Bytes bytes = LcgBytes(4000, 99);
    for (int band = 0; band < 64; ++band) {
        const size_t distance = size_t(64 * band + 7);
        for (int i = 0; i < 10; ++i)
            bytes.push_back(bytes[bytes.size() - distance]);
    }
    return bytes;
}

// ~2 MB of a 1000-byte block repeated with one changing byte between copies. Every symbol
// covers at most 60 bytes, so this takes over 33,000 symbols: the root's frequency, which
// starts at 314 and grows by one per symbol, passes 0x8000 and the tree is rebuilt while
// the matches are long.
Bytes LongRepetitive() {
    const Bytes block = LcgBytes(1000, 3);
    Bytes bytes;
    for (int copy = 0; bytes.size() < 2000000; ++copy) {
        bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.push_back(static_cast<uint8_t>(copy));
    }
    bytes.resize(2000000);
    return bytes;
}

TEST(Lzhuf, PacksTheClassicStream) {
    // In the first tree, node 314 + k joins nodes 2k and 2k + 1, so a leaf's code is read
    // off its chain of parents (odd node = 1). "A": leaf 65 -> 346 -> 487 -> 557 -> 592 ->
    // 610 -> 619 -> 623 -> 625 -> root gives, root first, 111001101 -> E6 80. Then 'A'
    // has swapped places with leaf 313, whose code is 11000101: "AA" -> E6 E2 80. Three
    // blanks match the blanks the ring starts with at distance 1: the length-3 symbol 256
    // (10001100), then position 0 as prefix 000 and low bits 000000 -> 8C 00 00.
    struct Case {
        const char* name;
        Bytes input;
        const char* packedHex;
    };
    const Case cases[] = {
        {"empty", {}, "00000000"},
        {"one literal", FromString("A"), "01000000e680"},
        {"two literals", FromString("AA"), "02000000e6e280"},
        {"match into the blank ring", FromString("   "), "030000008c0000"},
        {"equal matches: the nearest wins", FromString("ba   "), "05000000f77b630080"},
        {"1000 blanks", Bytes(1000, ' '),
         "e8030000c51de280308031002f006000c0018002c00b802e00b802e00b802e00b8030200"},
        {"text", FromString("Tilt the table, roll the ball; tilt the table, roll the balls."),
         "3e000000f07d7f001acc2fa7c706ffb7dd877bb8b9fefdd9b51c0fbbbcaaae3dcbf710f7ff74"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes expected = FromHex(c.packedHex);
        EXPECT_EQ(Pack(c.input), expected);
        EXPECT_EQ(Unpack(expected), c.input);
    }
}

TEST(Lzhuf, PacksLongInputsToKnownDigests) {
    struct Case {
        const char* name;
        Bytes input;
        uint32_t packedSize;
        uint32_t digest;
    };
    const Case cases[] = {
        // ~70,000 literal symbols: the tree is rebuilt three times.
        {"70,000 random bytes", LcgBytes(70000, 7), 70161, 0xB2564C7Au},
        {"matches in every position band", FarMatches(), 4260, 0xC92D3826u},
        {"2 MB repetitive, rebuilt during long matches", LongRepetitive(), 59355, 0xFF2029E3u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes packed = Pack(c.input);
        EXPECT_EQ(packed.size(), c.packedSize);
        EXPECT_EQ(Fnv1a(packed.data(), packed.size()), c.digest);
        EXPECT_EQ(Unpack(packed), c.input);
    }
}

TEST(Lzhuf, RoundTripsAcrossTheWindowAndTheTreeRebuild) {
    Bytes allValues;
    for (int copy = 0; copy < 20; ++copy)
        for (int value = 0; value < 256; ++value)
            allValues.push_back(static_cast<uint8_t>(value));
    Bytes allValuesRandom = LcgBytes(9000, 11);
    for (int value = 0; value < 256; ++value)
        allValuesRandom[size_t(value) * 31] = static_cast<uint8_t>(value);

    struct Case {
        const char* name;
        Bytes input;
    };
    const Case cases[] = {
        {"0 bytes", {}},
        {"1 byte", LcgBytes(1, 1)},
        {"60 bytes, the lookahead", LcgBytes(60, 2)},
        {"61 bytes", LcgBytes(61, 3)},
        {"60 bytes of text", TextLike(60, 4)},
        {"61 bytes of text", TextLike(61, 5)},
        {"4096 bytes, the window", LcgBytes(4096, 6)},
        {"4097 bytes", LcgBytes(4097, 7)},
        {"4097 bytes of text", TextLike(4097, 8)},
        {"100 KB of text", TextLike(100000, 9)},
        {"every byte value in order", allValues},
        {"every byte value among random ones", allValuesRandom},
        {"80 KB random", LcgBytes(80000, 10)},
        {"64 KB of zeros", Bytes(65536, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes packed = Pack(c.input);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(Lzhuf_GetLength(packed.data(), uint32_t(packed.size())), c.input.size());
        EXPECT_EQ(Unpack(packed), c.input);
    }
}

TEST(Lzhuf, EveryCallStartsAfresh) {
    // An input shorter than the lookahead compares into the ring's unused tail, so a tail
    // left over from an earlier call would change which of two equal matches is taken.
    Bytes blanksAndLetters = LcgBytes(200, 2);
    for (auto& byte : blanksAndLetters)
        byte = static_cast<uint8_t>(" ab"[byte % 3]);
    const Bytes shortInput = FromString("ba   ");
    const Bytes shortPacked = FromHex("05000000f77b630080");
    Pack(blanksAndLetters);
    EXPECT_EQ(Pack(shortInput), shortPacked);

    // Decoding garbage leaves nothing behind either.
    Bytes garbage = LcgBytes(300, 23);
    SetStoredLength(garbage, 10000);
    Bytes garbageOutput(10000);
    ASSERT_EQ(Lzhuf_Decode(garbage.data(), uint32_t(garbage.size()), garbageOutput.data(), 10000),
              10000);
    const Bytes text = TextLike(5000, 21);
    const Bytes textPacked = Pack(text);
    EXPECT_EQ(Unpack(textPacked), text);
    Bytes again(10000);
    Lzhuf_Decode(garbage.data(), uint32_t(garbage.size()), again.data(), 10000);
    EXPECT_EQ(again, garbageOutput);
}

TEST(Lzhuf, UnpackingStopsAtTheStoredLengthInsideAMatch) {
    Bytes packed = Pack(Bytes(1000, ' '));
    SetStoredLength(packed, 500); // inside a 60-byte match
    Bytes output(600, 0xAA);
    EXPECT_EQ(Lzhuf_Decode(packed.data(), uint32_t(packed.size()), output.data(), 600), 500);
    EXPECT_EQ(std::count(output.begin(), output.begin() + 500, ' '), 500);
    EXPECT_EQ(std::count(output.begin() + 500, output.end(), 0xAA), 100);
}

TEST(Lzhuf, EncodeNeverWritesPastItsCapacity) {
    const Bytes input = TextLike(3000, 31);
    const Bytes packed = Pack(input);
    const uint32_t needed = uint32_t(packed.size());
    const uint32_t capacities[] = {0, 3, 4, 5, needed / 2, needed - 1, needed};
    for (uint32_t capacity : capacities) {
        SCOPED_TRACE(capacity);
        Bytes output(needed + 8, 0xEE);
        const uint32_t size =
            Lzhuf_Encode(input.data(), uint32_t(input.size()), output.data(), capacity);
        EXPECT_EQ(size, capacity == needed ? needed : 0u);
        EXPECT_EQ(std::count(output.begin() + capacity, output.end(), 0xEE),
                  std::ptrdiff_t(output.size() - capacity));
    }
    Bytes small(3, 0xEE);
    EXPECT_EQ(Lzhuf_Encode(nullptr, 0, small.data(), 3), 0u);
    EXPECT_EQ(small, Bytes(3, 0xEE));
    Bytes header(4);
    EXPECT_EQ(Lzhuf_Encode(nullptr, 0, header.data(), 4), 4u);
    EXPECT_EQ(header, Bytes(4, 0));
}

TEST(Lzhuf, DecodeRefusesShortDataAndLengthsAboveItsCapacity) {
    const Bytes input = TextLike(2000, 41);
    const Bytes packed = Pack(input);
    Bytes output(2000 + 8, 0xEE);
    for (uint32_t size = 0; size < 4; ++size)
        EXPECT_EQ(Lzhuf_Decode(packed.data(), size, output.data(), 2000), -1) << size;
    EXPECT_EQ(Lzhuf_Decode(packed.data(), uint32_t(packed.size()), output.data(), 1999), -1);
    EXPECT_EQ(std::count(output.begin(), output.end(), 0xEE), 2008);
    EXPECT_EQ(Lzhuf_Decode(packed.data(), uint32_t(packed.size()), output.data(), 2000), 2000);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), output.begin()));

    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34};
    EXPECT_EQ(Lzhuf_Decode(huge.data(), uint32_t(huge.size()), output.data(), 0xFFFFFFFFu), -1);
    EXPECT_EQ(Lzhuf_GetLength(huge.data(), 3), 0u);
    EXPECT_EQ(Lzhuf_GetLength(huge.data(), 4), 0xFFFFFFFFu);
}

TEST(Lzhuf, DamagedStreamsDecodeWithinTheirBounds) {
    const Bytes input = TextLike(20000, 51);
    const Bytes packed = Pack(input);
    // Cut streams: the missing bits read as 0; the stored length is still produced. Each
    // cut copy lives in a buffer of exactly its size, so a read past it shows under ASan.
    for (size_t cut : {size_t(4), size_t(5), size_t(100), packed.size() / 2, packed.size() - 1}) {
        SCOPED_TRACE(cut);
        const Bytes truncated(packed.begin(), packed.begin() + std::ptrdiff_t(cut));
        Bytes output(input.size());
        EXPECT_EQ(
            Lzhuf_Decode(truncated.data(), uint32_t(cut), output.data(), uint32_t(output.size())),
            int32_t(input.size()));
    }
    // The bytes before the cut still decode to the input.
    const Bytes half(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2));
    Bytes output(input.size());
    Lzhuf_Decode(half.data(), uint32_t(half.size()), output.data(), uint32_t(output.size()));
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 1000, output.begin()));

    // Garbage: random streams with stored lengths up to 64 KB.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Bytes garbage = LcgBytes(seed * 37, seed);
        const uint32_t length = (seed * 1637u) % 65536u;
        SetStoredLength(garbage, length);
        Bytes result(length);
        EXPECT_EQ(Lzhuf_Decode(garbage.data(), uint32_t(garbage.size()), result.data(), length),
                  int32_t(length));
    }
}

TEST(Lzhuf, CallsFromSeveralThreadsDoNotDisturbEachOther) {
    constexpr int kThreads = 4;
    std::vector<Bytes> inputs;
    std::vector<Bytes> expected;
    for (int i = 0; i < kThreads; ++i) {
        inputs.push_back(i % 2 ? TextLike(30000, 60 + i) : LcgBytes(20000, 60 + i));
        expected.push_back(Pack(inputs.back()));
    }
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 10; ++round) {
                Bytes packed(RoomFor(inputs[i].size()));
                const uint32_t size = Lzhuf_Encode(inputs[i].data(), uint32_t(inputs[i].size()),
                                                   packed.data(), uint32_t(packed.size()));
                packed.resize(size);
                Bytes output(inputs[i].size());
                const int32_t produced =
                    Lzhuf_Decode(packed.data(), size, output.data(), uint32_t(output.size()));
                if (packed != expected[i] || produced != int32_t(output.size()) ||
                    output != inputs[i])
                    ++failures[i];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

} // namespace
