// The colour space of a three-component JPEG frame, decided as the reference decoder
// (libjpeg) decides it, and the output of frames whose components are R, G and B.
#include "graphics/jpegdecoder.h"

// A JFIF segment means YCbCr whatever else the file says. Otherwise an Adobe segment
// decides: transform 0 is RGB (what encoders write for untransformed RGB), any other
// YCbCr. Without either, the component ids 'R', 'G', 'B' mean RGB.
bool CJpegDecoder::FrameIsRgb() const {
    if (sawJfifMarker_)
        return false;
    if (adobeTransform_ >= 0)
        return adobeTransform_ == 0;
    return components_[0].id == 'R' && components_[1].id == 'G' && components_[2].id == 'B';
}

// The second and third components are replicated over the first one's samples, as the
// chroma of a YCbCr frame is.
void CJpegDecoder::CopyRgbLine(int sampleRow, uint8_t* out) {
    const Component& first = components_[0];
    const Component& second = components_[1];
    const Component& third = components_[2];
    const int sharedRow = outputMode_ >= 3 ? sampleRow >> 1 : sampleRow;
    const int sharedShift = (outputMode_ == 2 || outputMode_ == 4) ? 1 : 0;
    const uint8_t* red = rowSamples_ + first.sampleOffset + sampleRow * first.sampleStride;
    const uint8_t* green = rowSamples_ + second.sampleOffset + sharedRow * second.sampleStride;
    const uint8_t* blue = rowSamples_ + third.sampleOffset + sharedRow * third.sampleStride;
    for (int x = 0; x < width; ++x) {
        out[0] = red[x];
        out[1] = green[x >> sharedShift];
        out[2] = blue[x >> sharedShift];
        out += 4;
    }
}
