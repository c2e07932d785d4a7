// The game's own JPEG decoder: Huffman-coded baseline, extended sequential and
// progressive frames with 8-bit samples, grey or YCbCr with the chroma sampling of the
// common encoders, and restart intervals. It hands out the image one line at a time,
// top line first. Everything else (arithmetic coding, lossless and hierarchical frames,
// 12-bit samples, four components) is refused with an error code.
//
// Images arrive inside downloaded level packs, so every count, index and size in the
// file is checked before it is used, and a broken file ends in an error code: never a
// read outside the data or the decoder's own buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/jpegstream.h"

// Error codes; the decoder's error code is 0 or one of these.
enum JpegError {
    JPEG_ERR_HUFFMAN_COUNTS = -200,   // DHT: code counts over 255, or more codes than fit
    JPEG_ERR_HUFFMAN_SLOT = -201,     // DHT: table slot 8 or more
    JPEG_ERR_HUFFMAN_LENGTH = -202,   // DHT: segment length below 2 or too short
    JPEG_ERR_QUANT_LENGTH = -203,     // DQT: segment length below 2
    JPEG_ERR_QUANT_TABLE = -204,      // DQT: table number 4 or more
    JPEG_ERR_PRECISION = -205,        // frame: sample precision other than 8
    JPEG_ERR_HEIGHT = -206,           // frame: height 0 or above 8192
    JPEG_ERR_WIDTH = -207,            // frame: width 0 or above 8192
    JPEG_ERR_FRAME_COMPONENTS = -208, // frame: more than 4 components
    JPEG_ERR_FRAME_LENGTH = -209,     // frame: length other than 8 + 3 x components
    JPEG_ERR_SEGMENT_LENGTH = -210,   // a skipped segment with a length below 2
    JPEG_ERR_RESTART_LENGTH = -211,   // DRI: length other than 4
    JPEG_ERR_SCAN_HEADER = -212,      // SOS: component count or length wrong
    JPEG_ERR_SCAN_COMPONENT = -213,   // SOS: a component the frame does not have
    JPEG_ERR_ARITHMETIC = -215,       // arithmetic coding (SOF9, DAC)
    JPEG_ERR_MARKER = -216,           // a marker where it may not stand
    JPEG_ERR_NO_SOI = -217,           // no start-of-image marker
    JPEG_ERR_FRAME_TYPE = -218,       // a frame type this decoder does not handle
    JPEG_ERR_QUANT_SHORT = -219,      // DQT: segment shorter than its table
    JPEG_ERR_ALLOCATION_SLOTS = -221, // all allocation slots in use
    JPEG_ERR_NO_QUANT_TABLE = -222,   // a scan component's quantisation table is missing
    JPEG_ERR_NO_HUFFMAN_TABLE = -223, // a Huffman table the scan needs is missing
    JPEG_ERR_COMPONENT_COUNT = -225,  // a component count other than 1 or 3
    JPEG_ERR_SAMPLING = -226,         // sampling factors not handled
    JPEG_ERR_CORRUPT_DATA = -227,     // corrupt entropy-coded data
    JPEG_ERR_RESTART = -228,          // restart marker missing or out of sequence
    JPEG_ERR_BLOCK_RANGE = -229,      // MCU row too wide, or a block outside the arrays
    JPEG_ERR_BAND = -230,             // progressive scan: bad band of coefficients
    JPEG_ERR_APPROXIMATION = -231,    // progressive scan: bad successive approximation
    JPEG_ERR_READ = -232,             // the stream reported a read error
    JPEG_ERR_OUT_OF_MEMORY = -233,    // out of memory
    JPEG_ERR_TOO_MANY_SCANS = -234,   // progressive frame with more scans than allowed
};

// One Huffman table slot: the table as the file gives it and the decoding tables built
// from it. Codes up to kLookupBits long are found in one look-up on the next bits; the
// longer ones by comparing the next bits with the last code of each length, the way
// codes are assigned. For AC tables a second look-up holds, for every short code whose
// extra bits fit in the same bits, the run and the finished value.
struct JpegHuffmanTable {
    static const int kLookupBits = 9;
    static const int kLookupSize = 1 << kLookupBits;

    uint8_t counts[17]; // codes of each length 1..16
    uint8_t symbols[256];
    int symbolCount;
    bool decodingTablesBuilt;
    // (code length << 8) | symbol; 0 when the code is longer than kLookupBits or none.
    uint16_t lookup[kLookupSize];
    // (value << 8) | (run << 4) | (code length + extra bits); value 0 for a symbol of
    // size 0 (its code length alone); 0 when not resolved here.
    int16_t acValues[kLookupSize];
    // Longer codes: the last code of each length (-1 and below: none), and what to add
    // to a code of that length to get its index in symbols.
    int32_t lastCode[17];
    int32_t symbolOffset[17];
};

