// LZHUF coder: an LZSS window of 4096 bytes with adaptive Huffman codes. Packed data is
// a little-endian u32 unpacked length followed by the bit stream. Used by the settings
// file and the replays; calls are serialised, because the settings can be saved on a
// network thread while a replay is packed on the main thread.
#pragma once

#include <cstdint>

// Packs n bytes into destination, which has room for capacity bytes. Returns the packed
// size (4 + the bit-stream bytes; 4 for n = 0), or 0 when the packed data would not fit.
// Nothing is written past capacity.
uint32_t Lzhuf_Encode(const void* source, uint32_t n, void* destination, uint32_t capacity);

// Unpacks packedSize bytes into destination, which has room for capacity bytes. Returns
// the number of bytes produced (the stored length), or -1 when the data is shorter than
// the length field or the stored length exceeds capacity (or 2^31 - 1). A damaged or short
// bit stream still produces the stored length (missing bits read as 0) without reading
// past packedSize or writing past the stored length.
int32_t Lzhuf_Decode(const void* packed, uint32_t packedSize, void* destination, uint32_t capacity);

// The stored unpacked length, so that a caller can size the destination first; 0 when the
// data is shorter than the length field. Check it against a limit before allocating.
uint32_t Lzhuf_GetLength(const void* packed, uint32_t packedSize);
