// Frame and scan set-up of the JPEG decoder, restarts, and the making of MCU rows and
// output lines.
#include <cstring>

#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

namespace {

int CeilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

} // namespace

// Output mode and MCU geometry from the component count and sampling factors.
void CJpegDecoder::SetUpFrame() {
    if (componentCount == 1) {
        // A single component is never interleaved: its sampling factors do not matter.
        outputMode_ = 0;
        mcuWidth_ = mcuHeight_ = 8;
        blocksPerMcu_ = 1;
        components_[0].blocksAcross = components_[0].blocksDown = 1;
    } else if (componentCount == 3) {
        for (int c = 1; c < 3; ++c) {
            if (components_[c].horizontalSampling != 1 || components_[c].verticalSampling != 1)
                Fail(JPEG_ERR_SAMPLING);
        }
        int h = components_[0].horizontalSampling;
        int v = components_[0].verticalSampling;
        if (h == 1 && v == 1)
            outputMode_ = 1;
        else if (h == 2 && v == 1)
            outputMode_ = 2;
        else if (h == 1 && v == 2)
            outputMode_ = 3;
        else if (h == 2 && v == 2)
            outputMode_ = 4;
        else
            Fail(JPEG_ERR_SAMPLING);
        mcuWidth_ = 8 * h;
        mcuHeight_ = 8 * v;
        blocksPerMcu_ = h * v + 2;
        components_[0].blocksAcross = h;
        components_[0].blocksDown = v;
        rgbFrame_ = FrameIsRgb();
        for (int c = 1; c < 3; ++c)
            components_[c].blocksAcross = components_[c].blocksDown = 1;
    } else {
        Fail(JPEG_ERR_COMPONENT_COUNT);
    }

    mcusPerRow_ = CeilDiv(width, mcuWidth_);
    mcuRows_ = CeilDiv(height, mcuHeight_);
    blocksPerMcuRow_ = mcusPerRow_ * blocksPerMcu_;
    if (blocksPerMcuRow_ > kMaxBlocksPerMcuRow)
        Fail(JPEG_ERR_BLOCK_RANGE);

    int maxAcross = components_[0].blocksAcross;
    int maxDown = components_[0].blocksDown;
    int sampleOffset = 0;
    for (int c = 0; c < componentCount; ++c) {
        Component& component = components_[c];
        component.scanBlocksAcross = CeilDiv(CeilDiv(width * component.blocksAcross, maxAcross), 8);
        component.scanBlocksDown = CeilDiv(CeilDiv(height * component.blocksDown, maxDown), 8);
        component.rowBlocksAcross = mcusPerRow_ * component.blocksAcross;
        component.sampleStride = component.rowBlocksAcross * 8;
        component.sampleOffset = sampleOffset;
        sampleOffset += component.sampleStride * component.blocksDown * 8;
        component.arrayBlocksAcross = component.rowBlocksAcross;
        component.arrayBlocksDown = mcuRows_ * component.blocksDown;
    }

    bytesPerPixel = outputMode_ == 0 ? 1 : 4;
    lineLength_ = width * bytesPerPixel;
    AllocateOutputBuffers();
    if (outputMode_ != 0)
        BuildColourTables();
    linesLeft_ = height;
    linesLeftInRow_ = 0;
    lineInRow_ = 0;
    mcuRowsDone_ = 0;
}

void CJpegDecoder::AllocateOutputBuffers() {
    size_t lineBytes = static_cast<size_t>(CeilDiv(width, 16) * 16) * bytesPerPixel;
    lineBuffers_[0] = static_cast<uint8_t*>(AllocateBlock(lineBytes));
    lineBuffers_[1] = static_cast<uint8_t*>(AllocateBlock(lineBytes));
    size_t blocks = static_cast<size_t>(blocksPerMcuRow_);
    rowSamples_ = static_cast<uint8_t*>(AllocateBlock(blocks * 64));
}

