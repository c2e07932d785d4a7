// LZHUF: LZSS over a 4096-byte ring with a 60-byte lookahead, the literals and match
// lengths coded with an adaptive Huffman tree and the match positions with a fixed prefix
// code for their upper 6 bits. The stream must stay bit-exact with the classic coder so
// that settings files and replays written by earlier builds still unpack.
#include "core/lzhuf.h"

#include <cstring>
#include <mutex>

namespace {

constexpr int kWindowSize = 4096; // ring buffer of the dictionary
constexpr int kWindowMask = kWindowSize - 1;
constexpr int kLookahead = 60; // longest match
constexpr int kThreshold = 2;  // matches this short or shorter are sent as literals
constexpr int kRingStart = kWindowSize - kLookahead; // where the first byte coded goes
constexpr int kNoNode = kWindowSize;                 // "none" in the search trees

constexpr int kSymbolCount = 256 - kThreshold + kLookahead; // 256 literals + 58 lengths
constexpr int kTreeSize = kSymbolCount * 2 - 1;             // leaves and internal nodes
constexpr int kRoot = kTreeSize - 1;
constexpr uint32_t kMaxFrequency = 0x8000; // the root reaching it halves every count
constexpr uint32_t kGuardFrequency = 0xFFFF;
constexpr int kFirstLengthSymbol = 256 - kThreshold - 1; // symbol = match length + 253

constexpr int kPositionLowBits = 6;
constexpr uint32_t kPositionLowMask = (1u << kPositionLowBits) - 1;

static_assert(kSymbolCount == 314 && kTreeSize == 627 && kRoot == 626, "coder parameters");
static_assert(kFirstLengthSymbol + kThreshold + 1 == 256, "length 3 is the first length symbol");

// The upper 6 bits of a match position are sent with a prefix code, short for the near
// positions that matches mostly have. The decoder reads 8 bits and looks the prefix up.
struct PositionCode {
    uint8_t prefixLength[64];    // bits of the prefix of each upper value
    uint8_t prefixCode[64];      // the prefix, left-aligned in 8 bits
    uint8_t upperFromByte[256];  // inverse: the upper value whose prefix starts the byte
    uint8_t lengthFromByte[256]; // inverse: that prefix's length
};

constexpr PositionCode BuildPositionCode() {
    // Upper values 0, 1-3, 4-11, 12-23, 24-47 and 48-63 take 3 to 8 prefix bits; the
    // prefixes are assigned in order, each band taking the codes right after the last.
    constexpr int bandCounts[6] = {1, 3, 8, 12, 24, 16};
    PositionCode table{};
    int upper = 0;
    int code = 0;
    for (int band = 0; band < 6; ++band) {
        const int length = 3 + band;
        for (int i = 0; i < bandCounts[band]; ++i, ++upper) {
            table.prefixLength[upper] = static_cast<uint8_t>(length);
            table.prefixCode[upper] = static_cast<uint8_t>(code);
            const int span = 1 << (8 - length);
            for (int byte = code; byte < code + span; ++byte) {
                table.upperFromByte[byte] = static_cast<uint8_t>(upper);
                table.lengthFromByte[byte] = static_cast<uint8_t>(length);
            }
            code += span;
        }
    }
    return table;
}

constexpr PositionCode kPositionCode = BuildPositionCode();
static_assert(kPositionCode.prefixCode[1] == 0x20 && kPositionCode.prefixCode[3] == 0x40,
              "4-bit prefixes");
static_assert(kPositionCode.prefixCode[4] == 0x50 && kPositionCode.prefixCode[11] == 0x88,
              "5-bit prefixes");
static_assert(kPositionCode.prefixCode[12] == 0x90 && kPositionCode.prefixCode[23] == 0xBC,
              "6-bit prefixes");
static_assert(kPositionCode.prefixCode[24] == 0xC0 && kPositionCode.prefixCode[47] == 0xEE,
              "7-bit prefixes");
static_assert(kPositionCode.prefixCode[48] == 0xF0 && kPositionCode.prefixCode[63] == 0xFF,
              "8-bit prefixes");
static_assert(kPositionCode.upperFromByte[0xFF] == 63 && kPositionCode.lengthFromByte[0x1F] == 3,
              "inverse tables");

// Writes bits most significant first into a bounded buffer. A byte that does not fit is
// dropped and remembered, so the encoder can report that the packed data did not fit.
struct BitWriter {
    uint8_t* output;
    uint32_t capacity;
    uint32_t size;
    uint32_t pending; // the last pendingCount bits not yet written, right-aligned
    int pendingCount;
    bool overflow;

