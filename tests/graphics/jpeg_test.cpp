// The JPEG decoder against libjpeg-turbo's decodings of the same files, and against
// broken files: every damaged or refused file must end in its error code, never in a
// crash or a read outside the data.
//
// The fixture images and their reference decodings (djpeg -dct int -nosmooth) are made
// by tests/graphics/fixtures/make_jpeg_fixtures.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/vfs.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpegimage.h"
#include "graphics/jpegstream.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string FixturePath(const std::string& name) {
    return std::string(TILTORA_SOURCE_DIR) + "/tests/graphics/fixtures/jpeg/" + name;
}

// The check is EXPECT, not ASSERT, because a fatal assertion can't be used in a function that
// returns a value. A missing file is therefore reported here and the caller goes on with an empty
// vector.
Bytes Fixture(const std::string& name) {
    Bytes bytes = testsupport::ReadFileBytes(FixturePath(name));
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// A binary PPM (P6) or PGM (P5) with maxval 255, as djpeg writes them.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes pixels;
};

// Reads the magic, width, height and maxval as text tokens and takes everything after them as
// pixels. Header comments are not recognised: a "#" line would be read as one of the numbers.
Pnm ReadPnm(const std::string& name) {
    Pnm pnm;
    Bytes bytes = Fixture(name);
    size_t pos = 0;
    // Shares pos with the code below. It skips white space before a token but stops on the white
    // space after it without consuming it, which is why pos needs one more step after maxval.
    auto token = [&]() {
        while (pos < bytes.size() && std::isspace(bytes[pos]))
            ++pos;
        std::string text;
        while (pos < bytes.size() && !std::isspace(bytes[pos]))
            text += static_cast<char>(bytes[pos++]);
        return text;
    };
    std::string magic = token();
    // Every magic other than P6 counts as one channel, so a wrong file type shows up in the size
    // check below.
    pnm.channels = magic == "P6" ? 3 : 1;
    pnm.width = std::atoi(token().c_str());
    pnm.height = std::atoi(token().c_str());
    token(); // maxval
    ++pos;   // the single white space before the pixels
    pnm.pixels.assign(bytes.begin() + static_cast<long>(pos), bytes.end());
    // MaxDifference indexes the pixels by width, height and channels without checking, so a header
    // that disagrees with the data has to be noticed here.
    EXPECT_EQ(pnm.pixels.size(), static_cast<size_t>(pnm.width * pnm.height * pnm.channels));
    return pnm;
}

struct Decoded {
    // Starts as a failure, so a result that was never filled in can't pass for a decoded picture.
    HRESULT result = E_FAIL;
    int error = 0;
    JpegImage image;
};

// Runs one whole decode from memory. The stream lives only for this call; the image and both
// result codes are handed back together, so tests can look at them after the stream is gone.
Decoded Decode(const Bytes& bytes) {
    Decoded decoded;
    CJpegMemoryStream stream(bytes.data(), bytes.size());
    decoded.result = Jpeg_LoadImage(&stream, &decoded.image, &decoded.error);
    return decoded;
}

// ---- A small editor of marker segments, for making damaged files ----

struct Segment {
    // The second byte of the marker only; BuildFile writes the 0xFF before it.
    int marker = 0;
    bool hasLength = true;
    // Negative means the length is worked out from the body. 0 and 1 can't serve as that sign
    // because tests write them as real, wrong lengths.
    int lengthOverride = -1; // a length field that disagrees with the body
    Bytes body;
    Bytes data; // entropy-coded data after an SOS header (restart markers included)
};

// Splits a file into segments that BuildFile can join again. Meant for intact fixtures: a
// segment's length is applied without comparing it to the file size. The SOI is not kept as a
// segment, and BuildFile adds it back.
std::vector<Segment> ParseSegments(const Bytes& file) {
    std::vector<Segment> segments;
    size_t pos = 2; // after SOI
    while (pos + 1 < file.size()) {
        if (file[pos] != 0xFF) {
            ADD_FAILURE() << "no marker at " << pos;
            break;
        }
        // A marker may be preceded by several 0xFF fill bytes. They are all skipped, so a rebuilt
        // file has just one.
        while (pos < file.size() && file[pos] == 0xFF)
            ++pos;
        Segment segment;
        segment.marker = file[pos++];
        // EOI has no length field. Parsing stops here, and bytes after it are dropped.
        if (segment.marker == 0xD9) {
            segment.hasLength = false;
            segments.push_back(segment);
            break;
        }
        // The length is big-endian and counts its own two bytes. For example 0x00 0x43 is 67,
        // which leaves a body of 65 bytes from pos + 2 up to pos + 67.
        size_t length = static_cast<size_t>(file[pos] << 8 | file[pos + 1]);
        segment.body.assign(file.begin() + static_cast<long>(pos + 2),
                            file.begin() + static_cast<long>(pos + length));
        pos += length;
        if (segment.marker == 0xDA) {
            size_t end = pos;
            // Entropy-coded data has no length, so its end is found by the next real marker. 0xFF
            // 0x00 is a stuffed data byte and 0xFF 0xD0 to 0xFF 0xD7 are restart markers, so those
            // stay in the data; 0xFF 0xC4, for instance, ends it.
            while (end + 1 < file.size() && !(file[end] == 0xFF && file[end + 1] != 0x00 &&
                                              (file[end + 1] < 0xD0 || file[end + 1] > 0xD7)))
                ++end;
            segment.data.assign(file.begin() + static_cast<long>(pos),
                                file.begin() + static_cast<long>(end));
            pos = end;
        }
        segments.push_back(segment);
    }
    return segments;
}

