// Entry points, the allocation list and error unwinding of the JPEG decoder.
#include "graphics/jpegdecoder.h"

#include <cstdlib>
#include <cstring>

#include "graphics/jpeginternal.h"

namespace {

// One switch for all decoders. Each Open copies it into simd_, so a change does not alter a
// decoder that is already open.
bool gJpegSimdEnabled = JPEG_HAVE_SSE2 != 0;

} // namespace

void CJpegDecoder::SetSimdEnabled(bool enabled) {
    gJpegSimdEnabled = enabled && JPEG_HAVE_SSE2 != 0;
}

bool CJpegDecoder::SimdEnabled() {
    return gJpegSimdEnabled;
}

CJpegDecoder::CJpegDecoder() = default;

CJpegDecoder::~CJpegDecoder() {
    Close();
}

// Does not return. The exception is caught in Open, Begin and DecodeLine, so code that can fail
// must run inside one of their try blocks.
void CJpegDecoder::Fail(int code) {
    throw JpegAbort{code};
}

// Every error: the code is kept, the stream given up and every allocation freed. After
// this only Close does anything useful.
void CJpegDecoder::HandleError(int code) {
    errorCode = code;
    DetachStream();
    FreeAllBlocks();
}

// Clearing the pointer makes a second call harmless, so each Attach in Open is matched by one
// Detach even when an error is followed by Close and the destructor.
void CJpegDecoder::DetachStream() {
    if (stream_) {
        stream_->Detach();
        stream_ = nullptr;
    }
}

// The allocation list owns every table and buffer; the pointers into those blocks are
// cleared with them so that nothing can reach freed memory afterwards.
void CJpegDecoder::FreeAllBlocks() {
    // Free slots are null, which std::free accepts, so the list may be partly filled or already
    // empty.
    for (void*& block : blocks_) {
        std::free(block);
        block = nullptr;
    }
    input_ = nullptr;
    for (JpegHuffmanTable*& table : huffman_)
        table = nullptr;
    for (Component& component : components_) {
        component.dcArray = nullptr;
        component.coefficientArray = nullptr;
    }
    lineBuffers_[0] = lineBuffers_[1] = nullptr;
    rowSamples_ = nullptr;
    crToRed_ = cbToBlue_ = crToGreen_ = cbToGreen_ = nullptr;
    // With no input left and both flags down, Begin and DecodeLine refuse to run until another
    // Open succeeds.
    inputLeft_ = 0;
    begun_ = false;
    frameRead_ = false;
}

// A zero-filled block from the first free slot, its address raised to a multiple of 8.
void* CJpegDecoder::AllocateBlock(size_t size) {
    for (void*& slot : blocks_) {
        if (slot)
            continue;
        // The 8 extra bytes leave room for raising the address, which moves it by at most 7.
        void* raw = std::calloc(1, size + 8);
        if (!raw)
            Fail(JPEG_ERR_OUT_OF_MEMORY);
        // The slot keeps the address calloc returned, not the aligned one, because that is what
        // std::free needs. An address ending in 4 is returned to the caller as one ending in 8.
        slot = raw;
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 7) & ~static_cast<uintptr_t>(7);
        return reinterpret_cast<void*>(aligned);
    }
    Fail(JPEG_ERR_ALLOCATION_SLOTS);
}

// Makes the object reusable: whatever an earlier file left behind, including its error code and
// tables, is gone before the next one is read.
void CJpegDecoder::ResetState() {
    DetachStream();
    FreeAllBlocks();
    width = height = componentCount = bytesPerPixel = 0;
    errorCode = 0;
    inputPosition_ = inputLeft_ = 0;
    endOfData_ = pastEndToggle_ = false;
    pushbackCount_ = 0;
    bits_ = {};
    markerPending_ = false;
    fillerBits_ = 0;
    std::memset(quant_, 0, sizeof(quant_));
    std::memset(quantDefined_, 0, sizeof(quantDefined_));
    progressive_ = false;
    std::memset(components_, 0, sizeof(components_));
    sawJfifMarker_ = false;
    // Negative means no Adobe segment was seen; 0 cannot be the default, since FrameIsRgb takes it
    // as RGB.
    adobeTransform_ = -1;
    rgbFrame_ = false;
    std::memset(scan_, 0, sizeof(scan_));
    scanComponentCount_ = bandStart_ = bandEnd_ = 0;
    approximationHigh_ = approximationLow_ = 0;
    scansRead_ = 0;
    restartInterval_ = restartsLeft_ = expectedRestart_ = endOfBandRun_ = 0;
    outputMode_ = mcuWidth_ = mcuHeight_ = blocksPerMcu_ = 0;
    mcusPerRow_ = mcuRows_ = blocksPerMcuRow_ = lineLength_ = 0;
    mcuRowsDone_ = linesLeft_ = linesLeftInRow_ = lineInRow_ = 0;
    useMmx_ = 0;
}