    void PutByte(uint32_t byte) {
        if (size < capacity)
            output[size++] = static_cast<uint8_t>(byte);
        else
            overflow = true;
    }

    // Appends the low bitCount bits of bits (bitCount at most 24).
    void Put(int bitCount, uint32_t bits) {
        pending = (pending << bitCount) | (bits & ((1u << bitCount) - 1));
        pendingCount += bitCount;
        while (pendingCount >= 8) {
            pendingCount -= 8;
            PutByte(pending >> pendingCount);
        }
        pending &= (1u << pendingCount) - 1;
    }

    // The last partial byte is padded with 0 bits.
    void Flush() {
        if (pendingCount > 0)
            PutByte(pending << (8 - pendingCount));
        pendingCount = 0;
        pending = 0;
    }
};

// Reads bits most significant first; bytes beyond the packed data read as 0, so a short
// stream decodes to something without ever reading past its end.
struct BitReader {
    const uint8_t* input;
    uint32_t size;
    uint32_t position;
    uint32_t current;
    int bitsLeft;

    uint32_t GetBit() {
        if (bitsLeft == 0) {
            current = position < size ? input[position++] : 0;
            bitsLeft = 8;
        }
        --bitsLeft;
        return (current >> bitsLeft) & 1;
    }

    uint32_t GetBits(int bitCount) {
        uint32_t bits = 0;
        for (int i = 0; i < bitCount; ++i)
            bits = (bits << 1) | GetBit();
        return bits;
    }
};

// All coder state. Each call starts it afresh, so a run never depends on an earlier one.
struct CoderState {
    // Ring buffer, plus a copy of its first kLookahead - 1 bytes behind the end so that a
    // string starting near the end can be compared without wrapping.
    uint8_t ring[kWindowSize + kLookahead - 1];
    // Ordered search trees of the strings in the ring: one tree per first byte, whose
    // roots are kWindowSize + 1 + byte in `right`. Slot kNoNode absorbs writes to "none".
    int16_t left[kWindowSize + 1];
    int16_t right[kWindowSize + 257];
    int16_t treeParent[kWindowSize + 1];
    int matchLength;
    int matchPosition;

    // Adaptive Huffman tree, nodes kept in order of frequency. child[node] is the even one
    // of the node's two children (the odd one follows it), or kTreeSize + symbol for a
    // leaf; parent[] holds each node's parent and, at kTreeSize + symbol, the symbol's leaf.
    uint32_t frequency[kTreeSize + 1];
    int16_t parent[kTreeSize + kSymbolCount];
    int16_t child[kTreeSize];

