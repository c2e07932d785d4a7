// Ogg Vorbis music encoded here with libvorbisenc and decoded by COggSource.
#include "inputaudio/oggsource.h"

#include "tests/inputaudio/soundfixtures.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using soundtest::EncodeOgg;
using soundtest::Sine;

// Being odd, it makes the loop point fall at an uneven place in the reads: one pass is 30011
// frames, or 120044 bytes in stereo.
const long kFrames = 30011; // not a multiple of any block size

// One valid Ogg page carrying one packet.
std::vector<uint8_t> OggPage(const std::vector<uint8_t>& packetBytes) {
    // Packs the bytes as the first packet of a logical stream with serial number 42. libogg copies
    // the packet when it is submitted, so the const_cast leads to no write into the caller's
    // vector.
    ogg_stream_state stream;
    ogg_stream_init(&stream, 42);
    ogg_packet packet = {};
    packet.packet = const_cast<unsigned char*>(packetBytes.data());
    packet.bytes = static_cast<long>(packetBytes.size());
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    std::vector<uint8_t> out;
    // Flushing forces out a page even for a few bytes, where ogg_stream_pageout would wait for
    // more data. The page's pointers lead into the stream's own storage, so header and body are
    // copied out before ogg_stream_clear.
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    return out;
}

// Counts 16-bit values across all channels, not frames, and collects them through reads of at most
// pieceBytes. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value; after a short read the loop still advances by the requested size, so it ends.
std::vector<int16_t> ReadSamples(COggSource& source, size_t samples, uint32_t pieceBytes) {
    std::vector<int16_t> out(samples);
    uint8_t* at = reinterpret_cast<uint8_t*>(out.data());
    size_t left = samples * 2;
    while (left > 0) {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(pieceBytes, left));
        EXPECT_EQ(source.Read(at, piece), piece); // always the full request
        at += piece;
        left -= piece;
    }
    return out;
}

class OggSourceTest : public ::testing::Test {
protected:
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File(name);
        testsupport::WriteFileBytes(path, bytes);
        return path;
    }
    testsupport::ScratchDir dir{soundtest::ScratchName("oggsource")};
};

TEST_F(OggSourceTest, LoopsAcrossItsEndWithoutAGap) {
    const auto sine = Sine(2, kFrames, 441.0, 0.5);
    const std::string path = Write("loop.ogg", EncodeOgg(sine, 44100));
    COggSource source;
    ASSERT_EQ(source.Open(path.c_str()), 1);
    // The expected block is 2 channels of 2 bytes, so 4 bytes a frame and 44100 * 4 = 176400 bytes
    // a second. GetSize is in bytes too: 176400 / 4 = 44100.
    const WAVEFORMATEX* format = source.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->nBlockAlign, 4);
    EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(source.GetSize(), 44100u); // a quarter of a second

    // Odd-sized pieces, three passes: the second and third repeat the first exactly, so
    // the music is exactly kFrames long each time round, with nothing added or lost.
    const std::vector<int16_t> out = ReadSamples(source, 3 * kFrames * 2, 1234);
    // Each sample of passes one and two is compared with the one a full pass later, which covers
    // both joins. Counting the mismatches gives one failure instead of thousands when the passes
    // drift apart.
    size_t mismatches = 0;
    for (size_t i = 0; i < 2 * kFrames * 2; ++i)
        if (out[i + kFrames * 2] != out[i])
            ++mismatches;
    EXPECT_EQ(mismatches, 0u);

    // And the first pass is the sine at 0.8 of full scale (lossy, so approximately).
    double error = 0.0;
    // The encoder's input is kept per channel while the output is interleaved, hence sine[0][i]
    // against out[2 * i]. The factor is 0.8 * 32767 = 26213.6, so a sine of 0.5 peaks near 13107
    // and the permitted mean error of 200 is about 1.5% of that.
    for (long i = 0; i < kFrames; ++i) {
        error += std::fabs(out[2 * i] - sine[0][i] * 26213.6);
        error += std::fabs(out[2 * i + 1] - sine[1][i] * 26213.6);
    }
    EXPECT_LT(error / (2.0 * kFrames), 200.0);
}

TEST_F(OggSourceTest, ResetStartsFromTheFirstSampleAgain) {
    const std::string path =
        Write("reset.ogg", EncodeOgg(Sine(1, 20000, 300.0, 0.5, 22050), 22050));
    COggSource source;
    ASSERT_EQ(source.Open(path.c_str()), 1);
    EXPECT_EQ(source.GetFormat()->nChannels, 1);
    EXPECT_EQ(source.GetSize(), 11025u);
    const std::vector<int16_t> first = ReadSamples(source, 5000, 1000);
    // Moves on to sample 12000 of 20000, well past the part to be compared but short of the loop
    // point, so only Reset can bring the start back.
    ReadSamples(source, 7000, 2000);
    source.Reset();
    // One read of 10000 bytes must equal what ten reads of 1000 gave, so the result may not depend
    // on the piece size either.
    EXPECT_EQ(ReadSamples(source, 5000, 10000), first);
}

