// Input of the JPEG decoder: the 4096-byte buffer, byte and marker reading, and the
// bit reader of the entropy-coded data.
#include <cstring>

#include "graphics/jpegbits.h"
#include "graphics/jpegdecoder.h"
#include "graphics/jpeginternal.h"

// Fills the buffer by repeated stream reads until it is full or the stream has ended.
// The bytes behind the data are set to FF D9 pairs, an end-of-image marker wherever a
// reader looks past the data.
void CJpegDecoder::FillInput() {
    inputPosition_ = 0;
    inputLeft_ = 0;
    while (inputLeft_ < kInputBufferSize && !endOfData_) {
        int wanted = kInputBufferSize - inputLeft_;
        int got = stream_->Read(input_ + inputLeft_, wanted, &endOfData_);
        if (got < 0 || got > wanted)
            Fail(JPEG_ERR_READ);
        if (got == 0) {
            // A stream that gives nothing and reports no end would be asked forever.
            endOfData_ = true;
            break;
        }
        inputLeft_ += got;
    }
    for (int i = 0; i < kInputPadding; i += 2) {
        input_[inputLeft_ + i] = 0xFF;
        input_[inputLeft_ + i + 1] = 0xD9;
    }
}

// The next byte. Once the data has ended the reads give FF and D9 in turn, so a
// truncated file ends in end-of-image markers rather than in an error.
int CJpegDecoder::ReadByte() {
    if (pushbackCount_ > 0)
        return pushback_[--pushbackCount_];
    if (inputLeft_ == 0) {
        if (!endOfData_)
            FillInput();
        if (inputLeft_ == 0) {
            pastEndToggle_ = !pastEndToggle_;
            return pastEndToggle_ ? 0xFF : 0xD9;
        }
    }
    --inputLeft_;
    return input_[inputPosition_++];
}

// Callers give back at most the two bytes of one marker.
void CJpegDecoder::UnreadByte(int value) {
    if (pushbackCount_ < 2)
        pushback_[pushbackCount_++] = static_cast<uint8_t>(value);
}

int CJpegDecoder::PeekByte() {
    int value = ReadByte();
    UnreadByte(value);
    return value;
}

int CJpegDecoder::Read16() {
    int high = ReadByte();
    return (high << 8) | ReadByte();
}

void CJpegDecoder::SkipBytes(int count) {
    while (count > 0 && pushbackCount_ > 0) {
        ReadByte();
        --count;
    }
    while (count > 0) {
        if (inputLeft_ == 0) {
            ReadByte(); // refills, or gives the past-the-end filler
            --count;
            continue;
        }
        int step = count < inputLeft_ ? count : inputLeft_;
        inputPosition_ += step;
        inputLeft_ -= step;
        count -= step;
    }
}

// A marker: skip to an FF byte, then past further FF fill bytes. FF 00 is data.
int CJpegDecoder::NextMarker() {
    for (;;) {
        int value = ReadByte();
        if (value != 0xFF)
            continue;
        do {
            value = ReadByte();
        } while (value == 0xFF);
        if (value != 0x00)
            return value;
    }
}

// A byte of entropy-coded data. FF 00 stands for FF. At any other FF the marker stays
// unread for whoever handles it, and the bit reader gets 1-bits until then.
int CJpegDecoder::NextEntropyByte() {
    if (markerPending_)
        return 0xFF;
    int value = ReadByte();
    if (value != 0xFF)
        return value;
    int next = ReadByte();
    if (next == 0x00)
        return 0xFF;
    UnreadByte(next);
    UnreadByte(0xFF);
    markerPending_ = true;
    return 0xFF;
}

// Tops the buffer up to more than 56 valid bits, byte by byte: FF 00 stands for FF, and
// at a marker the filler begins. Eight bytes at once wherever they hold no FF.
JpegBitState CJpegDecoder::FillBits(JpegBitState bits) {
    while (bits.count <= 56) {
        if (TakeCleanWord(bits))
            return bits;
        uint64_t byte = static_cast<uint64_t>(NextEntropyByte());
        bits.buffer |= byte << (56 - bits.count);
        bits.count += 8;
        if (markerPending_)
            fillerBits_ += 8; // this byte too: the marker was reached at it or before
    }
    return bits;
}

void CJpegDecoder::DropBits() {
    bits_ = {};
    markerPending_ = false;
    fillerBits_ = 0;
}

void CJpegDecoder::PrimeBitReader() {
    DropBits();
    bits_ = FillBits(bits_);
}
