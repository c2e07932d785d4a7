// Progressive frames: every scan is decoded into coefficient arrays that cover the
// whole image; the lines are made from them once the last scan has been read.
#include <cstring>

#include "graphics/jpegbits.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

#if JPEG_HAVE_SSE2
#include <emmintrin.h>
#endif

namespace {

// Bit k set for every non-zero coefficient k of a block (zig-zag order). The SSE2 form
// compares eight coefficients at a time; the plain one is its reference.
inline uint64_t NonZeroMaskPlain(const int16_t* coefficients) {
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k)
        mask |= static_cast<uint64_t>(coefficients[k] != 0) << k;
    return mask;
}

inline uint64_t NonZeroMask(const int16_t* coefficients, bool simd) {
#if JPEG_HAVE_SSE2
    if (simd) {
        const __m128i* source = reinterpret_cast<const __m128i*>(coefficients);
        const __m128i zero = _mm_setzero_si128();
        uint64_t zeros = 0;
        for (int i = 0; i < 4; ++i) {
            __m128i first = _mm_cmpeq_epi16(_mm_loadu_si128(source + 2 * i), zero);
            __m128i second = _mm_cmpeq_epi16(_mm_loadu_si128(source + 2 * i + 1), zero);
            uint64_t bits =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(first, second)));
            zeros |= bits << (16 * i);
        }
        return ~zeros;
    }
#else
    (void)simd;
#endif
    return NonZeroMaskPlain(coefficients);
}

// Bits first..last (0..63, first <= last + 1).
inline uint64_t BitRange(int first, int last) {
    uint64_t upTo = last >= 63 ? ~0ull : (1ull << (last + 1)) - 1;
    return first >= 64 ? 0 : upTo & ~((1ull << first) - 1);
}

} // namespace

void CJpegDecoder::AllocateCoefficientArrays() {
    for (int c = 0; c < componentCount; ++c) {
        Component& component = components_[c];
        size_t blocks =
            static_cast<size_t>(component.arrayBlocksAcross) * component.arrayBlocksDown;
        component.dcArray = static_cast<int16_t*>(AllocateBlock(blocks * sizeof(int16_t)));
        component.coefficientArray =
            static_cast<int16_t*>(AllocateBlock(blocks * 64 * sizeof(int16_t)));
    }
}

void CJpegDecoder::DecodeProgressiveScans() {
    AllocateCoefficientArrays();
    for (;;) {
        int marker = ReadMarkersUntilFrameOrScan();
        if (marker == 0xD9) {
            // A frame without a single scan holds no image.
            if (scansRead_ == 0)
                Fail(JPEG_ERR_MARKER);
            break;
        }
        if (marker != 0xDA)
            Fail(JPEG_ERR_MARKER);
        if (++scansRead_ > kMaxProgressiveScans)
            Fail(JPEG_ERR_TOO_MANY_SCANS);
        ReadScanHeader();
        CheckProgressiveScan();
        PrepareScan();
        DecodeProgressiveScan();
        DropBits();
    }
    // The lines are dequantised with every component's table, scanned or not.
    for (int c = 0; c < componentCount; ++c) {
        int table = components_[c].quantTable;
        if (table < 0 || table >= 4 || !quantDefined_[table])
            Fail(JPEG_ERR_NO_QUANT_TABLE);
    }
}

// The coefficient band and successive approximation, and which of the four kinds of
// scan this is.
void CJpegDecoder::CheckProgressiveScan() {
    if (bandStart_ > bandEnd_ || bandEnd_ > 63)
        Fail(JPEG_ERR_BAND);
    if (bandStart_ == 0 && bandEnd_ != 0)
        Fail(JPEG_ERR_BAND);
    if (bandStart_ != 0 && scanComponentCount_ != 1)
        Fail(JPEG_ERR_BAND);
    if (approximationHigh_ != 0 && approximationLow_ != approximationHigh_ - 1)
        Fail(JPEG_ERR_APPROXIMATION);
    if (bandStart_ == 0)
        scanKind_ = approximationHigh_ == 0 ? kDcFirst : kDcRefine;
    else
        scanKind_ = approximationHigh_ == 0 ? kAcFirst : kAcRefine;
}

