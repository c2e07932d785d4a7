// Entropy decoding of baseline and extended sequential scans, one MCU row at a time.
#include <cstring>

#include "graphics/jpegbits.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

const uint8_t kJpegNaturalOrder[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// MCU by MCU, and in each MCU the scan's components in scan order, each with its
// blocks in raster order. Every block goes through the inverse DCT as soon as it is
// decoded, while its coefficients are still in the first-level cache.
void CJpegDecoder::DecodeSequentialMcuRow() {
    alignas(16) int32_t block[64];
    std::memset(block, 0, sizeof(block));
    for (int mcuX = 0; mcuX < mcusPerRow_; ++mcuX) {
        CheckRestart();
        for (int i = 0; i < scanComponentCount_; ++i) {
            const Component& component = components_[scan_[i].component];
            for (int by = 0; by < component.blocksDown; ++by) {
                uint8_t* out = rowSamples_ + component.sampleOffset +
                               static_cast<size_t>(by) * 8 * component.sampleStride +
                               static_cast<size_t>(mcuX) * component.blocksAcross * 8;
                for (int bx = 0; bx < component.blocksAcross; ++bx) {
                    bool hasAc = DecodeSequentialBlock(scan_[i], block);
                    TransformBlock(block, hasAc, out + bx * 8, component.sampleStride);
                }
            }
        }
    }
}

// One block into coefficients that are all zero on entry: the DC difference, then
// run/size pairs up to the end of block, each value dequantised and put at its natural
// position. True when an AC coefficient was written.
bool CJpegDecoder::DecodeSequentialBlock(const ScanComponent& scanComponent, int32_t* block) {
    Component& component = components_[scanComponent.component];
    const uint16_t* quant = quant_[component.quantTable];
    const JpegHuffmanTable* dcTable = huffman_[scanComponent.dcSlot];
    const JpegHuffmanTable* acTable = huffman_[scanComponent.acSlot];
    JpegBitState bits = bits_;
    bool hasAc = false;

    if (bits.count < kJpegBitsPerSymbol)
        bits = Refill(bits);
    int size = Jpeg_DecodeSymbol(dcTable, bits);
    if (size > 16)
        Fail(JPEG_ERR_CORRUPT_DATA);
    component.dcPredictor =
        Jpeg_ToCoefficient(component.dcPredictor + Jpeg_TakeExtended(bits, size));
    block[0] = component.dcPredictor * quant[0];

    for (int k = 1; k < 64; ++k) {
        if (bits.count < kJpegBitsPerSymbol)
            bits = Refill(bits);
        // Most short codes come with their value (or their end of block) in one look-up.
        int resolved = acTable->acValues[Jpeg_PeekBits(bits, JpegHuffmanTable::kLookupBits)];
        if (resolved != 0) {
            Jpeg_SkipBits(bits, resolved & 0x0F);
            int run = (resolved >> 4) & 0x0F;
            if ((resolved >> 8) == 0) {
                if (run != 15)
                    break; // end of block
                if (k + 15 > 63) {
                    if (RunningOnFiller(bits))
                        break;
                    Fail(JPEG_ERR_CORRUPT_DATA);
                }
                k += 15;
                continue;
            }
            k += run;
            if (k > 63) {
                if (RunningOnFiller(bits))
                    break;
                Fail(JPEG_ERR_CORRUPT_DATA);
            }
            block[kJpegNaturalOrder[k]] = (resolved >> 8) * quant[k];
            hasAc = true;
            continue;
        }
        int symbol = Jpeg_DecodeSymbol(acTable, bits);
        int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            if (run != 15)
                break; // end of block
            // Sixteen zeros.
            if (k + 15 > 63) {
                if (RunningOnFiller(bits))
                    break;
                Fail(JPEG_ERR_CORRUPT_DATA);
            }
            k += 15;
            continue;
        }
        k += run;
        if (k > 63) {
            if (RunningOnFiller(bits))
                break;
            Fail(JPEG_ERR_CORRUPT_DATA);
        }
        block[kJpegNaturalOrder[k]] = Jpeg_TakeExtended(bits, size) * quant[k];
        hasAc = true;
    }
    bits_ = bits;
    return hasAc;
}
