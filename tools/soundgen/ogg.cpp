/*
 * Encodes a sound to Ogg Vorbis in memory and writes it out in one go, then decodes the file from
 * disk and measures it against the sound it came from. Samples go in by chunks, and after each one
 * the finished blocks become packets, then pages, then bytes in a string. Reading back first
 * settles whether the file is valid, by channel count, rate and exact length, and only then takes
 * levels, noise and the loop seam. The encoder's library state lives in one object that releases
 * it on every way out.
 */
#include "ogg.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <fstream>

namespace sg {

namespace {

// Owns the libvorbis and libogg state. Pass it by reference, as drain does: a copy would clear the
// same memory twice.
struct Encoder {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    bool started = false;
    Encoder() {
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
    }
    ~Encoder() {
        // vd, vb and os are set up only once the encoder has accepted its settings; clearing them
        // before that would act on uninitialised structs. They go before vi, which vd points to.
        if (started) {
            ogg_stream_clear(&os);
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
        }
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
};

// The page only points into the stream's own buffers, which later calls on the stream reuse, so
// the bytes are copied at once.
void putPage(std::string& out, const ogg_page& og) {
    out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
    out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
}

// Hands what the encoder has analysed to the stream, and full pages to `out`.
void drain(Encoder& e, std::string& out) {
    // Runs until the encoder needs more input. Packets that do not yet fill a page stay in the
    // stream until a later call or the final flush in writeOgg.
    ogg_packet op;
    ogg_page og;
    while (vorbis_analysis_blockout(&e.vd, &e.vb) == 1) {
        vorbis_analysis(&e.vb, nullptr);
        vorbis_bitrate_addblock(&e.vb);
        while (vorbis_bitrate_flushpacket(&e.vd, &op)) {
            ogg_stream_packetin(&e.os, &op);
            while (ogg_stream_pageout(&e.os, &og)) putPage(out, og);
        }
    }
}

}  // namespace

bool writeOgg(const std::string& path, const Sound& s, int serial, float quality) {
    Encoder e;
    // A refused rate or quality returns here with started still false, so the destructor clears
    // only vi and vc.
    if (vorbis_encode_init_vbr(&e.vi, 1, s.rate, quality) != 0) return false;
    vorbis_analysis_init(&e.vd, &e.vi);
    vorbis_block_init(&e.vd, &e.vb);
    ogg_stream_init(&e.os, serial);
    e.started = true;
    // Tags must be added before the header packets are built, since the comment packet is made
    // from vc.
    vorbis_comment_add_tag(&e.vc, "ENCODER", "nightshore soundgen");

    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.vd, &e.vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.os, &header);
    ogg_stream_packetin(&e.os, &comments);
    ogg_stream_packetin(&e.os, &codebooks);
    // Flushing forces out the part-filled page, so that audio begins on a fresh page, as the
    // Vorbis format requires.
    ogg_page og;
    while (ogg_stream_flush(&e.os, &og)) putPage(out, og);

    constexpr size_t kChunk = 4096;
    for (size_t at = 0; at < s.x.size(); at += kChunk) {
        // Always above zero inside the loop, which matters because a count of 0 tells the encoder
        // that the input has ended. 10000 samples go in as 4096, 4096 and 1808.
        const size_t n = std::min(kChunk, s.x.size() - at);
        float** buf = vorbis_analysis_buffer(&e.vd, int(n));
        for (size_t i = 0; i < n; ++i) buf[0][i] = float(std::clamp(s.x[at + i], -1.0, 1.0));
        vorbis_analysis_wrote(&e.vd, int(n));
        drain(e, out);
    }
    vorbis_analysis_wrote(&e.vd, 0);  // the end: the last page's position trims the final block
    drain(e, out);
    while (ogg_stream_flush(&e.os, &og)) putPage(out, og);

    std::ofstream f(path, std::ios::binary);
    f.write(out.data(), std::streamsize(out.size()));
    return bool(f);
}

SoundInfo readOggInfo(const std::string& path, const Sound& source) {
    SoundInfo w;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    w.bytes = in ? size_t(in.tellg()) : 0;
    OggVorbis_File vf;
    // After a failed open there is nothing to clear; every return after a successful one calls
    // ov_clear first.
    if (ov_fopen(path.c_str(), &vf) != 0) {
        w.error = "not a readable Ogg Vorbis file";
        return w;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    w.channels = vi ? vi->channels : 0;
    w.rate = vi ? int(vi->rate) : 0;
    std::vector<double> x;
    x.reserve(source.x.size());
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // May give fewer samples than asked for. Zero is the end, a negative value an error, and
        // pcm belongs to the decoder, hence the copy.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            w.error = "damaged stream";
            ov_clear(&vf);
            return w;
        }
        for (long i = 0; i < n; ++i) x.push_back(double(pcm[0][i]));
    }
    // This length comes from the page positions, while x.size() counts what was really decoded;
    // both have to match the source.
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    ov_clear(&vf);
    if (w.channels != 1 || w.rate != source.rate) {
        w.error = "not mono at the source's rate";
        return w;
    }
    // Clips are timed by their length in samples: the file must keep it exactly.
    if (x.size() != source.x.size() || total != ogg_int64_t(source.x.size())) {
        w.error = "length differs from the source (" + std::to_string(x.size()) + " samples, " +
                  std::to_string(source.x.size()) + " made)";
        return w;
    }
    w.frames = x.size();
    if (w.frames < 2) {
        w.error = "no samples";
        return w;
    }
    w.seconds = double(w.frames) / w.rate;
    double pk = 0, e = 0, signal = 0, noise = 0;
    for (size_t i = 0; i < w.frames; ++i) {
        pk = std::max(pk, std::fabs(x[i]));
        e += x[i] * x[i];
        if (std::fabs(x[i]) >= 32767.0 / 32768.0) ++w.clipped;
        // Clamped as in writeOgg, so that samples cut there do not count as encoding noise.
        const double ref = std::clamp(source.x[i], -1.0, 1.0);
        signal += ref * ref;
        noise += (x[i] - ref) * (x[i] - ref);
    }
    w.first = x.front();
    w.last = x.back();
    w.peakDb = gainToDb(pk);
    w.rmsDb = gainToDb(std::sqrt(e / double(w.frames)));
    // The floors avoid dividing by zero or taking the log of zero. Signal 100 against noise 1
    // gives 20 dB.
    w.snrDb = 10.0 * std::log10(std::max(signal, 1e-30) / std::max(noise, 1e-30));
    // Jump across the loop point, against the 99th percentile of ordinary steps.
    std::vector<double> d(w.frames - 1);
    for (size_t i = 0; i + 1 < w.frames; ++i) d[i] = std::fabs(x[i + 1] - x[i]);
    // Always a valid index, as 0.99 of the size rounds down: 48000 frames give 47999 steps and k =
    // 47519.
    size_t k = size_t(double(d.size()) * 0.99);
    std::nth_element(d.begin(), d.begin() + long(k), d.end());
    // The floor keeps a nearly constant sound from dividing by zero. A jump of 0.02 against
    // ordinary steps of 0.05 gives a ratio of 0.4.
    double ref = std::max(d[k], 1e-6);
    w.seamRatio = std::fabs(x.front() - x.back()) / ref;
    w.ok = true;
    return w;
}

}  // namespace sg