// Reads up to and including the frame header, so the caller can look at the image's properties
// before Begin sets up the decoding. Returns 0 or the error code, which also stays in errorCode.
int CJpegDecoder::Open(CJpegStream* stream, int useMmx) {
    ResetState();
    if (!stream) {
        errorCode = JPEG_ERR_READ;
        return errorCode;
    }
    useMmx_ = useMmx;
    simd_ = SimdEnabled();
    stream_ = stream;
    stream_->Attach();
    try {
        // The input buffer comes first because FillInput and all marker reading depend on it.
        // Being on the allocation list, it is freed by HandleError if a later step throws.
        input_ = static_cast<uint8_t*>(AllocateBlock(kInputBufferSize + kInputPadding));
        FillInput();
        ReadStartOfImage();
        int marker = ReadMarkersUntilFrameOrScan();
        ReadFrameHeader(marker);
        frameRead_ = true;
    } catch (const JpegAbort& abort) {
        HandleError(abort.code);
    }
    return errorCode;
}

// Needs a successful Open; returns 0 when lines can be fetched and -1 otherwise. A repeated call
// changes nothing and returns 0.
int CJpegDecoder::Begin() {
    if (errorCode != 0)
        return -1;
    if (begun_)
        return 0;
    if (!frameRead_)
        return -1;
    try {
        SetUpFrame();
        // A progressive file spreads its coefficients over several scans, so they are all decoded
        // here before the first line. Otherwise only the scan header is read, and DecodeLine
        // decodes as it goes.
        if (progressive_) {
            DecodeProgressiveScans();
        } else {
            // The frame header is already behind, so the next stop must be the start of a scan
            // (0xDA); a second frame header is an error.
            int marker = ReadMarkersUntilFrameOrScan();
            if (marker != 0xDA)
                Fail(JPEG_ERR_MARKER);
            ReadScanHeader();
            PrepareScan();
        }
        begun_ = true;
    } catch (const JpegAbort& abort) {
        HandleError(abort.code);
        return -1;
    }
    return 0;
}

// Returns 0 with a line, 1 once all lines are delivered, -1 when decoding has not begun or failed
// earlier, and JPEG_ERR_CORRUPT_DATA when this call fails, with the precise cause in errorCode.
// The line points into the decoder's own buffers, so it must be used or copied before the next
// call.
int CJpegDecoder::DecodeLine(uint8_t** line, int* length) {
    if (errorCode != 0 || !begun_)
        return -1;
    if (linesLeft_ <= 0)
        return 1;
    try {
        if (linesLeftInRow_ == 0)
            ProduceMcuRow();
        uint8_t* out = lineBuffers_[0];
        if (outputMode_ == 0) {
            const Component& grey = components_[0];
            std::memcpy(out, rowSamples_ + grey.sampleOffset + lineInRow_ * grey.sampleStride,
                        static_cast<size_t>(width));
        } else if (outputMode_ >= 3) {
            // Two luma rows share one chroma row: both lines are made in one pass and
            // the second waits in the other line buffer for the next call.
            if ((lineInRow_ & 1) == 0) {
                // Row 0 fills both buffers and returns the first; the call for row 1 converts
                // nothing and returns the second.
                ConvertColourLine(lineInRow_, lineBuffers_[0]);
                ConvertColourLine(lineInRow_ + 1, lineBuffers_[1]);
            } else {
                out = lineBuffers_[1];
            }
        } else {
            ConvertColourLine(lineInRow_, out);
        }
        *line = out;
        *length = lineLength_;
        // The row counter picks the sample row, while the two countdowns decide when a new MCU row
        // is needed and when the image ends.
        ++lineInRow_;
        --linesLeftInRow_;
        --linesLeft_;
    } catch (const JpegAbort& abort) {
        HandleError(abort.code);
        return JPEG_ERR_CORRUPT_DATA;
    }
    return 0;
}

// Leaves errorCode and the image size as they are, so both can still be read afterwards.
void CJpegDecoder::Close() {
    DetachStream();
    FreeAllBlocks();
}