TEST_F(OggSourceTest, LoudSamplesAreClampedNotWrapped) {
    // Three times full scale: 0.8 scaling still leaves the 16-bit range.
    const auto loud = Sine(1, 8000, 100.0, 3.0);
    const std::string path = Write("loud.ogg", EncodeOgg(loud, 44100));
    COggSource source;
    ASSERT_EQ(source.Open(path.c_str()), 1);
    const std::vector<int16_t> out = ReadSamples(source, 8000, 4096);
    int wrongSign = 0;
    // An input of 1.5 scales to about 39320, which would wrap to about -26216, so a wrong sign
    // reveals wrapping. Starting at 1.5 rather than at the clipping point of 1.25 leaves room for
    // the lossy encoding.
    for (long i = 0; i < 8000; ++i) {
        if (loud[0][i] > 1.5f && out[i] <= 0)
            ++wrongSign;
        if (loud[0][i] < -1.5f && out[i] >= 0)
            ++wrongSign;
    }
    EXPECT_EQ(wrongSign, 0);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
}

TEST_F(OggSourceTest, RefusesWhatIsNotOggVorbis) {
    size_t headerBytes = 0;
    const std::vector<uint8_t> good = EncodeOgg(Sine(1, 4000, 200.0, 0.3), 44100, &headerBytes);
    // Half of the header bytes leaves a file that starts as proper Ogg Vorbis but ends before the
    // decoder has all it needs.
    std::vector<uint8_t> cutInHeaders(good.begin(), good.begin() + headerBytes / 2);
    // A changed byte breaks the page checksum: no page comes out of the first read.
    std::vector<uint8_t> damagedPage = good;
    // An Ogg page header takes 27 bytes plus one segment table entry for the single short packet,
    // so the page body starts at 28 and this flips the second byte of it.
    damagedPage[28 + 1] ^= 0xFF;
    // A sound page holding something other than Vorbis.
    const std::vector<uint8_t> notVorbis = OggPage({'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2});
    std::vector<uint8_t> wav = soundtest::PcmWav(1, 22050, 16, {0, 0, 1, 1});
    const std::vector<uint8_t> noise(5000, 0x5A);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"empty", {}},
                          {"a WAV file", wav},
                          {"noise", noise},
                          {"ends inside the headers", cutInHeaders},
                          {"damaged first page", damagedPage},
                          {"not Vorbis", notVorbis}};
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = Write(("bad" + std::to_string(index++) + ".ogg").c_str(), c.bytes);
        COggSource source;
        EXPECT_EQ(source.Open(path.c_str()), 0) << c.name;
        // A refused file must leave the object usable but empty: no format, and reads that deliver
        // 0 bytes instead of silence.
        EXPECT_EQ(source.GetFormat(), nullptr) << c.name;
        uint8_t scratch[8];
        EXPECT_EQ(source.Read(scratch, 8), 0u) << c.name;
    }
    COggSource missing;
    EXPECT_EQ(missing.Open("no such music.ogg"), 0);
}

TEST_F(OggSourceTest, HeadersWithoutAudioGiveSilenceAndStop) {
    size_t headerBytes = 0;
    const std::vector<uint8_t> good = EncodeOgg(Sine(2, 4000, 200.0, 0.3), 44100, &headerBytes);
    const std::string path =
        Write("headers.ogg", std::vector<uint8_t>(good.begin(), good.begin() + headerBytes));
    COggSource source;
    ASSERT_EQ(source.Open(path.c_str()), 1);
    // The 77s make sure the zeros come from Read and were not simply left in the vector. As Read
    // rewinds at the end of the music, merely returning shows that it gives up on a stream with
    // nothing to decode.
    std::vector<int16_t> out(4000, 77);
    EXPECT_EQ(source.Read(out.data(), 8000), 8000u);
    EXPECT_EQ(out, std::vector<int16_t>(4000, 0));
}

TEST_F(OggSourceTest, MoreThanTwoChannelsAreRefused) {
    const std::string path = Write("surround.ogg", EncodeOgg(Sine(3, 4000, 200.0, 0.3), 44100));
    COggSource source;
    EXPECT_EQ(source.Open(path.c_str()), 0);
}

} // namespace
