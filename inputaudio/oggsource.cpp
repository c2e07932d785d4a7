// Decodes Ogg Vorbis music with libogg and libvorbis, one small step at a time.
#include "inputaudio/oggsource.h"

#include "core/vfs.h"

#include <algorithm>
#include <cstring>

namespace {

// 0.8 of full scale leaves headroom for the overshoot of lossy decoding. Samples beyond
// 1.25 would still leave the 16-bit range, so they are clamped rather than wrapped.
int16_t ConvertSample(float x) {
    float scaled = x * 26213.6f;
    if (!(scaled == scaled))
        return 0; // NaN from a damaged stream
    scaled = std::clamp(scaled, -32768.0f, 32767.0f);
    return static_cast<int16_t>(scaled);
}

} // namespace

COggSource::~COggSource() {
    Close();
}

bool COggSource::ReadIntoSync() {
    syncBuffer = ogg_sync_buffer(&syncState, OGG_READ_CHUNK);
    bytesRead = syncBuffer ? file->Read(syncBuffer, OGG_READ_CHUNK) : 0;
    ogg_sync_wrote(&syncState, static_cast<long>(bytesRead));
    return bytesRead > 0;
}

// The header phase: the identification, comment and setup headers, then the decoder.
bool COggSource::StartDecoder() {
    opened = 1;
    ogg_sync_init(&syncState);
    ReadIntoSync();
    if (ogg_sync_pageout(&syncState, &page) != 1)
        return false; // not an Ogg file
    ogg_stream_init(&streamState, ogg_page_serialno(&page));
    streamLive_ = true;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    infoLive_ = true;
    if (ogg_stream_pagein(&streamState, &page) < 0)
        return false;
    if (ogg_stream_packetout(&streamState, &packet) != 1)
        return false;
    if (vorbis_synthesis_headerin(&info, &comment, &packet) < 0)
        return false; // not Vorbis

    int headers = 0;
    while (headers < 2) {
        const int fromStream = ogg_stream_packetout(&streamState, &packet);
        if (fromStream < 0)
            return false; // corrupt header
        if (fromStream == 1) {
            if (vorbis_synthesis_headerin(&info, &comment, &packet) < 0)
                return false;
            ++headers;
            continue;
        }
        const int fromSync = ogg_sync_pageout(&syncState, &page);
        if (fromSync == 1) {
            ogg_stream_pagein(&streamState, &page); // pages of other streams are refused
            continue;
        }
        if (fromSync < 0)
            continue; // skipped bytes before the next page
        if (!ReadIntoSync())
            return false; // the file ends inside the headers
    }
    // The ring and the decode step are sized for one or two channels.
    if (info.channels < 1 || info.channels > 2)
        return false;
    const uint32_t channels = static_cast<uint32_t>(info.channels);
    decodeStep = 8192 / channels;
    ringSize = OGG_RING_STORAGE / channels;
    if (vorbis_synthesis_init(&dspState, &info) != 0)
        return false;
    vorbis_block_init(&dspState, &block);
    dspLive_ = true;
    readPosition = 0;
    writePosition = 0;
    available = 0;
    draining = 0;
    lastPageEos_ = false;
    decodedThisPass_ = false;
    return true;
}

void COggSource::ClearDecoder() {
    if (streamLive_)
        ogg_stream_clear(&streamState);
    if (dspLive_) {
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dspState);
    }
    if (infoLive_) {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    if (opened)
        ogg_sync_clear(&syncState);
    streamLive_ = false;
    dspLive_ = false;
    infoLive_ = false;
    opened = 0;
    syncBuffer = nullptr;
    available = 0;
    readPosition = 0;
    writePosition = 0;
    draining = 0;
}

int COggSource::Open(const char* path) {
    Close();
    format = {};
    size = 0;
    file = gFileSystem.Open(path, "rb");
    if (!file)
        return 0;
    if (!StartDecoder()) {
        ClearDecoder();
        gFileSystem.Close(file);
        file = nullptr;
        return 0;
    }
    const uint32_t channels = static_cast<uint32_t>(info.channels);
    const uint32_t rate = static_cast<uint32_t>(info.rate);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = channels * rate * 2;
    format.cbSize = 0;
    size = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(channels) * rate / 2, UINT32_MAX));
    return 1;
}

void COggSource::Close() {
    if (opened)
        ClearDecoder();
    if (file) {
        gFileSystem.Close(file);
        file = nullptr;
    }
}