// The inverse of ParseSegments: unedited segments give the same bytes back, apart from fill bytes
// and anything after EOI. Since lengths follow the bodies, an edit that resizes a body still gives
// a consistent segment unless lengthOverride is set.
Bytes BuildFile(const std::vector<Segment>& segments) {
    Bytes file = {0xFF, 0xD8};
    for (const Segment& segment : segments) {
        file.push_back(0xFF);
        file.push_back(static_cast<uint8_t>(segment.marker));
        if (segment.hasLength) {
            // An override changes the length field alone; the body is still written whole, so the
            // two disagree on purpose. Otherwise 2 is added for the field itself.
            int length = segment.lengthOverride >= 0 ? segment.lengthOverride
                                                     : static_cast<int>(segment.body.size()) + 2;
            file.push_back(static_cast<uint8_t>(length >> 8));
            file.push_back(static_cast<uint8_t>(length));
        }
        file.insert(file.end(), segment.body.begin(), segment.body.end());
        file.insert(file.end(), segment.data.begin(), segment.data.end());
    }
    return file;
}

// nth counts from 0 among segments with this marker. It is decremented only on a marker match,
// because && skips the right side otherwise: with nth = 2 it goes 2, 1, 0 and the third match is
// returned. If there is none, the failure is recorded and index 0 keeps the caller's access within
// a non-empty list.
size_t FindSegment(const std::vector<Segment>& segments, int marker, int nth = 0) {
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].marker == marker && nth-- == 0)
            return i;
    }
    ADD_FAILURE() << "no segment " << std::hex << marker;
    return 0;
}

// The reference points into the vector, so it must not be used after a segment is inserted or
// erased.
Segment& Find(std::vector<Segment>& segments, int marker, int nth = 0) {
    return segments[FindSegment(segments, marker, nth)];
}

// For markers that stand alone, such as EOI, TEM and RST, where a length field would itself be an
// error.
Segment Bare(int marker) {
    Segment segment;
    segment.marker = marker;
    segment.hasLength = false;
    return segment;
}

// Repeats the DC first scan right after itself: each repeat sets the same DC values
// again, so the picture stays the same and only the scan count grows.
void RepeatFirstScan(std::vector<Segment>& segments, int repeats) {
    size_t first = FindSegment(segments, 0xDA);
    // A copy, not a reference, because the insertion below may move the vector's storage.
    Segment scan = segments[first];
    segments.insert(segments.begin() + static_cast<long>(first) + 1, static_cast<size_t>(repeats),
                    scan);
}

// An 8 x 8 grey image made by hand: quantisation all 1, a DC table whose only code "0"
// means difference 0, an AC table whose only code "0" is acSymbol.
std::vector<Segment> TinyGrey(int acSymbol, Bytes entropy) {
    // The order is DQT, SOF0, DHT, SOS, EOI. Some damage cases erase or insert by position and
    // depend on it; index 3 must stay the scan.
    std::vector<Segment> segments(5);
    segments[0].marker = 0xDB;
    // One byte for precision and table number, then the 64 table entries.
    segments[0].body.assign(65, 1);
    segments[0].body[0] = 0x00;
    segments[1].marker = 0xC0;
    // Precision 8, height 8, width 8, one component: id 1, sampling 1 x 1, quantisation table 0.
    // Tests edit these by index: 1 and 2 are the height, 3 and 4 the width, 8 the table number.
    segments[1].body = {8, 0, 8, 0, 8, 1, 1, 0x11, 0};
    segments[2].marker = 0xC4;
    // Both Huffman tables share this segment. Each is a class and slot byte, 16 counts of codes
    // per length, then the symbols. The DC table takes bytes 0 to 17 and the AC table bytes 18 to
    // 35, so body[17] is the DC symbol and body.back() the AC symbol, which tests overwrite.
    segments[2].body.assign(17, 0);
    segments[2].body[0] = 0x00;
    segments[2].body[1] = 1;
    segments[2].body.push_back(0x00);
    segments[2].body.push_back(0x10);
    for (int i = 0; i < 16; ++i)
        segments[2].body.push_back(i == 0 ? 1 : 0);
    segments[2].body.push_back(static_cast<uint8_t>(acSymbol));
    segments[3].marker = 0xDA;
    // One component, id 1, using DC table 0 and AC table 0, with the full band 0 to 63 and no
    // successive approximation.
    segments[3].body = {1, 1, 0x00, 0, 63, 0};
    segments[3].data = std::move(entropy);
    segments[4] = Bare(0xD9);
    return segments;
}

// Channel difference between our B, G, R rows and the reference's R, G, B (or grey).
int MaxDifference(const JpegImage& image, const Pnm& reference) {
    int worst = 0;
    for (int i = 0; i < reference.width * reference.height; ++i) {
        for (int c = 0; c < 3; ++c) {
            // 2 - c turns the order round: red (c = 0) is at offset 2 of our pixel and blue (c =
            // 2) at offset 0. A grey reference has one value per pixel, which all three of our
            // channels are compared with.
            int ours = image.pixels[static_cast<size_t>(i) * 3 + (2 - c)];
            int theirs = reference.pixels[static_cast<size_t>(i) * reference.channels +
                                          (reference.channels == 3 ? c : 0)];
            worst = std::max(worst, std::abs(ours - theirs));
        }
    }
    return worst;
}

} // namespace

