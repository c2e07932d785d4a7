// COggSource: Ogg Vorbis decoded on demand into 16-bit PCM, looping by itself.
#pragma once

#include "inputaudio/soundsource.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>

class CVFile;

#define OGG_RING_STORAGE 16384 // 16-bit samples
#define OGG_READ_CHUNK 8192    // bytes of file per read

class COggSource : public CSoundSource {
public:
    COggSource() = default;
    COggSource(const COggSource&) = delete;
    COggSource& operator=(const COggSource&) = delete;
    ~COggSource() override;

    // Opens the file and reads the three Vorbis headers. Fails for a file that is not
    // Ogg Vorbis, has corrupt headers, ends inside them, or has more than two channels.
    int Open(const char* path) override;
    void Close() override;
    // Clears the decoder, seeks the file to 0 and reads the headers again.
    void Reset() override;
    // Decodes until the request is filled: at the end of the stream decoding restarts
    // from the first sample, so looping music has no gap. Returns the full request
    // (silence where nothing can be decoded).
    uint32_t Read(void* destination, uint32_t bytes) override;
    // A quarter of a second of 16-bit audio.
    uint32_t GetSize() override { return size; }
    const WAVEFORMATEX* GetFormat() override { return format.nChannels ? &format : nullptr; }

    WAVEFORMATEX format = {};
    int16_t ring[OGG_RING_STORAGE] = {};
    uint32_t decodeStep = 0; // frames taken from the decoder at a time
    uint32_t ringSize = 0;   // samples of the ring in use
    uint32_t readPosition = 0;
    uint32_t writePosition = 0;
    uint32_t available = 0;
    int draining = 0; // decoded frames of the last packet are still waiting in the decoder
    CVFile* file = nullptr;

    ogg_sync_state syncState = {};
    ogg_stream_state streamState = {};
    ogg_page page = {};
    ogg_packet packet = {};
    vorbis_info info = {};
    vorbis_comment comment = {};
    vorbis_dsp_state dspState = {};
    vorbis_block block = {};

    char* syncBuffer = nullptr;
    uint32_t bytesRead = 0;
    int opened = 0; // the decoder states are live
    uint32_t size = 0;

private:
    bool StartDecoder();
    void ClearDecoder();
    bool ReadIntoSync();
    bool TakePcm(int16_t** destination, uint32_t* requested);
    bool DrainDecoder(int16_t** destination, uint32_t* requested);
    void StorePcm(float** pcm, uint32_t frames);

    // Which decoder states exist, so that clearing undoes exactly what was set up.
    bool streamLive_ = false;
    bool infoLive_ = false;
    bool dspLive_ = false;
    bool lastPageEos_ = false;
    bool decodedThisPass_ = false;
};
