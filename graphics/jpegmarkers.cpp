// Header segments of a JPEG file: SOI, tables, restart interval, frame and scan headers.
#include <cstring>

#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

namespace {

const int kMarkerSof0 = 0xC0;
const int kMarkerSof1 = 0xC1;
const int kMarkerSof2 = 0xC2;
const int kMarkerDht = 0xC4;
const int kMarkerJpg = 0xC8;
const int kMarkerSof9 = 0xC9;
const int kMarkerDac = 0xCC;
const int kMarkerRst0 = 0xD0;
const int kMarkerRst7 = 0xD7;
const int kMarkerSoi = 0xD8;
const int kMarkerEoi = 0xD9;
const int kMarkerSos = 0xDA;
const int kMarkerDqt = 0xDB;
const int kMarkerDri = 0xDD;
const int kMarkerTem = 0x01;
const int kMarkerApp0 = 0xE0;
const int kMarkerApp14 = 0xEE;

bool IsFrameMarker(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != kMarkerDht && marker != kMarkerJpg &&
           marker != kMarkerDac;
}

} // namespace

// FF D8 at the start, or within the 512 bytes after the first two.
void CJpegDecoder::ReadStartOfImage() {
    int previous = ReadByte();
    int current = ReadByte();
    if (previous == 0xFF && current == kMarkerSoi)
        return;
    for (int i = 0; i < kSoiSearchBytes; ++i) {
        previous = current;
        current = ReadByte();
        if (previous == 0xFF && current == kMarkerSoi)
            return;
    }
    Fail(JPEG_ERR_NO_SOI);
}

// Handles table and other segments until a frame header, a scan header, SOI or EOI,
// whose marker is returned unread. Tables may stand between the scans of a progressive
// frame and after the frame header, so the same loop serves everywhere.
int CJpegDecoder::ReadMarkersUntilFrameOrScan() {
    for (;;) {
        int marker = NextMarker();
        if (IsFrameMarker(marker) || marker == kMarkerSos || marker == kMarkerEoi ||
            marker == kMarkerSoi)
            return marker;
        switch (marker) {
        case kMarkerDht:
            ReadHuffmanTables();
            break;
        case kMarkerDqt:
            ReadQuantTables();
            break;
        case kMarkerDri:
            ReadRestartInterval();
            break;
        case kMarkerApp0:
        case kMarkerApp14:
            ReadApplicationSegment(marker);
            break;
        case kMarkerDac:
            Fail(JPEG_ERR_ARITHMETIC);
        case kMarkerTem:
        case kMarkerJpg:
            Fail(JPEG_ERR_MARKER);
        default:
            if (marker >= kMarkerRst0 && marker <= kMarkerRst7)
                Fail(JPEG_ERR_MARKER);
            SkipSegment();
            break;
        }
    }
}

void CJpegDecoder::SkipSegment() {
    int length = Read16();
    if (length < 2)
        Fail(JPEG_ERR_SEGMENT_LENGTH);
    SkipBytes(length - 2);
}

// APP0 may say "JFIF" and APP14 "Adobe" with a colour transform; both decide how a
// three-component frame is converted. Only the first bytes are looked at, the rest is
// skipped. Shorter segments are ignored, as libjpeg ignores them.
void CJpegDecoder::ReadApplicationSegment(int marker) {
    const int kJfifBytes = 14;
    const int kAdobeBytes = 12;
    int length = Read16();
    if (length < 2)
        Fail(JPEG_ERR_SEGMENT_LENGTH);
    int left = length - 2;
    uint8_t head[kJfifBytes] = {};
    int got = 0;
    for (; got < kJfifBytes && got < left; ++got)
        head[got] = static_cast<uint8_t>(ReadByte());
    SkipBytes(left - got);
    if (marker == kMarkerApp0 && got >= kJfifBytes && std::memcmp(head, "JFIF\0", 5) == 0)
        sawJfifMarker_ = true;
    if (marker == kMarkerApp14 && got >= kAdobeBytes && std::memcmp(head, "Adobe", 5) == 0)
        adobeTransform_ = head[11];
}