    BitWriter writer;
    BitReader reader;
};

CoderState gCoder;
std::mutex gCoderMutex; // the settings are saved on a network thread, replays on the main one

uint32_t ReadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void WriteU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---- Ring buffer and search trees ----

// The first kRingStart bytes start as blanks; the rest as 0, as in a freshly started coder
// (an input shorter than the lookahead leaves them in the first comparisons).
void Ring_Reset(CoderState& coder) {
    std::memset(coder.ring, 0, sizeof(coder.ring));
    std::memset(coder.ring, ' ', kRingStart);
}

void Tree_Reset(CoderState& coder) {
    for (int i = kWindowSize + 1; i <= kWindowSize + 256; ++i)
        coder.right[i] = kNoNode;
    for (int i = 0; i < kWindowSize; ++i)
        coder.treeParent[i] = kNoNode;
    // Slots the trees only write through "none"; cleared so every run starts identical.
    coder.left[kNoNode] = kNoNode;
    coder.right[kNoNode] = kNoNode;
    coder.treeParent[kNoNode] = kNoNode;
    coder.matchLength = 0;
    coder.matchPosition = 0;
}

// Puts the string at ring position r into the tree of its first byte and leaves the
// longest match found on the way in matchLength / matchPosition (the distance back minus
// 1; at equal length the nearest wins). A string equal over the whole lookahead replaces
// the older node, which then leaves the tree.
void Tree_Insert(CoderState& coder, int r) {
    const uint8_t* key = &coder.ring[r];
    int node = kWindowSize + 1 + key[0];
    int compare = 1;
    coder.left[r] = coder.right[r] = kNoNode;
    coder.matchLength = 0;
    for (;;) {
        if (compare >= 0) {
            if (coder.right[node] == kNoNode) {
                coder.right[node] = static_cast<int16_t>(r);
                coder.treeParent[r] = static_cast<int16_t>(node);
                return;
            }
            node = coder.right[node];
        } else {
            if (coder.left[node] == kNoNode) {
                coder.left[node] = static_cast<int16_t>(r);
                coder.treeParent[r] = static_cast<int16_t>(node);
                return;
            }
            node = coder.left[node];
        }
        int length = 1;
        for (; length < kLookahead; ++length) {
            compare = int(key[length]) - int(coder.ring[node + length]);
            if (compare != 0)
                break;
        }
        if (length > kThreshold) {
            const int position = ((r - node) & kWindowMask) - 1;
            if (length > coder.matchLength) {
                coder.matchPosition = position;
                coder.matchLength = length;
                if (length >= kLookahead)
                    break;
            } else if (length == coder.matchLength && position < coder.matchPosition) {
                coder.matchPosition = position;
            }
        }
    }
    // The new string equals the node's over the whole lookahead: it takes the node's place.
    coder.treeParent[r] = coder.treeParent[node];
    coder.left[r] = coder.left[node];
    coder.right[r] = coder.right[node];
    coder.treeParent[coder.left[node]] = static_cast<int16_t>(r);
    coder.treeParent[coder.right[node]] = static_cast<int16_t>(r);
    const int above = coder.treeParent[node];
    if (coder.right[above] == node)
        coder.right[above] = static_cast<int16_t>(r);
    else
        coder.left[above] = static_cast<int16_t>(r);
    coder.treeParent[node] = kNoNode;
}

// Takes the string at ring position p out of its tree, keeping the tree ordered.
void Tree_Delete(CoderState& coder, int p) {
    if (coder.treeParent[p] == kNoNode)
        return;
    int replacement;
    if (coder.right[p] == kNoNode) {
        replacement = coder.left[p];
    } else if (coder.left[p] == kNoNode) {
        replacement = coder.right[p];
    } else {
        // Both children: the greatest node of the left subtree takes p's place.
        replacement = coder.left[p];
        if (coder.right[replacement] != kNoNode) {
            do {
                replacement = coder.right[replacement];
            } while (coder.right[replacement] != kNoNode);
            coder.right[coder.treeParent[replacement]] = coder.left[replacement];
            coder.treeParent[coder.left[replacement]] = coder.treeParent[replacement];
            coder.left[replacement] = coder.left[p];
            coder.treeParent[coder.left[p]] = static_cast<int16_t>(replacement);
        }
        coder.right[replacement] = coder.right[p];
        coder.treeParent[coder.right[p]] = static_cast<int16_t>(replacement);
    }
    coder.treeParent[replacement] = coder.treeParent[p];
    const int above = coder.treeParent[p];
    if (coder.right[above] == p)
        coder.right[above] = static_cast<int16_t>(replacement);
    else
        coder.left[above] = static_cast<int16_t>(replacement);
    coder.treeParent[p] = kNoNode;
}

// ---- Adaptive Huffman tree ----

// Every leaf starts with frequency 1; node kSymbolCount + k joins nodes 2k and 2k + 1.
void Huffman_Start(CoderState& coder) {
    for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
        coder.frequency[symbol] = 1;
        coder.child[symbol] = static_cast<int16_t>(symbol + kTreeSize);
        coder.parent[symbol + kTreeSize] = static_cast<int16_t>(symbol);
    }
    for (int joined = 0, node = kSymbolCount; node <= kRoot; joined += 2, ++node) {
        coder.frequency[node] = coder.frequency[joined] + coder.frequency[joined + 1];
        coder.child[node] = static_cast<int16_t>(joined);
        coder.parent[joined] = coder.parent[joined + 1] = static_cast<int16_t>(node);
    }
    // The guard above the root stops the reordering scan; the root's parent 0 ends walks.
    coder.frequency[kTreeSize] = kGuardFrequency;
    coder.parent[kRoot] = 0;
}