// A scan of one component covers that component's own blocks one by one; a scan of
// several goes MCU by MCU.
void CJpegDecoder::DecodeProgressiveScan() {
    if (scanComponentCount_ == 1) {
        const Component& component = components_[scan_[0].component];
        for (int by = 0; by < component.scanBlocksDown; ++by) {
            for (int bx = 0; bx < component.scanBlocksAcross; ++bx) {
                CheckRestart();
                DecodeProgressiveBlock(scan_[0], bx, by);
            }
        }
        return;
    }
    for (int mcuY = 0; mcuY < mcuRows_; ++mcuY) {
        for (int mcuX = 0; mcuX < mcusPerRow_; ++mcuX) {
            CheckRestart();
            for (int i = 0; i < scanComponentCount_; ++i) {
                const Component& component = components_[scan_[i].component];
                for (int by = 0; by < component.blocksDown; ++by) {
                    for (int bx = 0; bx < component.blocksAcross; ++bx) {
                        DecodeProgressiveBlock(scan_[i], mcuX * component.blocksAcross + bx,
                                               mcuY * component.blocksDown + by);
                    }
                }
            }
        }
    }
}

void CJpegDecoder::DecodeProgressiveBlock(const ScanComponent& scanComponent, int blockX,
                                          int blockY) {
    const Component& component = components_[scanComponent.component];
    if (blockX < 0 || blockY < 0 || blockX >= component.arrayBlocksAcross ||
        blockY >= component.arrayBlocksDown)
        Fail(JPEG_ERR_BLOCK_RANGE);
    size_t index = static_cast<size_t>(blockY) * component.arrayBlocksAcross + blockX;
    switch (scanKind_) {
    case kDcFirst:
        DecodeDcFirst(scanComponent, component.dcArray + index);
        break;
    case kDcRefine:
        DecodeDcRefine(component.dcArray + index);
        break;
    case kAcFirst:
        DecodeAcFirst(scanComponent, component.coefficientArray + index * 64);
        break;
    case kAcRefine:
        DecodeAcRefine(scanComponent, component.coefficientArray + index * 64);
        break;
    }
}

// DC first scan: the difference as in a sequential scan, scaled by the point transform.
void CJpegDecoder::DecodeDcFirst(const ScanComponent& scanComponent, int16_t* dc) {
    Component& component = components_[scanComponent.component];
    int size = DecodeSymbol(huffman_[scanComponent.dcSlot]);
    if (size > 16)
        Fail(JPEG_ERR_CORRUPT_DATA);
    component.dcPredictor = Jpeg_ToCoefficient(component.dcPredictor + ReceiveExtend(size));
    *dc = Jpeg_ToCoefficient(component.dcPredictor * (1 << approximationLow_));
}

// DC refinement: one raw bit per block.
void CJpegDecoder::DecodeDcRefine(int16_t* dc) {
    if (GetBit())
        *dc = Jpeg_ToCoefficient(*dc | (1 << approximationLow_));
}

// AC first scan: run/size pairs within the band; an end-of-band symbol covers this
// block and a run of the blocks after it.
void CJpegDecoder::DecodeAcFirst(const ScanComponent& scanComponent, int16_t* coefficients) {
    if (endOfBandRun_ > 0) {
        --endOfBandRun_;
        return;
    }
    const JpegHuffmanTable* table = huffman_[scanComponent.acSlot];
    const int scale = 1 << approximationLow_;
    JpegBitState bits = bits_;
    for (int k = bandStart_; k <= bandEnd_; ++k) {
        if (bits.count < kJpegBitsPerSymbol)
            bits = Refill(bits);
        // Short codes with their value in one look-up; the runs of blocks go the long way.
        int resolved = table->acValues[Jpeg_PeekBits(bits, JpegHuffmanTable::kLookupBits)];
        if ((resolved >> 8) != 0) {
            Jpeg_SkipBits(bits, resolved & 0x0F);
            k += (resolved >> 4) & 0x0F;
            if (k > bandEnd_) {
                if (RunningOnFiller(bits))
                    break;
                Fail(JPEG_ERR_CORRUPT_DATA);
            }
            coefficients[k] = Jpeg_ToCoefficient((resolved >> 8) * scale);
            continue;
        }
        int symbol = Jpeg_DecodeSymbol(table, bits);
        int run = symbol >> 4;
        int size = symbol & 0x0F;
        if (size != 0) {
            k += run;
            if (k > bandEnd_) {
                if (RunningOnFiller(bits))
                    break;
                Fail(JPEG_ERR_CORRUPT_DATA);
            }
            coefficients[k] = Jpeg_ToCoefficient(Jpeg_TakeExtended(bits, size) * scale);
        } else if (run == 15) {
            if (k + 15 > bandEnd_) {
                if (RunningOnFiller(bits))
                    break;
                Fail(JPEG_ERR_CORRUPT_DATA);
            }
            k += 15;
        } else {
            endOfBandRun_ = (1 << run) + Jpeg_TakeBits(bits, run) - 1;
            break;
        }
    }
    bits_ = bits;
}