// ---- Decoding against the reference decoder ----

// The reference decodes with the same integer inverse DCT, plain upsampling and the same
// colour arithmetic, so every byte must agree: with the SSE2 code and without it.
TEST(JpegDecoder, DecodesExactlyLikeTheReferenceDecoder) {
    struct Case {
        const char* image;
        const char* reference;
    };
    const Case cases[] = {
        {"baseline444.jpg", "baseline444.ppm"},
        {"baseline420.jpg", "baseline420.ppm"},
        {"baseline422.jpg", "baseline422.ppm"},
        {"baseline440.jpg", "baseline440.ppm"},
        {"grey.jpg", "grey.pgm"},
        {"restart.jpg", "restart.ppm"},
        {"extended.jpg", "extended.ppm"},
        {"progressive420.jpg", "progressive420.ppm"},
        {"progressive444.jpg", "progressive444.ppm"},
        {"progressivegrey.jpg", "progressivegrey.pgm"},
        {"progressiverestart.jpg", "progressiverestart.ppm"},
        {"detail444.jpg", "detail444.ppm"},
        {"detailprogressive420.jpg", "detailprogressive420.ppm"},
        // Three components that are R, G, B (Adobe transform 0, as cjpeg -rgb writes)
        // used to go through the YCbCr conversion: pure red came out (76, 255, 28).
        {"rgb444.jpg", "rgb444.ppm"},
        {"rgb420.jpg", "rgb420.ppm"},
        {"rgbprogressive.jpg", "rgbprogressive.ppm"},
        // Without the Adobe segment the ids 'R', 'G', 'B' say RGB; a JFIF segment beside
        // it, or transform 1, says YCbCr whatever the ids.
        {"rgbnomarker.jpg", "rgbnomarker.ppm"},
        {"rgbjfif.jpg", "rgbjfif.ppm"},
        {"rgbtransform1.jpg", "rgbtransform1.ppm"},
    };
    // The switch belongs to the class, not to a decoder object, so its value is remembered and put
    // back after the loops for the tests that follow.
    const bool simdBefore = CJpegDecoder::SimdEnabled();
    for (bool simd : {true, false}) {
        CJpegDecoder::SetSimdEnabled(simd);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.image) + (simd ? " with SSE2" : " plain"));
            Pnm reference = ReadPnm(c.reference);
            // Fixtures are read again on both passes, so the plain pass shares no buffers with the
            // SSE2 pass.
            Decoded decoded = Decode(Fixture(c.image));
            ASSERT_EQ(decoded.result, S_OK) << "error " << decoded.error;
            EXPECT_EQ(decoded.error, 0);
            ASSERT_EQ(decoded.image.width, static_cast<uint32_t>(reference.width));
            ASSERT_EQ(decoded.image.height, static_cast<uint32_t>(reference.height));
            EXPECT_EQ(decoded.image.bitsPerPixel, 24u);
            // Rows are packed at three bytes per pixel without padding, and the buffer is 4 bytes
            // longer than the pixels need. MaxDifference relies on the packing when it runs
            // through the image as one row.
            ASSERT_EQ(decoded.image.pixels.size(),
                      static_cast<size_t>(reference.width * reference.height * 3 + 4));
            EXPECT_EQ(MaxDifference(decoded.image, reference), 0);
        }
    }
    CJpegDecoder::SetSimdEnabled(simdBefore);
}

// A grey file used to leave the picture black; its value belongs in every channel.
TEST(JpegDecoder, GreyImageFillsAllThreeChannels) {
    Pnm reference = ReadPnm("grey.pgm");
    Decoded decoded = Decode(Fixture("grey.jpg"));
    ASSERT_EQ(decoded.result, S_OK);
    int nonBlack = 0;
    for (int i = 0; i < reference.width * reference.height; ++i) {
        const uint8_t* pixel = &decoded.image.pixels[static_cast<size_t>(i) * 3];
        EXPECT_EQ(pixel[0], pixel[1]);
        EXPECT_EQ(pixel[1], pixel[2]);
        // Equal channels alone would also hold for an all-black picture, so pixels brighter than
        // 16 are counted and must make up more than half of it.
        nonBlack += pixel[0] > 16;
    }
    EXPECT_GT(nonBlack, reference.width * reference.height / 2);
}

TEST(JpegDecoder, ProgressiveAndBaselineWithTheSameCoefficientsGiveTheSamePixels) {
    Decoded baseline = Decode(Fixture("baseline420.jpg"));
    Decoded progressive = Decode(Fixture("transcoded420.jpg"));
    ASSERT_EQ(baseline.result, S_OK);
    ASSERT_EQ(progressive.result, S_OK);
    // The whole buffers are compared, so the four bytes after the pixels have to agree as well.
    EXPECT_EQ(baseline.image.pixels, progressive.image.pixels);
}