// Halves every leaf frequency (rounding up) and builds the tree anew from the leaves.
void Huffman_Rebuild(CoderState& coder) {
    int leafCount = 0;
    for (int node = 0; node < kTreeSize; ++node) {
        if (coder.child[node] >= kTreeSize) {
            coder.frequency[leafCount] = (coder.frequency[node] + 1) / 2;
            coder.child[leafCount] = coder.child[node];
            ++leafCount;
        }
    }
    // Join the two lowest nodes not yet joined; the joined node goes after the last node
    // whose frequency is not greater, which keeps the order by frequency.
    for (int joined = 0, node = kSymbolCount; node < kTreeSize; joined += 2, ++node) {
        const uint32_t sum = coder.frequency[joined] + coder.frequency[joined + 1];
        int place = node - 1;
        while (sum < coder.frequency[place])
            --place;
        ++place;
        const size_t movedCount = size_t(node - place);
        std::memmove(&coder.frequency[place + 1], &coder.frequency[place],
                     movedCount * sizeof(coder.frequency[0]));
        coder.frequency[place] = sum;
        std::memmove(&coder.child[place + 1], &coder.child[place],
                     movedCount * sizeof(coder.child[0]));
        coder.child[place] = static_cast<int16_t>(joined);
    }
    for (int node = 0; node < kTreeSize; ++node) {
        const int below = coder.child[node];
        if (below >= kTreeSize)
            coder.parent[below] = static_cast<int16_t>(node);
        else
            coder.parent[below] = coder.parent[below + 1] = static_cast<int16_t>(node);
    }
}

// Counts one more occurrence of symbol: every node from its leaf up to the root gains 1,
// and a node that now outweighs the next one in order swaps places with the last node
// still lighter than it, so the order by frequency holds.
void Huffman_Update(CoderState& coder, int symbol) {
    if (coder.frequency[kRoot] == kMaxFrequency)
        Huffman_Rebuild(coder);
    int node = coder.parent[symbol + kTreeSize];
    do {
        const uint32_t raised = ++coder.frequency[node];
        int other = node + 1;
        if (raised > coder.frequency[other]) {
            while (raised > coder.frequency[++other]) {
            }
            --other;
            coder.frequency[node] = coder.frequency[other];
            coder.frequency[other] = raised;

            const int nodeChild = coder.child[node];
            coder.parent[nodeChild] = static_cast<int16_t>(other);
            if (nodeChild < kTreeSize)
                coder.parent[nodeChild + 1] = static_cast<int16_t>(other);

            const int otherChild = coder.child[other];
            coder.child[other] = static_cast<int16_t>(nodeChild);
            coder.parent[otherChild] = static_cast<int16_t>(node);
            if (otherChild < kTreeSize)
                coder.parent[otherChild + 1] = static_cast<int16_t>(node);
            coder.child[node] = static_cast<int16_t>(otherChild);

            node = other;
        }
        node = coder.parent[node];
    } while (node != 0);
}