// AC refinement: a correction bit for every coefficient already non-zero, and new
// coefficients of magnitude 1 placed after the given number of zero coefficients.
//
// Which coefficients are non-zero is taken once per block as a bit mask, so finding
// where a run of zeros ends and which coefficients on the way get a correction bit is
// bit arithmetic rather than a branch per coefficient. A coefficient placed by this
// scan lies behind the position the scan has reached, so the mask needs no update.
void CJpegDecoder::DecodeAcRefine(const ScanComponent& scanComponent, int16_t* coefficients) {
    const int plusOne = 1 << approximationLow_;
    const int bandEnd = bandEnd_;
    const uint64_t nonZero = NonZeroMask(coefficients, simd_);
    int k = bandStart_;
    JpegBitState bits = bits_;

    // One correction bit for each coefficient of the mask, lowest first. A bit of 1
    // adds plusOne to the magnitude unless that bit of it is already set.
    auto refine = [&](uint64_t mask) {
        while (mask != 0) {
            int position = __builtin_ctzll(mask);
            mask &= mask - 1;
            if (bits.count < 1)
                bits = Refill(bits);
            int bit = Jpeg_TakeBits(bits, 1);
            int coefficient = coefficients[position];
            int apply = -(bit & ((coefficient & plusOne) == 0));
            int step = coefficient >= 0 ? plusOne : -plusOne;
            coefficients[position] = Jpeg_ToCoefficient(coefficient + (step & apply));
        }
    };

    if (endOfBandRun_ == 0) {
        const JpegHuffmanTable* table = huffman_[scanComponent.acSlot];
        for (; k <= bandEnd; ++k) {
            if (bits.count < kJpegBitsPerSymbol)
                bits = Refill(bits);
            int symbol = Jpeg_DecodeSymbol(table, bits);
            int zerosToSkip = symbol >> 4;
            int size = symbol & 0x0F;
            int newValue = 0;
            if (size != 0) {
                // The size of a new coefficient is always 1 here; the bit is its sign.
                newValue = Jpeg_TakeBits(bits, 1) ? plusOne : -plusOne;
            } else if (zerosToSkip != 15) {
                endOfBandRun_ = (1 << zerosToSkip) + Jpeg_TakeBits(bits, zerosToSkip);
                break;
            }
            // Stop at the zero coefficient after zerosToSkip others (zerosToSkip == 15
            // with size 0 skips sixteen zeros: the outer step passes the last), or past
            // the band; the non-zero ones on the way are refined.
            uint64_t zeros = ~nonZero & BitRange(k, bandEnd);
            for (int i = 0; i < zerosToSkip && zeros != 0; ++i)
                zeros &= zeros - 1;
            int stop = zeros != 0 ? __builtin_ctzll(zeros) : bandEnd + 1;
            refine(nonZero & BitRange(k, stop - 1));
            k = stop;
            if (newValue != 0) {
                if (k > bandEnd) {
                    if (RunningOnFiller(bits))
                        break;
                    Fail(JPEG_ERR_CORRUPT_DATA);
                }
                coefficients[k] = Jpeg_ToCoefficient(newValue);
            }
        }
    }
    if (endOfBandRun_ > 0) {
        // The rest of the band holds no new coefficients, only correction bits.
        if (k <= bandEnd)
            refine(nonZero & BitRange(k, bandEnd));
        --endOfBandRun_;
    }
    bits_ = bits;
}

// The coefficients of the next MCU row, dequantised with each component's table, each
// block through the inverse DCT as soon as it is made. The arrays are read block after
// block in memory order.
void CJpegDecoder::LoadProgressiveMcuRow() {
    alignas(16) int32_t block[64];
    std::memset(block, 0, sizeof(block));
    for (int c = 0; c < componentCount; ++c) {
        const Component& component = components_[c];
        const uint16_t* quant = quant_[component.quantTable];
        for (int by = 0; by < component.blocksDown; ++by) {
            int arrayY = mcuRowsDone_ * component.blocksDown + by;
            size_t rowStart = static_cast<size_t>(arrayY) * component.arrayBlocksAcross;
            uint8_t* out = rowSamples_ + component.sampleOffset +
                           static_cast<size_t>(by) * 8 * component.sampleStride;
            for (int bx = 0; bx < component.rowBlocksAcross; ++bx) {
                size_t source = rowStart + bx;
                const int16_t* coefficients = component.coefficientArray + source * 64;
                // Only the non-zero coefficients are written: the block is all zero
                // between blocks.
                uint64_t acPresent = NonZeroMask(coefficients, simd_) & ~1ull;
                for (uint64_t mask = acPresent; mask != 0; mask &= mask - 1) {
                    int k = __builtin_ctzll(mask);
                    block[kJpegNaturalOrder[k]] = coefficients[k] * quant[k];
                }
                block[0] = component.dcArray[source] * quant[0];
                TransformBlock(block, acPresent != 0, out + bx * 8, component.sampleStride);
            }
        }
    }
}