// The bit reader's state: the next bits of the entropy-coded data at the top of the
// buffer, and how many are valid. Decoding loops hold a copy in local variables, so the
// compiler keeps it in registers instead of reloading it after every store into the
// coefficients.
struct JpegBitState {
    uint64_t buffer;
    int count;
};

class CJpegDecoder {
public:
    static const int kInputBufferSize = 4096;
    static const int kInputPadding = 128;
    static const int kAllocationSlots = 100;
    static const int kMaxDimension = 8192;
    static const int kMaxBlocksPerMcuRow = 6144;
    static const int kRestartSearchBytes = 1536;
    static const int kSoiSearchBytes = 512;
    // Real encoders write about ten scans; a file made of thousands of scans over a
    // large image would keep the loader busy for minutes.
    static const int kMaxProgressiveScans = 100;

    // What the image reader reads after Open.
    int width = 0;
    int height = 0;
    int componentCount = 0;
    int bytesPerPixel = 0; // of an output line: 1 grey, 4 colour
    int errorCode = 0;

    CJpegDecoder();
    ~CJpegDecoder();
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;

    // Resets the decoder, takes the stream and reads up to and including the frame
    // header. Returns 0, or the error code (also kept in errorCode). The flag asked for
    // code paths for one processor family (MMX); this decoder has none and ignores it.
    int Open(CJpegStream* stream, int useMmx);
    // Prepares decoding; a progressive frame is decoded whole here. 0 on success or when
    // already begun, -1 when an error code is set or an error occurs.
    int Begin();
    // 0: *line points at the next line (*length bytes); 1: no lines left; -1: error code
    // set or not begun; JPEG_ERR_CORRUPT_DATA: an error occurred in this call (errorCode
    // says which). A colour line holds red, green, blue in bytes 0-2 of each 4 bytes.
    int DecodeLine(uint8_t** line, int* length);
    // Gives the stream up and frees every allocation. The decoder can be opened again.
    void Close();

    // The SSE2 inverse DCT, colour conversion and coefficient masks give the same bytes
    // as the plain C++ ones, which stay the reference. Tests and the fuzz target turn
    // them off to compare; decoders opened afterwards use the setting. On processors
    // without SSE2 only the plain code is built and this does nothing.
    static void SetSimdEnabled(bool enabled);
    static bool SimdEnabled();

private:
    struct Component {
        int id;
        int horizontalSampling;
        int verticalSampling;
        int quantTable;
        // Blocks of this component in one MCU of an interleaved scan.
        int blocksAcross;
        int blocksDown;
        // Blocks of a scan of this component alone (its own size, not padded to MCUs).
        int scanBlocksAcross;
        int scanBlocksDown;
        // Progressive frames: coefficients of the whole image, padded to whole MCUs.
        int arrayBlocksAcross;
        int arrayBlocksDown;
        int16_t* dcArray; // one DC value per block
        // 64 per block in zig-zag order (entry 0 unused): the order every scan walks
        // them in.
        int16_t* coefficientArray;
        // This component's place in the MCU-row buffers.
        int rowBlocksAcross;
        int sampleOffset;
        int sampleStride;
        int dcPredictor;
    };

    struct ScanComponent {
        int component; // index into components_
        int dcSlot;
        int acSlot;
    };

    enum ProgressiveScanKind { kDcFirst, kDcRefine, kAcFirst, kAcRefine };

    // jpegdecoder.cpp: entry points, allocation list, error unwinding.
    [[noreturn]] void Fail(int code);
    void HandleError(int code);
    void ResetState();
    void DetachStream();
    void FreeAllBlocks();
    void* AllocateBlock(size_t size);

    // jpeginput.cpp: the input buffer, bytes, markers and the bit reader.
    void FillInput();
    int ReadByte();
    int PeekByte();
    void UnreadByte(int value);
    int Read16();
    int NextMarker();
    void SkipBytes(int count);
    int NextEntropyByte();
    JpegBitState FillBits(JpegBitState bits);
    JpegBitState Refill(JpegBitState bits);
    bool TakeCleanWord(JpegBitState& bits);
    int GetBits(int count);
    int GetBit();
    int ReceiveExtend(int size);
    void PrimeBitReader();
    void DropBits();
    // True once the bits taken from the reader include the 1-bits that stand in for
    // data behind a marker. A run past the end of the block there comes from a file cut
    // off in its last code: the block ends instead of the image failing, so a truncated
    // file still yields every line. The filler sits below the real bits in the buffer.
    bool RunningOnFiller(const JpegBitState& bits) const {
        return markerPending_ && bits.count < fillerBits_;
    }

    // jpegmarkers.cpp: header segments.
    void ReadStartOfImage();
    int ReadMarkersUntilFrameOrScan();
    void ReadHuffmanTables();
    void ReadQuantTables();
    void ReadRestartInterval();
    void SkipSegment();
    void ReadApplicationSegment(int marker);
    void ReadFrameHeader(int marker);
    void ReadScanHeader();

