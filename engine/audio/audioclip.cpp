/*
 * Loads WAV and OGG sounds into clips whose samples are decoded on demand. AssetLoader turns a
 * name into a file, learns the clip's layout and length from an OGG probe or a full decode, then
 * calls set_source() and drop_samples() in that order, since a clip without a source keeps what it
 * holds. samples() later decodes the file again and checks the result against the layout recorded
 * at load. The mutex guards the samples and their dropped and broken flags, which change inside
 * const methods.
 */
#include "engine/audio/audioclip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/clipprefetch.h"
#include "engine/audio/oggprobe.h"
#include "engine/audio/oggstream.h"
#include "engine/core/jsonfile.h"
#include "engine/core/log.h"
#include "engine/platform/assetfiles.h"

namespace engine {

namespace {

// Atomic, so clips constructed on different threads still get distinct ids.
std::atomic<uint64_t> g_next_clip_id{1};

// Ten minutes at 48 kHz: longer than any clip the game plays.
constexpr size_t kMaxStreamFrames = size_t{48000} * 600;

// Assembles the value byte by byte as little endian, so the pointer needs no alignment and the
// host's byte order does not matter.
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Clamping comes first so that the result fits 16 bits: 1.0 gives 32767, -1.0 gives -32767, and an
// overshoot such as 1.5 also gives 32767.
int16_t from_float(double v) {
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<int16_t>(std::lround(v * 32767.0));
}

std::string label(const std::filesystem::path& file) {
    return asset_label(file);
}

// An empty result can mean an empty file or a failed read; only `ok` tells them apart.
std::vector<uint8_t> read_bytes(const std::filesystem::path& file, bool* ok) {
    std::string bytes;
    *ok = static_cast<bool>(AssetFiles::read(file.generic_string(), &bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string decode_samples(const std::vector<uint8_t>& bytes, std::string_view format, int* channels,
                           int* rate, std::vector<int16_t>* samples) {
    if (format == "wav") return decode_wav(bytes, channels, rate, samples);
    if (format == "ogg") return decode_ogg(bytes, channels, rate, samples);
    return "unknown sound format '" + std::string(format) + "' (WAV and OGG are supported)";
}

}  // namespace

// frames_ is computed from the member samples_, not the moved-from parameter, so samples_ must
// stay declared before frames_ in the class. Six samples in two channels make 3 frames; a channel
// count of 0 makes none instead of dividing by zero.
AudioClip::AudioClip(std::string name, int channels, int rate, std::vector<int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      rate_(rate),
      samples_(std::move(samples)),
      frames_(channels > 0 ? samples_.size() / static_cast<size_t>(channels) : 0),
      id_(g_next_clip_id.fetch_add(1)) {
    length_ = rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0;
}

std::unique_ptr<AudioClip> AudioClip::streamed_from(std::string name, int channels, int rate, size_t frames,
                                                    std::shared_ptr<const std::vector<uint8_t>> bytes) {
    // The constructor derives zero frames and zero length from the empty sample vector, so both
    // are set again from the declared count.
    auto clip = std::make_unique<AudioClip>(std::move(name), channels, rate, std::vector<int16_t>());
    clip->frames_ = frames;
    clip->length_ = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
    clip->encoded_ = std::move(bytes);
    return clip;
}

// The clip is not ready to give samples on its own: until set_source() and then drop_samples()
// have run, samples() returns the empty vector without looking at a file.
std::unique_ptr<AudioClip> AudioClip::declared(std::string name, int channels, int rate, size_t frames) {
    auto clip = std::make_unique<AudioClip>(std::move(name), channels, rate, std::vector<int16_t>());
    clip->frames_ = frames;
    clip->length_ = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
    return clip;
}

void AudioClip::set_source(std::filesystem::path file, std::string format) {
    source_ = std::move(file);
    format_ = std::move(format);
}

// The lock is held through the decode, so threads that ask together wait for one decode instead of
// each doing their own. The reference points at the stored vector, which drop_samples() empties,
// so a caller must be done with it before the samples are let go.
const std::vector<int16_t>& AudioClip::samples() const {
    std::lock_guard lock(mutex_);
    if (!dropped_) return samples_;
    dropped_ = false;
    bool ok = false;
    const std::vector<uint8_t> bytes = read_bytes(source_, &ok);
    int channels = 0, rate = 0;
    std::vector<int16_t> s;
    const std::string err = ok ? decode_samples(bytes, format_, &channels, &rate, &s) : "cannot be read";
    // What the file declared at load, or nothing: a file damaged past its headers or changed
    // since must not change the clip (its length times every voice that plays it).
    if (!err.empty() || channels != channels_ || rate != rate_ ||
        s.size() != frames_ * static_cast<size_t>(channels_)) {
        Log::warning("audio: " + label(source_) + " " +
                     (err.empty() ? "does not decode to the length it had at load" : err) +
                     "; the clip plays silent");
        s.clear();
        broken_ = true;  // silent from now on, without decoding it again
    }
    samples_ = std::move(s);
    return samples_;
}

void AudioClip::drop_samples() const {
    std::lock_guard lock(mutex_);
    // Samples without a source could not be brought back, and a broken clip must not be marked
    // dropped, or the next samples() would decode and warn again.
    if (source_.empty() || dropped_ || broken_) return;
    samples_.clear();
    // clear() alone keeps the capacity; this asks for the memory itself to be given back.
    samples_.shrink_to_fit();
    dropped_ = true;
}

std::string decode_wav(const std::vector<uint8_t>& bytes, int* channels, int* rate,
                       std::vector<int16_t>* samples) {
    const uint8_t* d = bytes.data();
    size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return "not a WAV file (no RIFF/WAVE header)";
    int format = -1, ch = 0, bits = 0;
    uint32_t sample_rate = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    size_t pos = 12;
    // Walks the chunks in whatever order they come and skips unknown ones. Each has an 8-byte
    // header: a four-character id and the size of its body.
    while (pos + 8 <= n) {
        const uint8_t* chunk = d + pos;
        size_t size = u32(chunk + 4);
        size_t body = pos + 8;
        // The declared size may run past the end of the file, so reads are bounded by what is
        // really there.
        size_t avail = std::min(size, n - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) return "WAV format chunk is too short";
            format = u16(d + body);
            ch = u16(d + body + 2);
            sample_rate = u32(d + body + 4);
            bits = u16(d + body + 14);
            if (format == 0xFFFE) {  // extensible: the real format leads the sub-format id
                // The two bytes read at offset 24 end at 26, hence the minimum.
                if (avail < 26) return "WAV extensible format chunk is too short";
                format = u16(d + body + 24);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + body;
            data_size = avail;  // a truncated file keeps the samples it has
        }
        // Chunk bodies are padded to an even length that the size leaves out: a body of 5 bytes is
        // followed by one pad byte, so the next header starts 6 bytes on.
        pos = body + size + (size & 1);
    }
    if (format < 0) return "WAV file has no format chunk";
    if (!data) return "WAV file has no data chunk";
    if (ch < 1 || ch > 2) return "WAV file has " + std::to_string(ch) + " channels (1 or 2 are supported)";
    if (sample_rate == 0) return "WAV file has a sample rate of 0";
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && (bits == 32 || bits == 64);
    if (!pcm && !flt)
        return "unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
               " bits); PCM 8/16/24/32-bit and float 32/64-bit are supported";
    size_t width = static_cast<size_t>(bits / 8);
    // Integer division drops a partial sample, then a partial frame: 11 bytes of 16-bit stereo
    // hold 5 whole samples, which become 4, or 2 frames.
    size_t count = data_size / width / static_cast<size_t>(ch) * static_cast<size_t>(ch);
    samples->resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * width;
        int16_t v = 0;
        if (flt && bits == 32) {
            float f;
            // Copied rather than cast, because sample data in the byte buffer need not be aligned
            // for a float.
            std::memcpy(&f, s, 4);
            v = from_float(f);
        } else if (flt) {
            double f;
            std::memcpy(&f, s, 8);
            v = from_float(f);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128: 128 maps to 0, 0 to -32768 and 255 to
            // 32512.
            v = static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256);
        } else if (bits == 16) {
            v = static_cast<int16_t>(u16(s));
        } else {
            // 24 and 32-bit: keep the top 16 bits (little endian, most significant bytes last).
            v = static_cast<int16_t>(s[width - 2] | s[width - 1] << 8);
        }
        (*samples)[i] = v;
    }
    *channels = ch;
    *rate = static_cast<int>(sample_rate);
    return {};
}

// The clip comes back holding its samples and with no source, so drop_samples() has no effect on
// it until set_source() is called.
Result<std::unique_ptr<AudioClip>> AudioClip::decode(const std::string& name,
                                                     const std::vector<uint8_t>& bytes,
                                                     std::string_view format) {
    int channels = 0, rate = 0;
    std::vector<int16_t> samples;
    const std::string err = decode_samples(bytes, format, &channels, &rate, &samples);
    if (!err.empty()) return Status::fail(err);
    return std::make_unique<AudioClip>(name, channels, rate, std::move(samples));
}

std::filesystem::path AssetLoader<AudioClip>::file(const std::string& name) {
    std::string n = name;
    if (n.rfind("sounds/", 0) == 0) n = n.substr(7);
    std::filesystem::path base = std::filesystem::path("sounds") / n;
    std::string ext = base.extension().string();
    if (ext == ".wav" || ext == ".ogg") return base;
    std::filesystem::path wav = base;
    // Appended rather than replacing an extension, so a dotted name such as "step.v2" becomes
    // "step.v2.wav" and keeps its ".v2".
    wav += ".wav";
    std::filesystem::path ogg = base;
    ogg += ".ogg";
    // The .wav wins when both exist. When neither does, the .wav path is returned, and that is the
    // file a later load error names.
    if (!AssetFiles::exists(wav.generic_string()) && AssetFiles::exists(ogg.generic_string())) return ogg;
    return wav;
}

Result<std::unique_ptr<AudioClip>> AssetLoader<AudioClip>::load(const std::filesystem::path& file,
                                                                const std::string& name) {
    std::string format = file.extension() == ".ogg" ? "ogg" : "wav";
    std::vector<uint8_t> bytes;
    if (format == "ogg") {
        // Only the headers are read here (layout, declared length): a long clip is decoded as it
        // plays, a short one when a backend first asks for its samples. The start looks at them
        // ahead on worker threads (ClipPrefetch).
        OggProbe probe;
        // Falls back to probing here when no prefetched result can be taken, so loading does not
        // depend on the prefetch having run.
        if (!ClipPrefetch::take(file.generic_string(), &probe)) probe = OggProbe::run(file.generic_string());
        if (!probe.read) return Status::fail(label(file) + ": cannot be read");
        if (!probe.opened) return probe.opened.prefixed(label(file) + ": ");
        if (probe.frames > kMaxStreamFrames)
            return Status::fail(label(file) + ": OGG file is longer than a clip may be (10 minutes)");
        // Compares frames with seconds times rate, which avoids a division: at 44100 Hz the limit
        // is 220500 frames, and a clip of exactly that length is streamed.
        if (static_cast<double>(probe.frames) >= AudioClip::kStreamSeconds * probe.rate) {
            auto clip = AudioClip::streamed_from(name, probe.channels, probe.rate, probe.frames, probe.bytes);
            clip->set_source(file, format);
            clip->drop_samples();
            return clip;
        }
        // A file whose pages are all whole and sound decodes to the length it declares; any
        // other (damaged, cut short, or silent on its length) is decoded whole below, to learn
        // what it holds and refuse it if nothing can be played.
        if (probe.frames > 0 && probe.intact) {
            auto clip = AudioClip::declared(name, probe.channels, probe.rate, probe.frames);
            clip->set_source(file, format);
            // Nothing has been decoded yet; this call marks the samples as dropped, which is what
            // makes samples() go to the file later.
            clip->drop_samples();
            return clip;
        }
        // The probe already holds the whole file, so it is not read a second time.
        bytes = *probe.bytes;
    } else {
        bool ok = false;
        bytes = read_bytes(file, &ok);
        if (!ok) return Status::fail(label(file) + ": cannot be read");
    }
    Result<std::unique_ptr<AudioClip>> clip = AudioClip::decode(name, bytes, format);
    if (!clip) return clip.status().prefixed(label(file) + ": ");
    // Decoded once to know it is sound; decoded again when a backend wants it.
    (*clip)->set_source(file, format);
    (*clip)->drop_samples();
    return clip;
}

}  // namespace engine
