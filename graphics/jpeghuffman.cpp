// Huffman decoding tables: the look-up on the next bits for short codes, the last code
// of each length for the longer ones, and the run and value look-up of AC tables.
#include "graphics/jpegbits.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

// Codes are assigned as the format does: shortest first, each length continuing from
// the last code of the previous length shifted left. The counts were checked when the
// table was read, so every code fits its length and no code is a prefix of another.
void CJpegDecoder::BuildDecodingTables(JpegHuffmanTable* table) {
    const int lookupBits = JpegHuffmanTable::kLookupBits;
    for (int i = 0; i < JpegHuffmanTable::kLookupSize; ++i) {
        table->lookup[i] = 0;
        table->acValues[i] = 0;
    }

    int symbolIndex = 0;
    int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        int count = table->counts[length];
        if (symbolIndex + count > table->symbolCount)
            count = table->symbolCount - symbolIndex;
        // A length without codes gets a last code below its first, which no bits match.
        table->symbolOffset[length] = symbolIndex - code;
        table->lastCode[length] = code + count - 1;
        for (int i = 0; i < count; ++i, ++code) {
            uint8_t symbol = table->symbols[symbolIndex++];
            if (length > lookupBits)
                continue;
            int first = code << (lookupBits - length);
            int span = 1 << (lookupBits - length);
            for (int k = 0; k < span; ++k)
                table->lookup[first + k] = static_cast<uint16_t>(length << 8 | symbol);

            // A short code whose extra bits follow within the look-up bits decodes to its
            // value in the same step. The value must fit the entry's top byte. A symbol
            // without extra bits (end of block, sixteen zeros, the runs of a progressive
            // scan) is kept with value 0.
            int run = symbol >> 4;
            int size = symbol & 0x0F;
            if (size == 0) {
                for (int k = 0; k < span; ++k)
                    table->acValues[first + k] = static_cast<int16_t>((run << 4) + length);
                continue;
            }
            if (size > 7 || length + size > lookupBits)
                continue;
            for (int k = 0; k < span; ++k) {
                int extra = (k >> (lookupBits - length - size)) & ((1 << size) - 1);
                int value = Jpeg_Extend(extra, size);
                table->acValues[first + k] =
                    static_cast<int16_t>(value * 256 + (run << 4) + length + size);
            }
        }
        code <<= 1;
    }
    table->decodingTablesBuilt = true;
}

JpegHuffmanTable* CJpegDecoder::RequireHuffmanTable(int slot) {
    if (slot < 0 || slot >= 8 || !huffman_[slot])
        Fail(JPEG_ERR_NO_HUFFMAN_TABLE);
    JpegHuffmanTable* table = huffman_[slot];
    if (!table->decodingTablesBuilt)
        BuildDecodingTables(table);
    return table;
}
