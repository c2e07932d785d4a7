// Huffman decoding: the 8-bit look-up table with branch trees for longer codes.
#include "graphics/jpegbits.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

// Codes are assigned as the format does: shortest first, each length continuing from
// the last code of the previous length shifted left. The counts were checked when the
// table was read, so every code fits its length and no code is a prefix of another.
void CJpegDecoder::BuildDecodingTables(JpegHuffmanTable* table) {
    for (JpegHuffmanTable::LookupEntry& entry : table->lookup) {
        entry.length = 0;
        entry.symbol = 0;
        entry.node = JpegHuffmanTable::kNoBranch;
    }
    table->nodeCount = 0;

    int symbolIndex = 0;
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table->counts[length]; ++i, ++code) {
            if (symbolIndex >= table->symbolCount)
                break;
            uint8_t symbol = table->symbols[symbolIndex++];
            if (length <= 8) {
                uint32_t first = code << (8 - length);
                uint32_t span = 1u << (8 - length);
                for (uint32_t k = 0; k < span && first + k < 256; ++k) {
                    table->lookup[first + k].length = static_cast<uint8_t>(length);
                    table->lookup[first + k].symbol = symbol;
                }
                continue;
            }
            // A long code: its first 8 bits pick the tree, the rest are branches.
            uint32_t prefix = code >> (length - 8);
            if (prefix >= 256 || table->lookup[prefix].length != 0)
                continue;
            uint16_t* link = &table->lookup[prefix].node;
            for (int bit = length - 9; bit >= 0; --bit) {
                if (*link == JpegHuffmanTable::kNoBranch) {
                    if (table->nodeCount >= JpegHuffmanTable::kMaxBranchNodes)
                        break;
                    int node = table->nodeCount++;
                    table->branches[node][0] = JpegHuffmanTable::kNoBranch;
                    table->branches[node][1] = JpegHuffmanTable::kNoBranch;
                    *link = static_cast<uint16_t>(node);
                } else if (*link & JpegHuffmanTable::kLeaf) {
                    break; // cannot happen with prefix-free codes
                }
                uint16_t* child = &table->branches[*link][(code >> bit) & 1];
                if (bit == 0) {
                    if (*child == JpegHuffmanTable::kNoBranch)
                        *child = static_cast<uint16_t>(JpegHuffmanTable::kLeaf | symbol);
                    break;
                }
                link = child;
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