void COggSource::Reset() {
    if (!file)
        return;
    ClearDecoder();
    if (file->Seek(0, 0) != 0 || !StartDecoder())
        ClearDecoder();
}

void COggSource::StorePcm(float** pcm, uint32_t frames) {
    const uint32_t channels = format.nChannels ? format.nChannels : 1;
    frames = std::min(frames, (ringSize - available) / channels);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            ring[writePosition] = ConvertSample(pcm[channel][frame]);
            writePosition = (writePosition + 1) % ringSize;
        }
    }
    available += frames * channels;
}

bool COggSource::TakePcm(int16_t** destination, uint32_t* requested) {
    uint32_t count = std::min(available, *requested);
    while (count > 0) {
        const uint32_t contiguous = std::min(count, ringSize - readPosition);
        std::memcpy(*destination, ring + readPosition, contiguous * sizeof(int16_t));
        *destination += contiguous;
        readPosition = (readPosition + contiguous) % ringSize;
        available -= contiguous;
        *requested -= contiguous;
        count -= contiguous;
    }
    if (available == 0) {
        readPosition = 0;
        writePosition = 0;
    }
    return *requested == 0;
}

// Hands out the frames the decoder holds, at most one decode step at a time. The decoder
// must be emptied before the next packet goes in, so a request met halfway leaves the
// rest there for the next call.
bool COggSource::DrainDecoder(int16_t** destination, uint32_t* requested) {
    float** pcm = nullptr;
    int frames = 0;
    while ((frames = vorbis_synthesis_pcmout(&dspState, &pcm)) > 0) {
        const uint32_t taken = std::min(static_cast<uint32_t>(frames), decodeStep);
        StorePcm(pcm, taken);
        vorbis_synthesis_read(&dspState, static_cast<int>(taken));
        decodedThisPass_ = true;
        if (TakePcm(destination, requested)) {
            draining = 1;
            return true;
        }
    }
    draining = 0;
    return false;
}

uint32_t COggSource::Read(void* destination, uint32_t bytes) {
    if (!opened || bytes == 0)
        return 0;
    // The request counts whole 16-bit samples; an odd last byte is silence. The
    // destination may be unaligned, so samples go through an aligned bounce.
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (bytes & 1u)
        out[bytes - 1] = 0;
    uint32_t remaining = bytes / 2;
    int16_t bounce[1024];
    while (remaining > 0) {
        uint32_t wanted = std::min<uint32_t>(remaining, 1024);
        const uint32_t asked = wanted;
        int16_t* at = bounce;
        if (!TakePcm(&at, &wanted)) {
            for (;;) {
                if (DrainDecoder(&at, &wanted))
                    break;
                const int fromStream = ogg_stream_packetout(&streamState, &packet);
                if (fromStream == 1) {
                    if (vorbis_synthesis(&block, &packet) == 0)
                        vorbis_synthesis_blockin(&dspState, &block);
                    continue;
                }
                if (fromStream < 0)
                    continue; // a hole in the data
                bool endOfStream = lastPageEos_;
                if (!endOfStream) {
                    const int fromSync = ogg_sync_pageout(&syncState, &page);
                    if (fromSync == 1) {
                        ogg_stream_pagein(&streamState, &page);
                        lastPageEos_ = ogg_page_eos(&page) != 0;
                        continue;
                    }
                    if (fromSync < 0)
                        continue;
                    endOfStream = !ReadIntoSync();
                    if (!endOfStream)
                        continue;
                }
                // The music loops by itself: back to the first sample and on decoding.
                // A pass that gave nothing, or a restart that fails, ends in silence.
                const bool decodedSomething = decodedThisPass_;
                ClearDecoder();
                if (!decodedSomething || file->Seek(0, 0) != 0 || !StartDecoder()) {
                    ClearDecoder();
                    std::memset(at, 0, wanted * sizeof(int16_t));
                    at += wanted;
                    wanted = 0;
                    break;
                }
            }
        }
        const uint32_t delivered = asked - wanted;
        std::memcpy(out, bounce, delivered * sizeof(int16_t));
        out += delivered * sizeof(int16_t);
        remaining -= delivered;
        if (!opened) {
            // Decoding stopped for good: the rest of the request is silence.
            std::memset(out, 0, remaining * sizeof(int16_t));
            remaining = 0;
        }
    }
    return bytes;
}
