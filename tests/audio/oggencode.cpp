/*
 * Encodes interleaved float samples into a complete Ogg Vorbis stream held in memory. Three header
 * packets go out first, then the audio passes in chunks through analysis, packets and pages, and
 * each finished page is appended to the result. An empty result means the encoder refused the
 * settings.
 */
#include "audio/oggencode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace nstest {

namespace {

void put(std::vector<uint8_t>& out, const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
}

}  // namespace

std::vector<uint8_t> ogg_bytes(int channels, int rate, const std::vector<float>& samples) {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    std::vector<uint8_t> out;
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
        // Only the info struct needs clearing here, as the analysis state, block and stream are
        // not yet initialised.
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, 1);
    ogg_packet h1, h2, h3, op;
    ogg_page og;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    while (ogg_stream_flush(&os, &og)) put(out, og);
    // Moves every block that is ready into packets and writes out the pages that have filled; a
    // partly filled page stays in the stream for later.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) put(out, og);
            }
        }
    };
    // Integer division drops an incomplete last frame: 5 samples in 2 channels give 2 frames.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t at = 0; at < frames; at += 4096) {
        const size_t n = std::min<size_t>(4096, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buf[c][i] = samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Writing zero samples marks the end of input, so the next drain() releases the remaining
    // blocks.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) put(out, og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace nstest