TEST(JpegDecoder, FindsStartOfImageWithin512Bytes) {
    Bytes plain = Fixture("baseline444.jpg");
    Decoded expected = Decode(plain);
    // 512 is the largest offset at which SOI is still found; the 513 bytes further down are one
    // too many. The filler 0x20 can't be taken for the start of a marker.
    for (size_t junk : {1u, 100u, 511u, 512u}) {
        Bytes file(junk, 0x20);
        file.insert(file.end(), plain.begin(), plain.end());
        Decoded decoded = Decode(file);
        EXPECT_EQ(decoded.result, S_OK) << junk << " bytes before SOI";
        EXPECT_EQ(decoded.image.pixels, expected.image.pixels);
    }
    Bytes file(513, 0x20);
    file.insert(file.end(), plain.begin(), plain.end());
    EXPECT_EQ(Decode(file).error, JPEG_ERR_NO_SOI);
}

// Luma sampled 1 x 2: each MCU row yields two lines per chroma row, made in one pass.
TEST(JpegDecoder, VerticallySampledLumaDeliversLinesInPairs) {
    // Drives the decoder by hand in the order it needs: Open, Begin, DecodeLine for each line,
    // Close. DecodeLine gives 0 for a line, 1 when no lines are left and a negative value for an
    // error.
    Bytes file = Fixture("baseline440.jpg");
    CJpegMemoryStream stream(file.data(), file.size());
    CJpegDecoder decoder;
    uint8_t* line = nullptr;
    int length = 0;
    ASSERT_EQ(decoder.Open(&stream, 0), 0);
    // Reading a line between Open and Begin is refused with -1, and the decoder can still be begun
    // afterwards.
    EXPECT_EQ(decoder.DecodeLine(&line, &length), -1) << "not begun";
    ASSERT_EQ(decoder.Begin(), 0);
    EXPECT_EQ(decoder.Begin(), 0) << "a second Begin is harmless";
    EXPECT_EQ(decoder.componentCount, 3);
    EXPECT_EQ(decoder.bytesPerPixel, 4);
    std::set<uint8_t*> evenLines;
    std::set<uint8_t*> oddLines;
    for (int y = 0; y < decoder.height; ++y) {
        ASSERT_EQ(decoder.DecodeLine(&line, &length), 0);
        // Lines come out at four bytes per pixel, unlike the packed three bytes of JpegImage.
        EXPECT_EQ(length, decoder.width * 4);
        (y % 2 == 0 ? evenLines : oddLines).insert(line);
    }
    // One call past the last line reports the end, which is neither success nor an error.
    EXPECT_EQ(decoder.DecodeLine(&line, &length), 1);
    // The pointers show that two line buffers serve the whole picture, one for even and one for
    // odd lines. A caller has to use or copy a line before its buffer is filled again.
    EXPECT_EQ(evenLines.size(), 1u);
    EXPECT_EQ(oddLines.size(), 1u);
    EXPECT_NE(*evenLines.begin(), *oddLines.begin());
    decoder.Close();
}

TEST(JpegDecoder, ReadsThroughTheFileSystem) {
    testsupport::ScratchDir dir("jpeg_file");
    Bytes bytes = Fixture("progressive420.jpg");
    testsupport::WriteFileBytes(dir.File("picture.jpg"), bytes);
    JpegImage fromFile;
    ASSERT_EQ(Jpeg_LoadImageFile(dir.File("picture.jpg").c_str(), &fromFile), S_OK);
    EXPECT_EQ(fromFile.pixels, Decode(bytes).image.pixels);
    // fromFile still holds the picture loaded above, so the width of 0 after this failure shows
    // that a failed load clears the old image.
    EXPECT_EQ(Jpeg_LoadImageFile(dir.File("missing.jpg").c_str(), &fromFile), E_FAIL);
    EXPECT_EQ(fromFile.width, 0u);
}

