// Fixtures of the sound tests: WAV files assembled chunk by chunk, Ogg Vorbis encoded at
// test time, and a sound system that mixes only when the test says so.
#pragma once

#include "core/dxloader.h"
#include "inputaudio/sound.h"
#include "platform/dsound/dsound.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace soundtest {

inline void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

inline void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

// A RIFF WAVE file built from chunks. Odd-sized chunks get their pad byte unless told not
// to; the RIFF size is computed unless overridden.
class WavBuilder {
public:
    WavBuilder& Chunk(const char* id, const std::vector<uint8_t>& data, bool pad = true,
                      int64_t declaredSize = -1) {
        PutId(body_, id);
        PutU32(body_, declaredSize >= 0 ? static_cast<uint32_t>(declaredSize)
                                        : static_cast<uint32_t>(data.size()));
        body_.insert(body_.end(), data.begin(), data.end());
        if (pad && (data.size() & 1))
            body_.push_back(0);
        return *this;
    }

    WavBuilder& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                       const std::vector<uint8_t>& extra = {}, bool withExtraSize = false) {
        std::vector<uint8_t> fmt;
        const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
        PutU16(fmt, tag);
        PutU16(fmt, channels);
        PutU32(fmt, rate);
        PutU32(fmt, rate * blockAlign);
        PutU16(fmt, blockAlign);
        PutU16(fmt, bits);
        if (withExtraSize || !extra.empty()) {
            PutU16(fmt, static_cast<uint16_t>(extra.size()));
            fmt.insert(fmt.end(), extra.begin(), extra.end());
        }
        return Chunk("fmt ", fmt);
    }

    std::vector<uint8_t> Bytes(int64_t riffSize = -1) const {
        std::vector<uint8_t> out;
        PutId(out, "RIFF");
        PutU32(out, riffSize >= 0 ? static_cast<uint32_t>(riffSize)
                                  : static_cast<uint32_t>(body_.size() + 4));
        PutId(out, "WAVE");
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

private:
    std::vector<uint8_t> body_;
};

inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        PutU16(out, static_cast<uint16_t>(s));
    return out;
}

// A 16-bit stereo 44.1 kHz WAV whose frames all differ, so a position in the output tells
// which source frame it came from: left i - 15000, right 15000 - i.
inline std::vector<int16_t> NumberedFrames(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<int16_t>(i - 15000));
        samples.push_back(static_cast<int16_t>(15000 - i));
    }
    return samples;
}

inline std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                                   const std::vector<uint8_t>& data) {
    return WavBuilder().Format(1, channels, rate, bits).Chunk("data", data).Bytes();
}

// Encodes planar float audio (channels x frames) as Ogg Vorbis with libvorbisenc. The
// header pages come first; headerBytes (when given) receives their length.
inline std::vector<uint8_t> EncodeOgg(const std::vector<std::vector<float>>& channels, long rate,
                                      size_t* headerBytes = nullptr, float quality = 0.4f) {
    std::vector<uint8_t> out;
    const int channelCount = static_cast<int>(channels.size());
    const long frames = static_cast<long>(channels[0].size());
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channelCount, rate, quality) != 0) {
        ADD_FAILURE() << "vorbis_encode_init_vbr failed";
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7117);
    ogg_page page;
    ogg_packet packet;

    ogg_packet identification, commentHeader, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentHeader, &setup);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &setup);
    auto emit = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0)
        emit(page);
    if (headerBytes)
        *headerBytes = out.size();

    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    emit(page);
            }
        }
    };
    const long step = 1024;
    for (long at = 0; at < frames; at += step) {
        const long count = std::min(step, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (int c = 0; c < channelCount; ++c)
            std::memcpy(buffer[c], channels[c].data() + at, count * sizeof(float));
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0); // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        emit(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

inline std::vector<std::vector<float>> Sine(int channels, long frames, double hz, double amplitude,
                                            long rate = 44100) {
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
        for (long i = 0; i < frames; ++i)
            out[c][i] =
                static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979323846 * hz *
                                                        (c + 1) * static_cast<double>(i) / rate));
    return out;
}

// A scratch folder name of the running test: ctest runs tests as parallel processes, so
// two tests must never share a folder.
inline std::string ScratchName(const char* prefix) {
    return std::string(prefix) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

inline HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
}

// A started sound system whose output advances only through Mix.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        DSoundMixer_SetManualOutput(true);
        gDirectSoundCreate8 = DirectSoundCreate8; // as the DirectX loader resolves it
        ASSERT_EQ(Sound_Init(FakeWindow()), 1);
    }
    void TearDown() override {
        Sound_Close();
        DSoundMixer_SetManualOutput(false);
    }

    std::vector<int16_t> Mix(DWORD frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_EQ(DSoundMixer_Mix(Sound_GetDirectSound(), out.data(), frames), DS_OK);
        return out;
    }

    // The bytes a buffer holds now (a lock that writes nothing back).
    static std::vector<uint8_t> BufferBytes(IDirectSoundBuffer* buffer, DWORD size) {
        void* region = nullptr;
        DWORD bytes = 0;
        std::vector<uint8_t> out;
        if (SUCCEEDED(
                buffer->Lock(0, size, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            out.assign(static_cast<uint8_t*>(region), static_cast<uint8_t*>(region) + bytes);
            buffer->Unlock(region, 0, nullptr, 0);
        }
        return out;
    }
};

} // namespace soundtest