// Sends the path from the root to the symbol's leaf (an odd node is a 1 bit), root first.
// The classic coder gathers the path in a 16-bit word, so it would send a longer code
// with its last bits as 0 and the stream could not be unpacked. Such codes are rare (the
// frequency limit keeps them to about 18 bits) but possible, so the path is kept whole;
// every code of up to 16 bits comes out exactly as before.
void Huffman_EncodeSymbol(CoderState& coder, int symbol) {
    uint8_t pathBits[kTreeSize];
    int depth = 0;
    for (int node = coder.parent[symbol + kTreeSize]; node != kRoot; node = coder.parent[node])
        pathBits[depth++] = static_cast<uint8_t>(node & 1);
    while (depth > 0) {
        const int chunk = depth < 24 ? depth : 24;
        uint32_t bits = 0;
        for (int i = 0; i < chunk; ++i)
            bits = (bits << 1) | pathBits[--depth];
        coder.writer.Put(chunk, bits);
    }
    Huffman_Update(coder, symbol);
}

int Huffman_DecodeSymbol(CoderState& coder) {
    int node = coder.child[kRoot];
    while (node < kTreeSize)
        node = coder.child[node + int(coder.reader.GetBit())];
    const int symbol = node - kTreeSize;
    Huffman_Update(coder, symbol);
    return symbol;
}

// ---- Match positions ----

void Position_Encode(CoderState& coder, int position) {
    const int upper = position >> kPositionLowBits;
    const int prefixLength = kPositionCode.prefixLength[upper];
    coder.writer.Put(prefixLength, uint32_t(kPositionCode.prefixCode[upper]) >> (8 - prefixLength));
    coder.writer.Put(kPositionLowBits, uint32_t(position) & kPositionLowMask);
}

// Eight bits hold the prefix and the first low bits; the prefix's length says how many
// low bits are still to come.
int Position_Decode(CoderState& coder) {
    uint32_t bits = coder.reader.GetBits(8);
    const uint32_t upper = kPositionCode.upperFromByte[bits];
    const int remaining = kPositionCode.lengthFromByte[bits] - 2;
    bits = (bits << remaining) | coder.reader.GetBits(remaining);
    return int(upper << kPositionLowBits | (bits & kPositionLowMask));
}

// ---- Encoder steps ----

struct SourceBytes {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t position;

    bool Exhausted() const { return position >= size; }
    uint8_t Next() { return bytes[position++]; }
};

// Fills the lookahead and enters the strings that end in it: the 60 that start in the
// blanks just before it, then the first one. Returns the bytes read.
int Encoder_Prime(CoderState& coder, SourceBytes& source) {
    int lookaheadLength = 0;
    while (lookaheadLength < kLookahead && !source.Exhausted())
        coder.ring[kRingStart + lookaheadLength++] = source.Next();
    for (int i = 1; i <= kLookahead; ++i)
        Tree_Insert(coder, kRingStart - i);
    Tree_Insert(coder, kRingStart);
    return lookaheadLength;
}

// Sends a literal or the match found for the string at r; returns the bytes it covers.
int Encoder_SendMatch(CoderState& coder, int r, int lookaheadLength) {
    if (coder.matchLength > lookaheadLength)
        coder.matchLength = lookaheadLength;
    if (coder.matchLength <= kThreshold) {
        Huffman_EncodeSymbol(coder, coder.ring[r]);
        return 1;
    }
    Huffman_EncodeSymbol(coder, kFirstLengthSymbol + coder.matchLength);
    Position_Encode(coder, coder.matchPosition);
    return coder.matchLength;
}