TEST(JpegFileStream, ReadsUntilTheEndThenReportsIt) {
    testsupport::ScratchDir dir("jpeg_stream");
    testsupport::WriteFileBytes(dir.File("ten.bin"), Bytes(10, 0x42));
    CVFile* file = gFileSystem.Open(dir.File("ten.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CJpegFileStream stream(file);
    uint8_t buffer[16] = {};
    bool endOfData = false;
    EXPECT_EQ(stream.Read(buffer, 4, &endOfData), 4);
    EXPECT_FALSE(endOfData);
    // 4 of the 10 bytes are gone, so 6 remain. The end is reported together with these last bytes,
    // not only by a later empty read.
    EXPECT_EQ(stream.Read(buffer, 16, &endOfData), 6) << "a short read gives what is there";
    EXPECT_TRUE(endOfData);
    // Cleared so that the next read has to set the flag itself.
    endOfData = false;
    EXPECT_EQ(stream.Read(buffer, 16, &endOfData), 0);
    EXPECT_TRUE(endOfData);

    CJpegFileStream noFile(nullptr);
    // -1 marks a failure, as opposed to 0 with the end flag set, which is a normal end.
    EXPECT_EQ(noFile.Read(buffer, 4, &endOfData), -1);
}

// ---- Refused variants and damaged files ----

TEST(JpegDecoder, RefusesWhatItDoesNotDecode) {
    Bytes arithmetic = Fixture("arithmetic.jpg");
    EXPECT_EQ(Decode(arithmetic).error, JPEG_ERR_ARITHMETIC);

    std::vector<Segment> twelveBit = ParseSegments(Fixture("baseline444.jpg"));
    // Byte 0 of the frame header is the sample precision; the rest stays a correct 8-bit header,
    // so only the precision can be refused.
    Find(twelveBit, 0xC0).body[0] = 12;
    EXPECT_EQ(Decode(BuildFile(twelveBit)).error, JPEG_ERR_PRECISION);

    std::vector<Segment> cmyk = TinyGrey(0x00, {0x00});
    // Four components with matching frame and scan headers. Lengths and tables are all consistent,
    // so the refusal comes from the number of components alone. Five components are a different
    // error, found in the frame header.
    Find(cmyk, 0xC0).body = {8, 0, 8, 0, 8, 4, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0};
    Find(cmyk, 0xDA).body = {4, 1, 0, 2, 0, 3, 0, 4, 0, 0, 63, 0};
    Decoded decoded = Decode(BuildFile(cmyk));
    EXPECT_EQ(decoded.result, E_FAIL);
    EXPECT_EQ(decoded.error, JPEG_ERR_COMPONENT_COUNT);
}

TEST(JpegDecoder, DamagedFilesEndInTheirErrorCodes) {
    using Edit = std::function<void(std::vector<Segment>&)>;
    // Each case makes one edit to an otherwise good file, so that the expected code can only come
    // from that edit. An edit must keep everything else consistent, or an earlier check would
    // answer with another code.
    struct Case {
        const char* name;
        const char* fixture; // nullptr: the hand-made 8 x 8 grey image
        Edit edit;
        int expected;
    };
    const Case cases[] = {
        {"huffman counts over 255", "baseline420.jpg",
         [](auto& s) { Find(s, 0xC4).body[16] = 250; }, JPEG_ERR_HUFFMAN_COUNTS},
        {"huffman codes that overlap", "baseline420.jpg",
         [](auto& s) { Find(s, 0xC4).body[1] = 3; }, JPEG_ERR_HUFFMAN_COUNTS},
        {"huffman slot 8", "baseline420.jpg", [](auto& s) { Find(s, 0xC4).body[0] = 0x14; },
         JPEG_ERR_HUFFMAN_SLOT},
        {"huffman segment too short", "baseline420.jpg",
         [](auto& s) { Find(s, 0xC4).body.resize(20); }, JPEG_ERR_HUFFMAN_LENGTH},
        {"huffman length below 2", "baseline420.jpg",
         [](auto& s) { Find(s, 0xC4).lengthOverride = 1; }, JPEG_ERR_HUFFMAN_LENGTH},
        {"quant length below 2", "baseline420.jpg",
         [](auto& s) { Find(s, 0xDB).lengthOverride = 0; }, JPEG_ERR_QUANT_LENGTH},
        {"quant table 4", "baseline420.jpg", [](auto& s) { Find(s, 0xDB).body[0] = 0x04; },
         JPEG_ERR_QUANT_TABLE},
        {"quant segment shorter than its table", "baseline420.jpg",
         [](auto& s) { Find(s, 0xDB).body.resize(40); }, JPEG_ERR_QUANT_SHORT},
        {"height 0", "baseline420.jpg",
         [](auto& s) { Find(s, 0xC0).body[1] = Find(s, 0xC0).body[2] = 0; }, JPEG_ERR_HEIGHT},
        {"height 8193", "baseline420.jpg",
         [](auto& s) {
             // The height is big-endian: 0x2001 is 8193.
             Find(s, 0xC0).body[1] = 0x20;
             Find(s, 0xC0).body[2] = 0x01;
         },
         JPEG_ERR_HEIGHT},
        {"width 9000", "baseline420.jpg",
         [](auto& s) {
             // 0x2328 is 9000.
             Find(s, 0xC0).body[3] = 0x23;
             Find(s, 0xC0).body[4] = 0x28;
         },
         JPEG_ERR_WIDTH},
        {"five components", nullptr,
         [](auto& s) {
             Bytes& body = Find(s, 0xC0).body;
             // The count of 5 is followed by five full entries, so the segment length agrees with
             // it and the length check can't answer first.
             body = {8, 0, 8, 0, 8, 5};
             for (int c = 1; c <= 5; ++c)
                 body.insert(body.end(), {static_cast<uint8_t>(c), 0x11, 0});
         },
         JPEG_ERR_FRAME_COMPONENTS},
        {"frame length wrong", "baseline420.jpg", [](auto& s) { Find(s, 0xC0).body.push_back(0); },
         JPEG_ERR_FRAME_LENGTH},
        {"skipped segment length below 2", "baseline420.jpg",
         [](auto& s) { Find(s, 0xE0).lengthOverride = 1; }, JPEG_ERR_SEGMENT_LENGTH},
        {"restart interval length 5", "restart.jpg",
         [](auto& s) { Find(s, 0xDD).body.push_back(0); }, JPEG_ERR_RESTART_LENGTH},
        {"scan with no components", nullptr,
         [](auto& s) {
             // No component entries, then the band and approximation bytes. The length fits a
             // count of 0, so the count itself is what gets refused.
             Find(s, 0xDA).body = {0, 0, 63, 0};
         },
         JPEG_ERR_SCAN_HEADER},
        {"scan length wrong", nullptr, [](auto& s) { Find(s, 0xDA).body.push_back(0); },
         JPEG_ERR_SCAN_HEADER},
        {"sequential scan without every component", "baseline444.jpg",
         [](auto& s) { Find(s, 0xDA).body = {1, 1, 0x00, 0, 63, 0}; }, JPEG_ERR_SCAN_HEADER},
        {"scan component the frame lacks", nullptr, [](auto& s) { Find(s, 0xDA).body[1] = 9; },
         JPEG_ERR_SCAN_COMPONENT},
        {"scan lists a component twice", "baseline444.jpg",
         [](auto& s) { Find(s, 0xDA).body[3] = Find(s, 0xDA).body[1]; }, JPEG_ERR_SCAN_COMPONENT},
        {"arithmetic conditioning (DAC)", nullptr,
         [](auto& s) {
             Segment dac;
             dac.marker = 0xCC;
             dac.body = {0x00, 0x10};
             s.insert(s.begin(), dac);
         },
         JPEG_ERR_ARITHMETIC},
        {"TEM among the headers", nullptr, [](auto& s) { s.insert(s.begin(), Bare(0x01)); },
         JPEG_ERR_MARKER},
        {"RST among the headers", nullptr, [](auto& s) { s.insert(s.begin() + 1, Bare(0xD3)); },
         JPEG_ERR_MARKER},
        {"EOI before the scan", nullptr, [](auto& s) { s.erase(s.begin() + 3); }, JPEG_ERR_MARKER},
        {"EOI before the frame", nullptr, [](auto& s) { s.insert(s.begin(), Bare(0xD9)); },
         JPEG_ERR_MARKER},
        {"lossless frame (SOF3)", nullptr, [](auto& s) { Find(s, 0xC0).marker = 0xC3; },
         JPEG_ERR_FRAME_TYPE},
        {"progressive arithmetic frame (SOF10)", nullptr,
         [](auto& s) { Find(s, 0xC0).marker = 0xCA; }, JPEG_ERR_FRAME_TYPE},
        {"quantisation table never defined", nullptr, [](auto& s) { Find(s, 0xC0).body[8] = 3; },
         JPEG_ERR_NO_QUANT_TABLE},
        {"quantisation table number out of range", nullptr,
         [](auto& s) { Find(s, 0xC0).body[8] = 200; }, JPEG_ERR_NO_QUANT_TABLE},
        {"huffman table never defined", nullptr, [](auto& s) { Find(s, 0xDA).body[2] = 0x20; },
         JPEG_ERR_NO_HUFFMAN_TABLE},
        {"huffman table number out of range", nullptr,
         [](auto& s) { Find(s, 0xDA).body[2] = 0x0F; }, JPEG_ERR_NO_HUFFMAN_TABLE},
        {"two components", nullptr,
         [](auto& s) {
             // Frame and scan both list the same two components with correct lengths, so the
             // headers parse and only the count is wrong.
             Find(s, 0xC0).body = {8, 0, 8, 0, 8, 2, 1, 0x11, 0, 2, 0x11, 0};
             Find(s, 0xDA).body = {2, 1, 0, 2, 0, 0, 63, 0};
         },
         JPEG_ERR_COMPONENT_COUNT},
        {"luma sampled 3 x 1", "baseline444.jpg", [](auto& s) { Find(s, 0xC0).body[7] = 0x31; },
         JPEG_ERR_SAMPLING},
        {"chroma sampled 2 x 2", "baseline420.jpg", [](auto& s) { Find(s, 0xC0).body[10] = 0x22; },
         JPEG_ERR_SAMPLING},
        {"coefficient index beyond 63", nullptr,
         [](auto& s) {
             // Each AC code is a single 0 bit that skips 16 coefficients. Starting at index 1,
             // four of them lead to 17, 33, 49 and 65, which is past the last index, 63.
             Find(s, 0xC4).body.back() = 0xF0; // the only AC code: a run of 16 zeros
         },
         JPEG_ERR_CORRUPT_DATA},
        {"DC size beyond 16", nullptr, [](auto& s) { Find(s, 0xC4).body[17] = 17; },
         JPEG_ERR_CORRUPT_DATA},
        {"restart number skipped", "restart.jpg",
         [](auto& s) {
             // Renames the first restart marker from RST0 to RST1. A data byte 0xFF is always
             // followed by a stuffed 0x00, so the pair 0xFF 0xD0 can only be the marker.
             Bytes& data = Find(s, 0xDA).data;
             for (size_t i = 0; i + 1 < data.size(); ++i) {
                 if (data[i] == 0xFF && data[i + 1] == 0xD0) {
                     data[i + 1] = 0xD1;
                     break;
                 }
             }
         },
         JPEG_ERR_RESTART},
        {"restart marker missing", "restart.jpg",
         [](auto& s) {
             // Takes out both bytes of the first marker, so that the data of two intervals runs
             // together where the decoder expects RST0.
             Bytes& data = Find(s, 0xDA).data;
             for (size_t i = 0; i + 1 < data.size(); ++i) {
                 if (data[i] == 0xFF && data[i + 1] == 0xD0) {
                     data.erase(data.begin() + static_cast<long>(i),
                                data.begin() + static_cast<long>(i) + 2);
                     break;
                 }
             }
         },
         JPEG_ERR_RESTART},
        {"progressive band end before start", "progressive420.jpg",
         [](auto& s) {
             Bytes& body = Find(s, 0xDA, 1).body; // 1 component, band 1..5
             // In a scan of one component, bytes 3 and 4 are the band's start and end. This makes
             // the band 6 to 5.
             body[3] = 6;
         },
         JPEG_ERR_BAND},
        {"progressive DC scan with AC band", "progressive420.jpg",
         [](auto& s) { Find(s, 0xDA, 0).body[8] = 5; }, JPEG_ERR_BAND},
        {"progressive band past 63", "progressive420.jpg",
         [](auto& s) { Find(s, 0xDA, 1).body[4] = 64; }, JPEG_ERR_BAND},
        {"progressive AC scan of three components", "progressive420.jpg",
         [](auto& s) {
             Bytes& body = Find(s, 0xDA, 0).body; // DC scan of all three
             // With three components the band bytes move to 7 and 8. The band 1 to 5 is valid in
             // itself; only its use with more than one component is not.
             body[7] = 1;
             body[8] = 5;
         },
         JPEG_ERR_BAND},
        {"progressive refinement skipping a bit", "progressive420.jpg",
         [](auto& s) { Find(s, 0xDA, 6).body.back() = 0x20; }, JPEG_ERR_APPROXIMATION},
        {"frame marker between scans", "progressive420.jpg",
         [](auto& s) {
             // A second copy of the frame header, placed before the third scan. The segment is
             // correct, so it is its position that is refused.
             s.insert(s.begin() + static_cast<long>(FindSegment(s, 0xDA, 2)), Find(s, 0xC2));
         },
         JPEG_ERR_MARKER},
        {"progressive frame without scans", "progressive420.jpg",
         [](auto& s) {
             // Only the scans go. The tables between them stay, so the decoder reads on through
             // valid segments until it meets EOI.
             s.erase(std::remove_if(s.begin(), s.end(),
                                    [](const Segment& segment) { return segment.marker == 0xDA; }),
                     s.end());
         },
         JPEG_ERR_MARKER},
        {"progressive frame of 101 scans", "progressivegrey.jpg",
         [](auto& s) { RepeatFirstScan(s, 95); }, JPEG_ERR_TOO_MANY_SCANS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a freshly read or built file, so edits don't add up. The
        // hand-made image gets four bytes of data, more than its two one-bit codes need, to let a
        // bad code be met before the data runs out.
        std::vector<Segment> segments =
            c.fixture ? ParseSegments(Fixture(c.fixture)) : TinyGrey(0x00, {0, 0, 0, 0});
        c.edit(segments);
        Decoded decoded = Decode(BuildFile(segments));
        EXPECT_EQ(decoded.result, E_FAIL);
        EXPECT_EQ(decoded.error, c.expected);
    }
}

TEST(JpegDecoder, HandMadeImageDecodesToFlatGrey) {
    // The first 0 bit is a DC difference of 0 and the second the end of the block, so one byte is
    // enough. All coefficients are 0, and the level shift of 8-bit samples turns that into 128.
    Decoded decoded = Decode(BuildFile(TinyGrey(0x00, {0x00})));
    ASSERT_EQ(decoded.result, S_OK);
    ASSERT_EQ(decoded.image.width, 8u);
    for (size_t i = 0; i < 8 * 8 * 3; ++i)
        EXPECT_EQ(decoded.image.pixels[i], 128);
}

// The largest accepted number of scans; the damage case with 95 repeats makes 101 and is refused.
TEST(JpegDecoder, ProgressiveFrameOf100ScansDecodes) {
    Bytes file = Fixture("progressivegrey.jpg");
    std::vector<Segment> segments = ParseSegments(file);
    RepeatFirstScan(segments, 94); // 6 scans of the file and 94 repeats
    Decoded decoded = Decode(BuildFile(segments));
    ASSERT_EQ(decoded.result, S_OK) << decoded.error;
    EXPECT_EQ(decoded.image.pixels, Decode(file).image.pixels);
}

TEST(JpegDecoder, ReadErrorOfTheStreamEndsDecoding) {
    class FailingStream : public CJpegStream {
    public:
        explicit FailingStream(const Bytes& bytes) : bytes_(bytes) {}
        // The end flag is left alone, so the decoder can't take the failure for the end of the
        // data.
        int Read(uint8_t* buffer, int count, bool*) override {
            if (given_)
                return -1;
            // The first read gives the headers and a little data, the next one fails.
            int n = std::min<int>(count, 700);
            std::memcpy(buffer, bytes_.data(), static_cast<size_t>(n));
            given_ = true;
            return n;
        }
        // Counted to show that the decoder gives the stream up exactly once even though decoding
        // fails midway.
        int attached = 0;
        int detached = 0;
        void Attach() override { ++attached; }
        void Detach() override { ++detached; }

    private:
        // Refers to the caller's vector, which has to outlive the stream.
        const Bytes& bytes_;
        bool given_ = false;
    };
    Bytes file = Fixture("baseline444.jpg");
    // The first read copies up to 700 bytes without looking at the size, and the file must be
    // longer than that for a second read to be needed.
    ASSERT_GT(file.size(), 700u);
    FailingStream stream(file);
    JpegImage image;
    int error = 0;
    EXPECT_EQ(Jpeg_LoadImage(&stream, &image, &error), E_FAIL);
    EXPECT_EQ(error, JPEG_ERR_READ);
    EXPECT_EQ(stream.attached, 1);
    EXPECT_EQ(stream.detached, 1) << "the stream is given up once, at the error";
}

TEST(JpegDecoder, AfterAnErrorOnlyCloseDoesAnything) {
    // The headers are correct, so Open and Begin succeed. The fault, a run of zeros past the last
    // coefficient, only appears when the first line is decoded.
    std::vector<Segment> segments = TinyGrey(0xF0, {0x00, 0x00, 0x00, 0x00});
    Bytes file = BuildFile(segments);
    CJpegMemoryStream stream(file.data(), file.size());
    CJpegDecoder decoder;
    uint8_t* line = nullptr;
    int length = 0;
    ASSERT_EQ(decoder.Open(&stream, 0), 0);
    ASSERT_EQ(decoder.Begin(), 0);
    EXPECT_EQ(decoder.DecodeLine(&line, &length), JPEG_ERR_CORRUPT_DATA);
    EXPECT_EQ(decoder.errorCode, JPEG_ERR_CORRUPT_DATA);
    // The specific code is returned once, by the call that hits the error. Later calls give a
    // plain -1, so a caller who needs the reason takes it from the first failure or from
    // errorCode.
    EXPECT_EQ(decoder.DecodeLine(&line, &length), -1);
    EXPECT_EQ(decoder.Begin(), -1);
    decoder.Close();
    // The same object opens the next image afresh.
    Bytes good = Fixture("grey.jpg");
    // Checks that neither the error state nor the tables of the failed image stand in the way of a
    // new one.
    CJpegMemoryStream goodStream(good.data(), good.size());
    EXPECT_EQ(decoder.Open(&goodStream, 0), 0);
    EXPECT_EQ(decoder.Begin(), 0);
    EXPECT_EQ(decoder.DecodeLine(&line, &length), 0);
    decoder.Close();
}

// A file cut off in its entropy-coded data still gives every line (the rest decodes
// from the end-of-image filler); cut off anywhere, no file may crash or hang.
TEST(JpegDecoder, TruncatedFilesFailCleanlyOrDecodeWhole) {
    struct Case {
        const char* name;
        bool sequential; // a progressive file cut in a later table segment is refused
    };
    for (const Case& c : {Case{"baseline420.jpg", true}, Case{"grey.jpg", true},
                          Case{"progressive420.jpg", false}}) {
        SCOPED_TRACE(c.name);
        Bytes file = Fixture(c.name);
        std::vector<Segment> segments = ParseSegments(file);
        // Everything up to and including the first scan header. With the scan's data cleared, the
        // size of the rebuilt file is the offset at which entropy-coded data starts in the real
        // one.
        std::vector<Segment> head(segments.begin(),
                                  segments.begin() +
                                      static_cast<long>(FindSegment(segments, 0xDA)) + 1);
        head.back().data.clear();
        const size_t headers = BuildFile(head).size();
        // Tries every length from the empty file up to one byte short of the whole.
        for (size_t cut = 0; cut < file.size(); ++cut) {
            Bytes truncated(file.begin(), file.begin() + static_cast<long>(cut));
            Decoded decoded = Decode(truncated);
            // The last three bytes of a scan header do not matter to a sequential frame.
            if (cut + 3 < headers) {
                // Before this point a table or header is incomplete, so a picture would be wrong
                // here.
                EXPECT_EQ(decoded.result, E_FAIL) << "cut at " << cut;
                EXPECT_LT(decoded.error, 0);
            } else if (c.sequential && cut >= headers) {
                EXPECT_EQ(decoded.result, S_OK) << "cut at " << cut << ": " << decoded.error;
                EXPECT_EQ(decoded.image.height, 37u);
            } else if (decoded.result != S_OK) {
                // What is left are cuts in the last three header bytes and cuts in a progressive
                // file's scans. Both outcomes are allowed there, but a failure must carry a
                // negative code.
                EXPECT_LT(decoded.error, 0);
            }
        }
    }
}

// Every byte of a file in turn overwritten: the decoder either decodes or reports one
// of its codes; it never reads outside its buffers (run under the sanitizers too).
TEST(JpegDecoder, CorruptedBytesFailCleanly) {
    // Written out as numbers, so the test also fails on a code that is not listed. The gaps are
    // -214, -220 and -224.
    const std::set<int> codes = {-200, -201, -202, -203, -204, -205, -206, -207, -208, -209, -210,
                                 -211, -212, -213, -215, -216, -217, -218, -219, -221, -222, -223,
                                 -225, -226, -227, -228, -229, -230, -231, -232, -233, -234};
    for (const char* name : {"restart.jpg", "progressiverestart.jpg", "baseline440.jpg"}) {
        SCOPED_TRACE(name);
        Bytes file = Fixture(name);
        for (size_t i = 0; i < file.size(); ++i) {
            // 0x00 and 0xFF hit the values with a special meaning in marker and entropy data. The
            // XOR flips four bits and so always changes the byte, even where it was 0x00 or 0xFF
            // already.
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(file[i] ^ 0x5A)}) {
                // A fresh copy each time, so exactly one position is overwritten per run.
                Bytes damaged = file;
                damaged[i] = value;
                Decoded decoded = Decode(damaged);
                // Damage may leave a file that still decodes, and its pixels are not checked; only
                // a failure has to name a known code.
                if (decoded.result != S_OK) {
                    EXPECT_TRUE(codes.count(decoded.error)) << i << ": " << decoded.error;
                }
            }
        }
    }
}