    // jpeghuffman.cpp: decoding tables and symbol decoding.
    void BuildDecodingTables(JpegHuffmanTable* table);
    int DecodeSymbol(const JpegHuffmanTable* table);
    JpegHuffmanTable* RequireHuffmanTable(int slot);

    // jpegframe.cpp: frame and scan set-up, MCU rows, line output.
    void SetUpFrame();
    void AllocateOutputBuffers();
    void PrepareScan();
    void CheckRestart();
    void ProcessRestart();
    void ProduceMcuRow();
    void TransformBlock(int32_t* block, bool hasAc, uint8_t* out, int stride);
    void ConvertColourLine(int sampleRow, uint8_t* out);

    // jpegsequential.cpp: baseline and extended sequential entropy decoding.
    void DecodeSequentialMcuRow();
    bool DecodeSequentialBlock(const ScanComponent& scanComponent, int32_t* block);

    // jpegprogressive.cpp: progressive scans into the coefficient arrays.
    void AllocateCoefficientArrays();
    void DecodeProgressiveScans();
    void CheckProgressiveScan();
    void DecodeProgressiveScan();
    void DecodeProgressiveBlock(const ScanComponent& scanComponent, int blockX, int blockY);
    void DecodeDcFirst(const ScanComponent& scanComponent, int16_t* dc);
    void DecodeDcRefine(int16_t* dc);
    void DecodeAcFirst(const ScanComponent& scanComponent, int16_t* coefficients);
    void DecodeAcRefine(const ScanComponent& scanComponent, int16_t* coefficients);
    void LoadProgressiveMcuRow();

    // jpegcolour.cpp
    void BuildColourTables();

    // jpegcolourspace.cpp: which colour space a three-component frame holds.
    bool FrameIsRgb() const;
    void CopyRgbLine(int sampleRow, uint8_t* out);

    CJpegStream* stream_ = nullptr;

    // Input.
    uint8_t* input_ = nullptr;
    int inputPosition_ = 0;
    int inputLeft_ = 0;
    bool endOfData_ = false;
    bool pastEndToggle_ = false;
    // Bytes given back to the input, read again last-in first-out: a marker found in
    // entropy-coded data is given back whole (FF and its code).
    uint8_t pushback_[2] = {};
    int pushbackCount_ = 0;

    // Bit reader.
    JpegBitState bits_ = {};
    bool markerPending_ = false;
    int fillerBits_ = 0; // 1-bits put into the buffer since the marker was reached

    // Tables.
    JpegHuffmanTable* huffman_[8] = {};
    uint16_t quant_[4][64] = {}; // zig-zag order
    bool quantDefined_[4] = {};

    // Frame.
    bool frameRead_ = false;
    bool progressive_ = false;
    Component components_[4] = {};
    // What the application segments said about the colour space (see FrameIsRgb).
    bool sawJfifMarker_ = false;
    int adobeTransform_ = -1; // -1: no Adobe segment
    bool rgbFrame_ = false;   // three components stored as R, G, B, not Y, Cb, Cr

    // Scan.
    ScanComponent scan_[4] = {};
    int scanComponentCount_ = 0;
    int bandStart_ = 0;
    int bandEnd_ = 0;
    int approximationHigh_ = 0;
    int approximationLow_ = 0;
    int scansRead_ = 0;
    ProgressiveScanKind scanKind_ = kDcFirst;

    // Restarts.
    int restartInterval_ = 0;
    int restartsLeft_ = 0;
    int expectedRestart_ = 0;
    int endOfBandRun_ = 0;

    // Output geometry.
    int outputMode_ = 0; // 0 grey; 1, 2, 3, 4 colour with luma 1x1, 2x1, 1x2, 2x2
    int mcuWidth_ = 0;
    int mcuHeight_ = 0;
    int blocksPerMcu_ = 0;
    int mcusPerRow_ = 0;
    int mcuRows_ = 0;
    int blocksPerMcuRow_ = 0;
    int lineLength_ = 0;
    uint8_t* lineBuffers_[2] = {};
    // Each block goes through the inverse DCT as soon as its coefficients are complete,
    // into these samples of the MCU row.
    uint8_t* rowSamples_ = nullptr;
    int mcuRowsDone_ = 0;
    int linesLeft_ = 0;
    int linesLeftInRow_ = 0;
    int lineInRow_ = 0;

    // Colour tables (YCbCr to RGB).
    int32_t* crToRed_ = nullptr;
    int32_t* cbToBlue_ = nullptr;
    int32_t* crToGreen_ = nullptr;
    int32_t* cbToGreen_ = nullptr;

    // Housekeeping.
    void* blocks_[kAllocationSlots] = {};
    bool begun_ = false;
    int useMmx_ = 0;
    bool simd_ = false; // SSE2 paths, from SetSimdEnabled when opened
};