// Checks what the scan needs and resets the per-scan state.
void CJpegDecoder::PrepareScan() {
    if (!progressive_ && scanComponentCount_ != componentCount) {
        // One sequential scan makes the whole image here, so it must hold every
        // component; a frame split into several sequential scans is not decoded.
        Fail(JPEG_ERR_SCAN_HEADER);
    }
    for (int i = 0; i < scanComponentCount_; ++i) {
        const Component& component = components_[scan_[i].component];
        if (component.quantTable < 0 || component.quantTable >= 4 ||
            !quantDefined_[component.quantTable])
            Fail(JPEG_ERR_NO_QUANT_TABLE);
        if (!progressive_) {
            // A sequential scan always decodes the DC and the AC codes.
            RequireHuffmanTable(scan_[i].dcSlot);
            RequireHuffmanTable(scan_[i].acSlot);
        } else if (scanKind_ == kDcFirst) {
            RequireHuffmanTable(scan_[i].dcSlot);
        } else if (scanKind_ == kAcFirst || scanKind_ == kAcRefine) {
            RequireHuffmanTable(scan_[i].acSlot);
        }
    }
    for (Component& component : components_)
        component.dcPredictor = 0;
    endOfBandRun_ = 0;
    restartsLeft_ = restartInterval_;
    expectedRestart_ = 0;
    PrimeBitReader();
}

// Called before every MCU of a scan.
void CJpegDecoder::CheckRestart() {
    if (restartInterval_ == 0)
        return;
    if (restartsLeft_ == 0)
        ProcessRestart();
    --restartsLeft_;
}

void CJpegDecoder::ProcessRestart() {
    DropBits();
    int searched = 0;
    while (ReadByte() != 0xFF) {
        if (++searched >= kRestartSearchBytes)
            Fail(JPEG_ERR_RESTART);
    }
    int marker;
    do {
        marker = ReadByte();
    } while (marker == 0xFF);
    if (marker != 0xD0 + expectedRestart_)
        Fail(JPEG_ERR_RESTART);
    for (Component& component : components_)
        component.dcPredictor = 0;
    endOfBandRun_ = 0;
    restartsLeft_ = restartInterval_;
    expectedRestart_ = (expectedRestart_ + 1) & 7;
    PrimeBitReader();
}

void CJpegDecoder::ProduceMcuRow() {
    if (progressive_) {
        LoadProgressiveMcuRow();
    } else {
        DecodeSequentialMcuRow();
    }
    ++mcuRowsDone_;
    if (!progressive_ && mcuRowsDone_ == mcuRows_) {
        DropBits();
        NextMarker(); // normally EOI; nothing after the frame is needed
    }
    linesLeftInRow_ = linesLeft_ < mcuHeight_ ? linesLeft_ : mcuHeight_;
    lineInRow_ = 0;
}

// The inverse DCT of one block into the MCU row's samples; the coefficients are left
// all zero for the next block. A block with only its DC value (most blocks of smooth
// areas) is flat.
void CJpegDecoder::TransformBlock(int32_t* block, bool hasAc, uint8_t* out, int stride) {
    if (!hasAc) {
        Jpeg_InverseDctFlat(block[0], out, stride);
        block[0] = 0;
        return;
    }
#if JPEG_HAVE_SSE2
    if (!simd_ || !Jpeg_InverseDctSse2(block, out, stride))
        Jpeg_InverseDct(block, out, stride);
#else
    Jpeg_InverseDct(block, out, stride);
#endif
    Jpeg_ClearBlock(block);
}

// One colour line from sample row sampleRow of the MCU row: the three component rows
// the line is made of (chroma samples repeated over the luma samples they cover), then
// their conversion into R, G, B.
void CJpegDecoder::ConvertColourLine(int sampleRow, uint8_t* out) {
    if (rgbFrame_) {
        CopyRgbLine(sampleRow, out);
        return;
    }
    const Component& luma = components_[0];
    const Component& blue = components_[1];
    const Component& red = components_[2];
    int chromaRow = outputMode_ >= 3 ? sampleRow >> 1 : sampleRow;
    int chromaShift = (outputMode_ == 2 || outputMode_ == 4) ? 1 : 0;
    const uint8_t* y = rowSamples_ + luma.sampleOffset + sampleRow * luma.sampleStride;
    const uint8_t* cb = rowSamples_ + blue.sampleOffset + chromaRow * blue.sampleStride;
    const uint8_t* cr = rowSamples_ + red.sampleOffset + chromaRow * red.sampleStride;
#if JPEG_HAVE_SSE2
    if (simd_) {
        Jpeg_ConvertYCbCrLineSse2(y, cb, cr, chromaShift, width, out);
        return;
    }
#endif
    JpegColourTables tables = {crToRed_, cbToBlue_, crToGreen_, cbToGreen_};
    Jpeg_ConvertYCbCrLine(tables, y, cb, cr, chromaShift, width, out);
}