// DHT: one or more tables, each a class/number byte, 16 code counts and the symbols.
void CJpegDecoder::ReadHuffmanTables() {
    int length = Read16();
    if (length < 2)
        Fail(JPEG_ERR_HUFFMAN_LENGTH);
    int left = length - 2;
    while (left > 0) {
        if (left < 17)
            Fail(JPEG_ERR_HUFFMAN_LENGTH);
        int classAndNumber = ReadByte();
        int slot = (classAndNumber & 0x0F) + ((classAndNumber >> 4) != 0 ? 4 : 0);
        if (slot >= 8 || (classAndNumber >> 4) > 1)
            Fail(JPEG_ERR_HUFFMAN_SLOT);
        uint8_t counts[17] = {};
        int total = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            counts[bits] = static_cast<uint8_t>(ReadByte());
            total += counts[bits];
        }
        if (total > 255)
            Fail(JPEG_ERR_HUFFMAN_COUNTS);
        // More codes of a length than the code space leaves would make codes that
        // overlap; such a table cannot be decoded.
        uint32_t code = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            code += counts[bits];
            if (code > (1u << bits))
                Fail(JPEG_ERR_HUFFMAN_COUNTS);
            code <<= 1;
        }
        left -= 17;
        if (left < total)
            Fail(JPEG_ERR_HUFFMAN_LENGTH);
        if (!huffman_[slot])
            huffman_[slot] =
                static_cast<JpegHuffmanTable*>(AllocateBlock(sizeof(JpegHuffmanTable)));
        JpegHuffmanTable* table = huffman_[slot];
        std::memcpy(table->counts, counts, sizeof(counts));
        for (int i = 0; i < total; ++i)
            table->symbols[i] = static_cast<uint8_t>(ReadByte());
        table->symbolCount = total;
        table->decodingTablesBuilt = false;
        left -= total;
    }
}

// DQT: one or more tables of 8-bit or 16-bit entries, kept in zig-zag order.
void CJpegDecoder::ReadQuantTables() {
    int length = Read16();
    if (length < 2)
        Fail(JPEG_ERR_QUANT_LENGTH);
    int left = length - 2;
    while (left > 0) {
        int precisionAndNumber = ReadByte();
        int number = precisionAndNumber & 0x0F;
        bool wide = (precisionAndNumber >> 4) != 0;
        if (number >= 4)
            Fail(JPEG_ERR_QUANT_TABLE);
        int needed = wide ? 129 : 65;
        if (left < needed)
            Fail(JPEG_ERR_QUANT_SHORT);
        for (int k = 0; k < 64; ++k)
            quant_[number][k] = static_cast<uint16_t>(wide ? Read16() : ReadByte());
        quantDefined_[number] = true;
        left -= needed;
    }
}

void CJpegDecoder::ReadRestartInterval() {
    if (Read16() != 4)
        Fail(JPEG_ERR_RESTART_LENGTH);
    restartInterval_ = Read16();
}

void CJpegDecoder::ReadFrameHeader(int marker) {
    if (marker == kMarkerSof9)
        Fail(JPEG_ERR_ARITHMETIC);
    if (marker == kMarkerSos || marker == kMarkerEoi || marker == kMarkerSoi)
        Fail(JPEG_ERR_MARKER);
    if (marker != kMarkerSof0 && marker != kMarkerSof1 && marker != kMarkerSof2)
        Fail(JPEG_ERR_FRAME_TYPE);
    progressive_ = marker == kMarkerSof2;

    int length = Read16();
    if (ReadByte() != 8)
        Fail(JPEG_ERR_PRECISION);
    height = Read16();
    if (height < 1 || height > kMaxDimension)
        Fail(JPEG_ERR_HEIGHT);
    width = Read16();
    if (width < 1 || width > kMaxDimension)
        Fail(JPEG_ERR_WIDTH);
    componentCount = ReadByte();
    if (componentCount > 4)
        Fail(JPEG_ERR_FRAME_COMPONENTS);
    if (length != 8 + 3 * componentCount)
        Fail(JPEG_ERR_FRAME_LENGTH);
    for (int i = 0; i < componentCount; ++i) {
        Component& component = components_[i];
        component.id = ReadByte();
        int sampling = ReadByte();
        component.horizontalSampling = sampling >> 4;
        component.verticalSampling = sampling & 0x0F;
        component.quantTable = ReadByte();
    }
}

// SOS: the scan's components with their tables, coefficient band and successive
// approximation.
void CJpegDecoder::ReadScanHeader() {
    int length = Read16();
    int count = ReadByte();
    if (count < 1 || count > 4 || length != 6 + 2 * count)
        Fail(JPEG_ERR_SCAN_HEADER);
    bool used[4] = {};
    for (int i = 0; i < count; ++i) {
        int id = ReadByte();
        int tables = ReadByte();
        int found = -1;
        for (int c = 0; c < componentCount; ++c) {
            if (components_[c].id == id) {
                found = c;
                break;
            }
        }
        // A component listed twice would be decoded twice into the same blocks.
        if (found < 0 || used[found])
            Fail(JPEG_ERR_SCAN_COMPONENT);
        used[found] = true;
        scan_[i].component = found;
        scan_[i].dcSlot = tables >> 4;
        scan_[i].acSlot = (tables & 0x0F) + 4;
    }
    scanComponentCount_ = count;
    bandStart_ = ReadByte();
    bandEnd_ = ReadByte();
    int approximation = ReadByte();
    approximationHigh_ = approximation >> 4;
    approximationLow_ = approximation & 0x0F;
}
