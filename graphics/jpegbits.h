// The bit reader's per-coefficient steps and Huffman symbol decoding. They run for every
// coefficient of every block, so they are inline in each source that decodes.
#pragma once

#include "graphics/jpegdecoder.h"

// count is 0..16.
inline int CJpegDecoder::GetBits(int count) {
    if (count <= 0)
        return 0;
    if (bitCount_ < count)
        FillBits();
    int value = static_cast<int>(bitBuffer_ >> (32 - count));
    bitBuffer_ <<= count;
    bitCount_ -= count;
    return value;
}

inline int CJpegDecoder::GetBit() {
    return GetBits(1);
}

// A value of size bits with the sign rule of the format (EXTEND): a leading 0 bit
// means a negative value.
inline int CJpegDecoder::ReceiveExtend(int size) {
    if (size <= 0)
        return 0;
    int value = GetBits(size);
    if (value < (1 << (size - 1)))
        value -= (1 << size) - 1;
    return value;
}

// The next symbol. A bit pattern that is no code of the table (broken data, or the
// 1-bits that stand in for data past a marker) gives symbol 0 after 16 bits: a DC
// difference of 0 or an end of block, so a cut-off file still delivers every line.
inline int CJpegDecoder::DecodeSymbol(JpegHuffmanTable* table) {
    if (bitCount_ < 16)
        FillBits();
    uint32_t next16 = bitBuffer_ >> 16;
    const JpegHuffmanTable::LookupEntry& entry = table->lookup[next16 >> 8];
    if (entry.length != 0) {
        bitBuffer_ <<= entry.length;
        bitCount_ -= entry.length;
        return entry.symbol;
    }
    uint16_t node = entry.node;
    for (int bit = 7; bit >= 0 && node != JpegHuffmanTable::kNoBranch; --bit) {
        uint16_t child = table->branches[node][(next16 >> bit) & 1];
        if (child == JpegHuffmanTable::kNoBranch)
            break;
        if (child & JpegHuffmanTable::kLeaf) {
            GetBits(16 - bit);
            return child & 0xFF;
        }
        node = child;
    }
    GetBits(16);
    return 0;
}
