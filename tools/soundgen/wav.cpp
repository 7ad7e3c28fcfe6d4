/*
 * Turns a Sound into the bytes of a 16-bit mono WAV file, and parses such a file back to measure
 * it. Writing builds the whole image in one string, header first, and hands it to the stream in
 * one call. Reading loads the whole file, walks its chunks, rejects what does not fit that format,
 * and then computes levels and the loop seam. The byte helpers spell out little-endian order, so
 * both directions agree on any host.
 */
#include "wav.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sg {

namespace {

void put16(std::string& b, uint16_t v) {
    b.push_back(char(v & 0xff));
    b.push_back(char(v >> 8));
}
void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
}
// The cast to uint8_t comes first because char may be signed: 0xff would otherwise widen to all
// ones and spoil the higher bytes.
uint32_t get32(const std::string& b, size_t o) {
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
           uint32_t(uint8_t(b[o + 3])) << 24;
}
uint16_t get16(const std::string& b, size_t o) {
    return uint16_t(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8);
}

}  // namespace

bool writeWav(const std::string& path, const Sound& s) {
    uint32_t dataBytes = uint32_t(s.x.size() * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    // The RIFF size leaves out its own 8-byte prefix: 1000 samples give 2000 data bytes, 2036 here
    // and a 2044-byte file.
    put32(b, 36 + dataBytes);
    b += "WAVE";
    b += "fmt ";
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, uint32_t(s.rate));
    put32(b, uint32_t(s.rate) * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, dataBytes);
    for (double v : s.x) {
        // Without the clamp an overshoot of 1.2 would become 39320 and wrap to a negative sample;
        // with it the result is 32767.
        double c = std::clamp(v, -1.0, 1.0);
        long q = std::lround(c * 32767.0);
        put16(b, uint16_t(int16_t(q)));
    }
    std::ofstream f(path, std::ios::binary);
    f.write(b.data(), std::streamsize(b.size()));
    return bool(f);
}

WavInfo readWavInfo(const std::string& path) {
    WavInfo w;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        w.error = "cannot open";
        return w;
    }
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    w.bytes = b.size();
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        w.error = "not RIFF/WAVE";
        return w;
    }
    if (get32(b, 4) + 8 != b.size()) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    size_t o = 12;
    bool haveFmt = false;
    size_t dataOff = 0, dataLen = 0;
    while (o + 8 <= b.size()) {
        std::string id = b.substr(o, 4);
        size_t len = get32(b, o + 4);
        // Together with the 16-byte minimum below, this keeps the fixed fmt offsets inside the
        // buffer.
        if (o + 8 + len > b.size()) {
            w.error = "chunk '" + id + "' runs past the end";
            return w;
        }
        if (id == "fmt ") {
            if (len < 16) {
                w.error = "short fmt chunk";
                return w;
            }
            if (get16(b, o + 8) != 1) {
                w.error = "not PCM";
                return w;
            }
            w.channels = get16(b, o + 10);
            w.rate = int(get32(b, o + 12));
            uint32_t byteRate = get32(b, o + 16);
            uint16_t align = get16(b, o + 20);
            w.bits = get16(b, o + 22);
            if (align != w.channels * w.bits / 8 || byteRate != uint32_t(w.rate) * align) {
                w.error = "inconsistent fmt chunk";
                return w;
            }
            haveFmt = true;
        } else if (id == "data") {
            dataOff = o + 8;
            dataLen = len;
        }
        // Chunks start on even offsets, so an odd length is followed by a pad byte: length 5
        // advances 8 + 5 + 1 = 14.
        o += 8 + len + (len & 1);
    }
    if (!haveFmt) {
        w.error = "no fmt chunk";
        return w;
    }
    if (dataOff == 0) {
        w.error = "no data chunk";
        return w;
    }
    if (w.bits != 16 || w.channels != 1) {
        w.error = "not 16-bit mono";
        return w;
    }
    if (dataLen % 2 != 0) {
        w.error = "odd data size";
        return w;
    }
    // Data has to be the last chunk; a well-formed chunk after it also ends in this error.
    if (dataOff + dataLen != b.size()) {
        w.error = "data chunk size does not match the file";
        return w;
    }
    w.frames = dataLen / 2;
    if (w.frames == 0) {
        w.error = "no samples";
        return w;
    }
    w.seconds = double(w.frames) / w.rate;
    std::vector<double> x(w.frames);
    double pk = 0, e = 0;
    for (size_t i = 0; i < w.frames; ++i) {
        int16_t v = int16_t(get16(b, dataOff + 2 * i));
        x[i] = v / 32767.0;
        pk = std::max(pk, std::fabs(x[i]));
        e += x[i] * x[i];
        // The writer maps -1 and 1 to this magnitude, so both ends count from 32767.
        if (v >= 32767 || v <= -32767) ++w.clipped;
    }
    w.first = x.front();
    w.last = x.back();
    w.peakDb = gainToDb(pk);
    w.rmsDb = gainToDb(std::sqrt(e / double(w.frames)));
    // Jump across the loop point, against the 99th percentile of ordinary steps.
    std::vector<double> d(w.frames - 1);
    for (size_t i = 0; i + 1 < w.frames; ++i) d[i] = std::fabs(x[i + 1] - x[i]);
    if (!d.empty()) {
        // Truncation keeps k below the size: 100 steps give 99, one step gives 0. The floor on ref
        // avoids dividing by zero in silence.
        size_t k = size_t(double(d.size()) * 0.99);
        std::nth_element(d.begin(), d.begin() + long(k), d.end());
        double ref = std::max(d[k], 1e-6);
        w.seamRatio = std::fabs(x.front() - x.back()) / ref;
    }
    w.ok = true;
    return w;
}

}  // namespace sg
