/*
 * Feeds a loop's float samples to libvorbis in small blocks, packs the resulting packets into Ogg
 * pages and appends those pages to a byte vector. SEncoder holds the library state for one call,
 * and its destructor frees what was set up on whichever return is taken. The order is fixed:
 * headers first, then audio, then an empty write that ends the stream. Drain follows each audio
 * write and the empty one, so finished packets move on at once.
 */
#include "oggwriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace {

// The page points into memory owned by the stream, so its bytes are copied out before the next
// page is asked for.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Everything libvorbis and libogg hold for one encode, cleared in reverse order.
struct SEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Each flag is set only once its init calls are done, so an early return clears nothing that
    // was never initialised.
    bool infoLive = false, dspLive = false, streamLive = false;

    ~SEncoder() {
        if (streamLive)
            ogg_stream_clear(&stream);
        if (dspLive) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        if (infoLive) {
            vorbis_comment_clear(&comment);
            vorbis_info_clear(&info);
        }
    }
};

// Takes every finished block out of the analysis and every full page out of the stream.
void Drain(SEncoder& encoder, std::vector<uint8_t>& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
        // No packet is taken here: the block goes through the bitrate manager, which hands packets
        // out in the loop below.
        vorbis_analysis(&encoder.block, nullptr);
        vorbis_bitrate_addblock(&encoder.block);
        while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet)) {
            ogg_stream_packetin(&encoder.stream, &packet);
            while (ogg_stream_pageout(&encoder.stream, &page) != 0)
                AppendPage(page, out);
        }
    }
}

} // namespace

bool OggWriter_Encode(const CLoopBuffer& loop, uint32_t serial, float quality, const char* title,
                      std::vector<uint8_t>& out) {
    // Every failing return comes before the first page is appended, so a false result leaves this
    // empty.
    out.clear();
    SEncoder encoder;
    vorbis_info_init(&encoder.info);
    vorbis_comment_init(&encoder.comment);
    encoder.infoLive = true;
    if (vorbis_encode_init_vbr(&encoder.info, 2, kMusicSampleRate, quality) != 0)
        return false;
    vorbis_comment_add_tag(&encoder.comment, "TITLE", title);
    if (vorbis_analysis_init(&encoder.dsp, &encoder.info) != 0)
        return false;
    vorbis_block_init(&encoder.dsp, &encoder.block);
    encoder.dspLive = true;
    if (ogg_stream_init(&encoder.stream, static_cast<int>(serial)) != 0)
        return false;
    encoder.streamLive = true;

    // The three headers, flushed so that audio starts on a page of its own.
    ogg_packet identification, comments, setup;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &identification, &comments, &setup);
    ogg_stream_packetin(&encoder.stream, &identification);
    ogg_stream_packetin(&encoder.stream, &comments);
    ogg_stream_packetin(&encoder.stream, &setup);
    ogg_page page;
    while (ogg_stream_flush(&encoder.stream, &page) != 0)
        AppendPage(page, out);

    const uint32_t frames = loop.Frames();
    const uint32_t step = 1024;
    for (uint32_t at = 0; at < frames; at += step) {
        // The last block may be shorter: the menu's 2116800 frames make 2067 full blocks and one
        // of 192.
        const uint32_t count = std::min(step, frames - at);
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
        std::memcpy(buffer[0], loop.left.data() + at, count * sizeof(float));
        std::memcpy(buffer[1], loop.right.data() + at, count * sizeof(float));
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
        Drain(encoder, out);
    }
    vorbis_analysis_wrote(&encoder.dsp, 0); // end of stream: the last packet is marked
    Drain(encoder, out);
    // Drain takes only pages that libogg considers full; the flush forces out the remainder.
    while (ogg_stream_flush(&encoder.stream, &page) != 0)
        AppendPage(page, out);
    return true;
}
