// The bit reader's per-coefficient steps and Huffman symbol decoding. They run for every
// coefficient of every block, so they are inline in each source that decodes.
//
// The free functions work on a JpegBitState held in local variables by a decoding loop;
// the members of the same names work on the decoder's own state. A refill leaves more
// than 56 valid bits, so one refill before a symbol covers the longest code (16 bits)
// and its extra bits (at most 16).
#pragma once

#include <cstring>

#include "graphics/jpegdecoder.h"

// Bits wanted before a symbol and its extra bits are read without another check.
const int kJpegBitsPerSymbol = 32;

// count is 1..16.
inline int Jpeg_PeekBits(const JpegBitState& bits, int count) {
    return static_cast<int>(bits.buffer >> (64 - count));
}

inline void Jpeg_SkipBits(JpegBitState& bits, int count) {
    bits.buffer <<= count;
    bits.count -= count;
}

// count is 0..16, with that many bits in the buffer.
inline int Jpeg_TakeBits(JpegBitState& bits, int count) {
    if (count <= 0)
        return 0;
    int value = Jpeg_PeekBits(bits, count);
    Jpeg_SkipBits(bits, count);
    return value;
}

// A value of size bits with the sign rule of the format (EXTEND): a leading 0 bit
// means a negative value.
inline int Jpeg_Extend(int value, int size) {
    return value < (1 << (size - 1)) ? value - ((1 << size) - 1) : value;
}

inline int Jpeg_TakeExtended(JpegBitState& bits, int size) {
    if (size <= 0)
        return 0;
    return Jpeg_Extend(Jpeg_TakeBits(bits, size), size);
}

// The next symbol, with at least 16 bits in the buffer. A bit pattern that is no code of
// the table (broken data, or the 1-bits that stand in for data past a marker) gives
// symbol 0 after 16 bits: a DC difference of 0 or an end of block, so a cut-off file
// still delivers every line.
inline int Jpeg_DecodeSymbol(const JpegHuffmanTable* table, JpegBitState& bits) {
    unsigned entry = table->lookup[Jpeg_PeekBits(bits, JpegHuffmanTable::kLookupBits)];
    if (entry != 0) {
        Jpeg_SkipBits(bits, static_cast<int>(entry >> 8));
        return static_cast<int>(entry & 0xFF);
    }
    // Not matched by a shorter code, the next bits are at least the first code of each
    // length; the first length whose last code they do not exceed is the code's.
    int next16 = Jpeg_PeekBits(bits, 16);
    for (int length = JpegHuffmanTable::kLookupBits + 1; length <= 16; ++length) {
        int code = next16 >> (16 - length);
        if (code <= table->lastCode[length]) {
            Jpeg_SkipBits(bits, length);
            return table->symbols[(table->symbolOffset[length] + code) & 0xFF];
        }
    }
    Jpeg_SkipBits(bits, 16);
    return 0;
}

// True when one of the eight bytes is FF: the bytes that need the careful path.
inline bool Jpeg_HasFFByte(uint64_t word) {
    uint64_t inverted = ~word;
    return ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0;
}

// Away from markers and the end of the buffer, eight bytes are loaded at once and as
// many whole bytes as fit are taken. The bits of the next byte that come along below
// them are that byte's own bits, so when it is taken later, OR-ing it in changes
// nothing. False, with nothing taken, for a word with an FF in it.
inline bool CJpegDecoder::TakeCleanWord(JpegBitState& bits) {
    if (inputLeft_ < 8 || pushbackCount_ != 0 || markerPending_)
        return false;
    uint64_t word;
    std::memcpy(&word, input_ + inputPosition_, sizeof(word));
    if (Jpeg_HasFFByte(word))
        return false;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    int bytes = (64 - bits.count) >> 3;
    bits.buffer |= word >> bits.count;
    bits.count += bytes * 8;
    inputPosition_ += bytes;
    inputLeft_ -= bytes;
    return true;
}

// More than 56 valid bits, with the common case inline in the decoding loops.
inline JpegBitState CJpegDecoder::Refill(JpegBitState bits) {
    if (TakeCleanWord(bits))
        return bits;
    return FillBits(bits);
}

inline int CJpegDecoder::GetBits(int count) {
    if (bits_.count < count)
        bits_ = Refill(bits_);
    return Jpeg_TakeBits(bits_, count);
}

inline int CJpegDecoder::GetBit() {
    return GetBits(1);
}

inline int CJpegDecoder::ReceiveExtend(int size) {
    if (size <= 0)
        return 0;
    return Jpeg_Extend(GetBits(size), size);
}

inline int CJpegDecoder::DecodeSymbol(const JpegHuffmanTable* table) {
    if (bits_.count < 16)
        bits_ = Refill(bits_);
    return Jpeg_DecodeSymbol(table, bits_);
}
