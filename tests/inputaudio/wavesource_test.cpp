// WAV files as the game meets them: extra chunks, odd sizes, other formats, damage.
#include "inputaudio/wavesource.h"

#include "tests/inputaudio/soundfixtures.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

using soundtest::PcmWav;
using soundtest::WavBuilder;

// Writes small WAV files into a scratch folder and checks what CWaveSource makes of them. A table
// of cases covers files that must open and files that must be refused; one loop opens each, reads
// its data, resets and reads again. The other tests look at the format structure, at reads that
// split the data, at the extra bytes of a format that is not PCM, and at a missing file. The
// sample bytes run from 1 to 8, so a wrong offset shows in the first value read.
const std::vector<uint8_t> kSamples = {1, 2, 3, 4, 5, 6, 7, 8}; // four 16-bit mono frames

struct WavCase {
    const char* name;
    std::vector<uint8_t> file;
    // What Open must return, 1 or 0; with 0 the loop skips the size and data checks.
    int opens;
    uint32_t size;             // GetSize when it opens
    std::vector<uint8_t> data; // what Read delivers
};

std::vector<WavCase> Cases() {
    std::vector<uint8_t> truncated =
        WavBuilder().Format(1, 1, 22050, 16).Chunk("data", kSamples, true, 1000).Bytes();
    std::vector<uint8_t> cutInFormat = PcmWav(1, 22050, 16, kSamples);
    // 12 bytes of RIFF header, 8 of chunk header and 10 of the 16 format bytes: the file ends in
    // the middle of fmt.
    cutInFormat.resize(12 + 8 + 10);
    return {
        {"plain PCM", PcmWav(1, 22050, 16, kSamples), 1, 8, kSamples},
        {"LIST between fmt and data",
         WavBuilder()
             .Format(1, 1, 22050, 16)
             .Chunk("LIST", {'I', 'N', 'F', 'O', 'a', 'b', 'c', 'd'})
             .Chunk("data", kSamples)
             .Bytes(),
         1, 8, kSamples},
        // A chunk of odd size is followed by a pad byte; without skipping it the chunk
        // walk lands one byte short and never finds "data".
        {"odd-sized chunk before data",
         WavBuilder()
             .Chunk("junk", {9, 9, 9})
             .Format(1, 1, 22050, 16)
             .Chunk("LIST", {'I', 'N', 'F', 'O', 'x'})
             .Chunk("data", kSamples)
             .Bytes(),
         1, 8, kSamples},
        {"odd-sized data chunk", PcmWav(1, 11025, 8, {0x10, 0x20, 0x30}), 1, 3, {0x10, 0x20, 0x30}},
        // The declared data size is capped at the bytes the file holds.
        {"data truncated", truncated, 1, 8, kSamples},
        {"no data chunk", WavBuilder().Format(1, 1, 22050, 16).Bytes(), 0, 0, {}},
        {"no fmt chunk", WavBuilder().Chunk("data", kSamples).Bytes(), 0, 0, {}},
        {"fmt shorter than 16 bytes",
         WavBuilder().Chunk("fmt ", {1, 0, 1, 0}).Chunk("data", kSamples).Bytes(),
         0,
         0,
         {}},
        {"cut inside fmt", cutInFormat, 0, 0, {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0, 0, {}},
        {"RIFF but not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, 0, 0, {}},
        {"shorter than a header", {'R', 'I', 'F', 'F'}, 0, 0, {}},
        {"empty file", {}, 0, 0, {}},
        // A RIFF size beyond the file: the chunk walk stops at the file's end.
        {"RIFF size too large", WavBuilder().Format(1, 1, 22050, 16).Bytes(0x7FFFFFF0), 0, 0, {}},
    };
}

TEST(WaveSource, OpensWhatIsAWavAndRefusesTheRest) {
    testsupport::ScratchDir dir("wavesource_cases");
    int index = 0;
    for (const WavCase& c : Cases()) {
        const std::string path = dir.File("case" + std::to_string(index++) + ".wav");
        testsupport::WriteFileBytes(path, c.file);
        CWaveSource source;
        ASSERT_EQ(source.Open(path.c_str()), c.opens) << c.name;
        if (!c.opens) {
            // A refused file must leave the source answering like an empty one: no format, size 0
            // and reads of 0 bytes.
            EXPECT_EQ(source.GetFormat(), nullptr) << c.name;
            EXPECT_EQ(source.GetSize(), 0u) << c.name;
            uint8_t scratch[4];
            EXPECT_EQ(source.Read(scratch, 4), 0u) << c.name;
            continue;
        }
        EXPECT_EQ(source.GetSize(), c.size) << c.name;
        // The buffer is larger than the data of each case, so Read has to stop by itself. Cutting
        // it to the returned count makes a wrong count fail the comparison as a wrong length.
        std::vector<uint8_t> got(64, 0xEE);
        const uint32_t read = source.Read(got.data(), 64);
        got.resize(read);
        EXPECT_EQ(got, c.data) << c.name;
        // Reset goes back to the first sample.
        source.Reset();
        uint8_t first = 0;
        // One byte is half a 16-bit sample: Read counts bytes and does not insist on whole frames.
        EXPECT_EQ(source.Read(&first, 1), 1u) << c.name;
        EXPECT_EQ(first, c.data[0]) << c.name;
        source.Close();
    }
}

TEST(WaveSource, ReadsInPiecesUpToTheEndOfTheData) {
    testsupport::ScratchDir dir("wavesource_pieces");
    const std::string path = dir.File("pieces.wav");
    testsupport::WriteFileBytes(
        path,
        WavBuilder().Format(1, 2, 44100, 16).Chunk("data", kSamples).Chunk("cue ", {7, 7}).Bytes());
    CWaveSource source;
    ASSERT_EQ(source.Open(path.c_str()), 1);
    const WAVEFORMATEX* format = source.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(format->nBlockAlign, 4);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->cbSize, 0);
    uint8_t part[3];
    // The 8 data bytes come out as 3 + 3 + 2, which cuts through the 4-byte frames on purpose.
    EXPECT_EQ(source.Read(part, 3), 3u);
    EXPECT_EQ(source.Read(part, 3), 3u);
    EXPECT_EQ(source.Read(part, 3), 2u); // the "cue " chunk after the data is not sample data
    // The third read delivered two bytes, so just the first two places of part are new.
    EXPECT_EQ(part[0], 7);
    EXPECT_EQ(part[1], 8);
    EXPECT_EQ(source.Read(part, 3), 0u);
}

TEST(WaveSource, NonPcmFormatKeepsItsExtraBytes) {
    testsupport::ScratchDir dir("wavesource_adpcm");
    const std::string path = dir.File("adpcm.wav");
    // The extra bytes make the builder write a size field of 4 behind the 16 fixed bytes. Its
    // block align comes out as 1 * 4 / 8 = 0, and Open accepts that.
    testsupport::WriteFileBytes(path, WavBuilder()
                                          .Format(2, 1, 22050, 4, {0xF4, 0x01, 0x07, 0x00})
                                          .Chunk("data", kSamples)
                                          .Bytes());
    CWaveSource source;
    ASSERT_EQ(source.Open(path.c_str()), 1);
    const WAVEFORMATEX* format = source.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, 2);
    ASSERT_EQ(format->cbSize, 4);
    // The extra bytes follow the structure directly in memory, so format + 1 points at the first
    // of them.
    const uint8_t* extra = reinterpret_cast<const uint8_t*>(format + 1);
    EXPECT_EQ(extra[0], 0xF4);
    EXPECT_EQ(extra[3], 0x00);

    // An extra size that reaches beyond the fmt chunk is damage.
    std::vector<uint8_t> fmt = {2, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 200, 0};
    // The chunk is 18 bytes long and its last two declare 200 extra bytes, none of which are
    // there.
    testsupport::WriteFileBytes(path,
                                WavBuilder().Chunk("fmt ", fmt).Chunk("data", kSamples).Bytes());
    // The source is still open from the first file, so this also covers opening again without
    // Close.
    EXPECT_EQ(source.Open(path.c_str()), 0);
}

TEST(WaveSource, MissingFileFails) {
    CWaveSource source;
    EXPECT_EQ(source.Open("no such folder/no such sound.wav"), 0);
    EXPECT_EQ(source.GetFormat(), nullptr);
}

} // namespace