void Encoder_Run(CoderState& coder, SourceBytes& source) {
    int oldest = 0; // the string that leaves the window next
    int r = kRingStart;
    int lookaheadLength = Encoder_Prime(coder, source);
    do {
        const int covered = Encoder_SendMatch(coder, r, lookaheadLength);
        int advanced = 0;
        for (; advanced < covered && !source.Exhausted(); ++advanced) {
            Tree_Delete(coder, oldest);
            const uint8_t byte = source.Next();
            coder.ring[oldest] = byte;
            if (oldest < kLookahead - 1)
                coder.ring[oldest + kWindowSize] = byte;
            oldest = (oldest + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            Tree_Insert(coder, r);
        }
        // Source exhausted: the lookahead shrinks, and only strings left in it are entered.
        for (; advanced < covered; ++advanced) {
            Tree_Delete(coder, oldest);
            oldest = (oldest + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            if (--lookaheadLength != 0)
                Tree_Insert(coder, r);
        }
        if (coder.writer.overflow)
            return; // it does not fit; no need to go on
    } while (lookaheadLength > 0);
}

// ---- Decoder steps ----

void Decoder_Put(CoderState& coder, uint8_t* output, uint32_t& produced, int& r, uint8_t byte) {
    output[produced++] = byte;
    coder.ring[r] = byte;
    r = (r + 1) & kWindowMask;
}

void Decoder_Run(CoderState& coder, uint8_t* output, uint32_t length) {
    int r = kRingStart;
    uint32_t produced = 0;
    while (produced < length) {
        const int symbol = Huffman_DecodeSymbol(coder);
        if (symbol < 256) {
            Decoder_Put(coder, output, produced, r, static_cast<uint8_t>(symbol));
            continue;
        }
        const int start = (r - Position_Decode(coder) - 1) & kWindowMask;
        const int matchLength = symbol - kFirstLengthSymbol;
        // The stored length may end inside a match.
        for (int i = 0; i < matchLength && produced < length; ++i)
            Decoder_Put(coder, output, produced, r, coder.ring[(start + i) & kWindowMask]);
    }
}

} // namespace

uint32_t Lzhuf_Encode(const void* source, uint32_t n, void* destination, uint32_t capacity) {
    std::lock_guard<std::mutex> lock(gCoderMutex);
    if (capacity < 4)
        return 0;
    auto* output = static_cast<uint8_t*>(destination);
    WriteU32(output, n);
    if (n == 0)
        return 4;

    CoderState& coder = gCoder;
    Huffman_Start(coder);
    Tree_Reset(coder);
    Ring_Reset(coder);
    coder.writer = BitWriter{output, capacity, 4, 0, 0, false};
    SourceBytes bytes{static_cast<const uint8_t*>(source), n, 0};
    Encoder_Run(coder, bytes);
    coder.writer.Flush();
    return coder.writer.overflow ? 0 : coder.writer.size;
}

int32_t Lzhuf_Decode(const void* packed, uint32_t packedSize, void* destination,
                     uint32_t capacity) {
    std::lock_guard<std::mutex> lock(gCoderMutex);
    if (packedSize < 4)
        return -1;
    const auto* input = static_cast<const uint8_t*>(packed);
    const uint32_t length = ReadU32(input);
    if (length > capacity || length > uint32_t(INT32_MAX))
        return -1;
    if (length == 0)
        return 0;

    CoderState& coder = gCoder;
    Huffman_Start(coder);
    Ring_Reset(coder);
    coder.reader = BitReader{input + 4, packedSize - 4, 0, 0, 0};
    Decoder_Run(coder, static_cast<uint8_t*>(destination), length);
    return int32_t(length);
}

uint32_t Lzhuf_GetLength(const void* packed, uint32_t packedSize) {
    if (packedSize < 4)
        return 0;
    return ReadU32(static_cast<const uint8_t*>(packed));
}
