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
// blocks in raster order.
void CJpegDecoder::DecodeSequentialMcuRow() {
    for (int mcuX = 0; mcuX < mcusPerRow_; ++mcuX) {
        CheckRestart();
        for (int i = 0; i < scanComponentCount_; ++i) {
            const Component& component = components_[scan_[i].component];
            for (int by = 0; by < component.blocksDown; ++by) {
                for (int bx = 0; bx < component.blocksAcross; ++bx) {
                    size_t index = static_cast<size_t>(component.rowBlockBase +
                                                       by * component.rowBlocksAcross +
                                                       mcuX * component.blocksAcross + bx);
                    DecodeSequentialBlock(scan_[i], rowCoefficients_ + index * 64);
                }
            }
        }
    }
}

// One block: the DC difference, then run/size pairs up to the end of block, each value
// dequantised and put at its natural position.
void CJpegDecoder::DecodeSequentialBlock(const ScanComponent& scanComponent, int32_t* block) {
    std::memset(block, 0, 64 * sizeof(int32_t));
    Component& component = components_[scanComponent.component];
    const uint16_t* quant = quant_[component.quantTable];
    JpegHuffmanTable* dcTable = huffman_[scanComponent.dcSlot];
    JpegHuffmanTable* acTable = huffman_[scanComponent.acSlot];

    int size = DecodeSymbol(dcTable);
    if (size > 16)
        Fail(JPEG_ERR_CORRUPT_DATA);
    component.dcPredictor = Jpeg_ToCoefficient(component.dcPredictor + ReceiveExtend(size));
    block[0] = component.dcPredictor * quant[0];

    for (int k = 1; k < 64; ++k) {
        int symbol = DecodeSymbol(acTable);
        int run = symbol >> 4;
        size = symbol & 0x0F;
        if (size == 0) {
            if (run != 15)
                break; // end of block
            // Sixteen zeros.
            if (k + 15 > 63) {
                if (RunningOnFiller())
                    break;
                Fail(JPEG_ERR_CORRUPT_DATA);
            }
            k += 15;
            continue;
        }
        k += run;
        if (k > 63) {
            if (RunningOnFiller())
                break;
            Fail(JPEG_ERR_CORRUPT_DATA);
        }
        block[kJpegNaturalOrder[k]] = ReceiveExtend(size) * quant[k];
    }
}
