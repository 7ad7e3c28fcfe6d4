/*
 * Turns a recording of frames and their input events into compact bytes and back. The bytes are a
 * magic text and a format number, then checksummed chunks: one header, runs of frames, and an end
 * chunk that holds the total frame count. Writer and Reader mirror each other primitive by
 * primitive, and so do write_event and read_event, so a change on one side needs the same change
 * on the other. FrameEncoder builds frame chunks as the frames happen, while Recording::encode
 * does it for a whole recording in memory. Decoding accepts a file that stops partway through a
 * chunk and keeps the frames of the whole chunks before it.
 */
#include "engine/automation/recording.h"

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

constexpr char kMagic[] = "NSREC";
// Counts the letters without the closing zero. It must equal the length of the text, since decode
// compares this many bytes with the whole of kMagic.
constexpr size_t kMagicSize = 5;
constexpr uint8_t kHeaderChunk = 'H';
constexpr uint8_t kFramesChunk = 'F';
constexpr uint8_t kEndChunk = 'E';
// Frame flags.
constexpr uint8_t kNewDt = 1;
// Without this flag no event count follows, so a frame without events and with an unchanged time
// step takes one byte.
constexpr uint8_t kHasEvents = 2;
constexpr uint8_t kStepped = 4;
// A chunk larger than this is damage, not data (a second of frames is a few kilobytes).
constexpr uint32_t kMaxChunk = 64u << 20;

// Table-driven CRC-32, low bit first. Inverting at both ends lets a result be passed back in as
// `crc` to go on with more data: the checksum of A, given as `crc` for B, yields that of A
// followed by B.
uint32_t crc32(const char* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

class Writer {
public:
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits per byte, lowest first, with the top bit set on all but the last. 300 becomes AC
    // 02: its low seven bits are 2C, plus 80, and 300 >> 7 is 2.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. A plain varint of -1 would take ten bytes.
    void svarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void f32(float v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    void str(const std::string& s) {
        varint(s.size());
        out_ += s;
    }
    // Pointer and mouse coordinates are whole numbers nearly always: those take a byte or two.
    void coord(float v) {
        const auto whole = static_cast<int64_t>(v);
        if (static_cast<float>(whole) == v && whole > -(1 << 20) && whole < (1 << 20)) {
            // Doubling keeps whole values even, which leaves the odd 1 below free to announce a
            // raw float. 5 is stored as 10, folded to 20, in one byte; 300 becomes 1200, in two.
            svarint(whole * 2);
        } else {
            svarint(1);
            f32(v);
        }
    }
    std::string& bytes() { return out_; }

private:
    void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

// Reads the range [begin, end) of a string it only refers to, so the string must outlive it. The
// first read past the end makes ok() false for good, and later reads give zeros or empty text.
// Callers can therefore read several fields and check once. A failed read does not move the
// position, so done() may stay false: a loop must test ok() too.
class Reader {
public:
    Reader(const std::string& s, size_t begin, size_t end) : s_(s), at_(begin), end_(end) {}
    bool ok() const { return ok_; }
    bool done() const { return at_ >= end_; }
    uint8_t u8() {
        if (!need(1)) return 0;
        return static_cast<uint8_t>(s_[at_++]);
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return v;
    }
    uint64_t varint() {
        uint64_t v = 0;
        // Ten bytes hold 64 bits; a tenth that still asks for more is a fault. At the end of the
        // range u8() gives 0, which ends the number early with ok() already false.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;
        return 0;
    }
    int64_t svarint() {
        const uint64_t u = varint();
        return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    }
    float f32() {
        float v = 0;
        raw(&v, 4);
        return v;
    }
    double f64() {
        double v = 0;
        raw(&v, 8);
        return v;
    }
    std::string str() {
        const uint64_t n = varint();
        // The length is checked against what is left before the text is copied, so a damaged
        // length cannot ask for a huge string.
        if (!need(n)) return {};
        std::string v = s_.substr(at_, n);
        at_ += n;
        return v;
    }
    float coord() {
        const int64_t v = svarint();
        if (v == 1) return f32();
        return static_cast<float>(v / 2);
    }

private:
    bool need(uint64_t n) {
        // Compares with the remaining bytes instead of adding to at_, as a large n could overflow
        // the sum. at_ moves only after this check, so end_ - at_ does not wrap.
        if (!ok_ || n > end_ - at_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    void raw(void* p, size_t n) {
        if (!need(n)) return;
        std::memcpy(p, s_.data() + at_, n);
        at_ += n;
    }
    const std::string& s_;
    size_t at_;
    size_t end_;
    bool ok_ = true;
};

// Lays out type (1 byte), payload length (4), payload and checksum (4), so 3 bytes of payload make
// a 12-byte chunk. The checksum covers the type and length as well. decode refuses a payload above
// kMaxChunk.
std::string chunk(uint8_t type, const std::string& payload) {
    Writer w;
    w.u8(type);
    w.u32(static_cast<uint32_t>(payload.size()));
    w.bytes() += payload;
    w.u32(crc32(w.bytes().data(), w.bytes().size()));
    // bytes() returns a reference to the writer's member, so without the move the whole chunk
    // would be copied.
    return std::move(w.bytes());
}

using Kind = RecordedEvent::Kind;

// The kind's number goes into the file, so renumbering the enum changes what existing recordings
// mean. The fields carry no tags: read_event must take them in this same order and with the same
// encodings. A negative id survives the trip, at ten bytes.
void write_event(Writer& w, const RecordedEvent& e) {
    w.u8(static_cast<uint8_t>(e.kind));
    switch (e.kind) {
        case Kind::Key:
            w.str(e.name);
            w.str(e.alt);
            w.u8(e.on);
            break;
        case Kind::PadButton:
            w.str(e.name);
            w.u8(e.on);
            break;
        case Kind::MouseButton:
            w.varint(static_cast<uint64_t>(e.id));
            w.u8(e.on);
            w.coord(e.x);
            w.coord(e.y);
            break;
        case Kind::MouseMove:
            w.coord(e.x);
            w.coord(e.y);
            w.coord(e.z);
            w.coord(e.w);
            break;
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
        case Kind::Stick:
            w.varint(static_cast<uint64_t>(e.id));
            w.coord(e.x);
            w.coord(e.y);
            break;
        case Kind::Trigger:
            w.str(e.name);
            w.f32(e.x);
            break;
        case Kind::Screen:
            w.varint(static_cast<uint64_t>(e.id));
            // Kept as a whole number, so a fraction is dropped, unlike y and z.
            w.varint(static_cast<uint64_t>(e.x));
            w.f32(e.y);
            w.f32(e.z);
            break;
        case Kind::Pause:
            w.u8(e.on);
            break;
        case Kind::Delivery:
            w.varint(static_cast<uint64_t>(e.id));
            w.f64(e.value);
            break;
        case Kind::SourceRead:
            w.u8(e.on);
            w.str(e.text);
            break;
        case Kind::WallClock:
            w.f64(e.value);
            break;
        case Kind::Probe:
            w.f32(e.x);
            w.f32(e.y);
            w.f32(e.z);
            break;
        case Kind::PadReset:
        case Kind::ReleaseAll:
        case Kind::Quit:
            break;
    }
}

bool read_event(Reader& r, RecordedEvent* e) {
    const uint8_t k = r.u8();
    // Relies on Key being the lowest kind and Probe the highest; a kind added outside that range
    // would be written but refused here.
    if (k < static_cast<uint8_t>(Kind::Key) || k > static_cast<uint8_t>(Kind::Probe)) return false;
    e->kind = static_cast<Kind>(k);
    switch (e->kind) {
        case Kind::Key:
            e->name = r.str();
            e->alt = r.str();
            e->on = r.u8() != 0;
            break;
        case Kind::PadButton:
            e->name = r.str();
            e->on = r.u8() != 0;
            break;
        case Kind::MouseButton:
            e->id = static_cast<int64_t>(r.varint());
            e->on = r.u8() != 0;
            e->x = r.coord();
            e->y = r.coord();
            break;
        case Kind::MouseMove:
            e->x = r.coord();
            e->y = r.coord();
            e->z = r.coord();
            e->w = r.coord();
            break;
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
        case Kind::Stick:
            e->id = static_cast<int64_t>(r.varint());
            e->x = r.coord();
            e->y = r.coord();
            break;
        case Kind::Trigger:
            e->name = r.str();
            e->x = r.f32();
            break;
        case Kind::Screen:
            e->id = static_cast<int64_t>(r.varint());
            e->x = static_cast<float>(r.varint());
            e->y = r.f32();
            e->z = r.f32();
            break;
        case Kind::Pause:
            e->on = r.u8() != 0;
            break;
        case Kind::Delivery:
            e->id = static_cast<int64_t>(r.varint());
            e->value = r.f64();
            break;
        case Kind::SourceRead:
            e->on = r.u8() != 0;
            e->text = r.str();
            break;
        case Kind::WallClock:
            e->value = r.f64();
            break;
        case Kind::Probe:
            e->x = r.f32();
            e->y = r.f32();
            e->z = r.f32();
            break;
        case Kind::PadReset:
        case Kind::ReleaseAll:
        case Kind::Quit:
            break;
    }
    // One check covers all the fields above, since a failure in any of them sticks.
    return r.ok();
}

bool read_frames(const std::string& bytes, size_t begin, size_t end, std::vector<RecordedFrame>* out) {
    Reader r(bytes, begin, end);
    // Carried from frame to frame within this chunk only, matching FrameEncoder::take, which makes
    // the next chunk state its step again.
    double dt = 0;
    while (!r.done()) {
        RecordedFrame f;
        const uint8_t flags = r.u8();
        if (flags & kNewDt) dt = r.f64();
        if (flags & kHasEvents) {
            const uint64_t n = r.varint();
            // An event takes at least one byte, so a count above the chunk's size is false. It is
            // refused before resize can allocate for it.
            if (!r.ok() || n > end - begin) return false;
            f.events.resize(n);
            for (auto& e : f.events)
                if (!read_event(r, &e)) return false;
        }
        f.stepped = (flags & kStepped) != 0;
        // A frame that did not step reads back with 0, but the carried step stays for the next one
        // that does.
        f.dt = f.stepped ? dt : 0;
        if (!r.ok()) return false;
        out->push_back(std::move(f));
    }
    return r.ok();
}

}  // namespace

// The format number goes low byte first, as decode reads it. The header needs a "version" string:
// it is not checked here, but decode refuses a recording without one.
std::string Recording::encode_start(const nlohmann::json& header) {
    Writer w;
    w.bytes().append(kMagic, kMagicSize);
    w.u8(static_cast<uint8_t>(kFormat & 0xFF));
    w.u8(static_cast<uint8_t>(kFormat >> 8));
    return w.bytes() + chunk(kHeaderChunk, header.dump());
}

// Events gather apart from the frames because their count is written ahead of them and is known
// only when frame() closes the frame.
struct FrameEncoder::Buffers {
    Writer frames;
    Writer events;
    size_t count = 0;
    bool have_dt = false;
    double dt = 0;
};

FrameEncoder::FrameEncoder() : b_(std::make_unique<Buffers>()) {}
FrameEncoder::~FrameEncoder() = default;

// True while events wait for their frame; frame() makes it false again.
bool FrameEncoder::has_events() const {
    return b_->count > 0;
}

void FrameEncoder::event(const RecordedEvent& e) {
    write_event(b_->events, e);
    ++b_->count;
}

// Closes a frame with the events given since the last call, so event() comes before the frame() it
// belongs to. Two stepped frames of 0.02 without events write flags 5 and the step, then just
// flags 4. For a frame that did not step, dt is not stored.
void FrameEncoder::frame(double dt, bool stepped) {
    Buffers& b = *b_;
    uint8_t flags = 0;
    if (stepped && (!b.have_dt || dt != b.dt)) flags |= kNewDt;
    if (b.count) flags |= kHasEvents;
    if (stepped) flags |= kStepped;
    b.frames.u8(flags);
    if (flags & kNewDt) {
        b.frames.f64(dt);
        b.dt = dt;
        b.have_dt = true;
    }
    if (flags & kHasEvents) {
        b.frames.varint(b.count);
        b.frames.bytes() += b.events.bytes();
        b.events.bytes().clear();
        b.count = 0;
    }
    ++frames_;
}

// Hands over the finished frames as one chunk. Events still waiting for frame() are not in it;
// they stay for the first frame of the next chunk.
std::string FrameEncoder::take() {
    // Each chunk starts its time steps afresh, so it reads on its own.
    std::string out = chunk(kFramesChunk, b_->frames.bytes());
    b_->frames.bytes().clear();
    b_->have_dt = false;
    return out;
}

std::string Recording::encode_frames(const std::vector<RecordedFrame>& frames) {
    FrameEncoder enc;
    for (const RecordedFrame& f : frames) {
        for (const RecordedEvent& e : f.events) enc.event(e);
        enc.frame(f.dt, f.stepped);
    }
    return enc.take();
}

// The count is that of the whole recording, not of the last chunk; decode compares it with all the
// frames it has read.
std::string Recording::encode_end(uint64_t frame_count) {
    Writer w;
    w.varint(frame_count);
    return chunk(kEndChunk, w.bytes());
}

std::string Recording::encode() const {
    std::string out = encode_start(header);
    for (size_t i = 0; i < frames.size(); i += kFramesPerChunk) {
        const size_t n = std::min(kFramesPerChunk, frames.size() - i);
        out += encode_frames(std::vector<RecordedFrame>(frames.begin() + static_cast<long>(i),
                                                        frames.begin() + static_cast<long>(i + n)));
    }
    return out + encode_end(frames.size());
}

// Fills *out only on success. A recording cut short still succeeds, but without `complete` being
// set, which only a matching end chunk does here.
Status Recording::decode(const std::string& bytes, const std::string& file, Recording* out) {
    auto bad = [&](const std::string& what) { return Status::fail(file + ": " + what); };
    if (bytes.size() < kMagicSize + 2 || bytes.compare(0, kMagicSize, kMagic) != 0)
        return bad("not a recording of this game");
    const uint16_t format = static_cast<uint16_t>(static_cast<uint8_t>(bytes[kMagicSize]) |
                                                  (static_cast<uint8_t>(bytes[kMagicSize + 1]) << 8));
    if (format != kFormat)
        return bad("a recording of format " + std::to_string(format) + "; this game reads format " +
                   std::to_string(kFormat));
    Recording rec;
    bool have_header = false;
    size_t at = kMagicSize + 2;
    while (at < bytes.size()) {
        // A chunk the game was killed in the middle of ends the recording: what came before it stands.
        if (bytes.size() - at < 9) break;
        Reader head(bytes, at, bytes.size());
        const uint8_t type = head.u8();
        const uint32_t len = head.u32();
        // Tested before the cut-off check below; otherwise a damaged length would pass for a
        // recording that was merely cut short.
        if (len > kMaxChunk) return bad("damaged (a chunk at byte " + std::to_string(at) + " is too long)");
        if (bytes.size() - at < 9 + static_cast<size_t>(len)) break;
        Reader tail(bytes, at + 5 + len, at + 9 + len);
        if (tail.u32() != crc32(bytes.data() + at, 5 + len))
            return bad("damaged (the chunk at byte " + std::to_string(at) + " fails its check)");
        const size_t body = at + 5;
        // Moves on before the body is read, so the messages below work from `body`, which lies 5
        // bytes into the chunk.
        at += 9 + len;
        if (!have_header) {
            if (type != kHeaderChunk) return bad("damaged (no header)");
            // With exceptions turned off, broken JSON gives a discarded value, which fails the
            // is_object() test.
            rec.header = nlohmann::json::parse(bytes.begin() + static_cast<long>(body),
                                               bytes.begin() + static_cast<long>(body + len), nullptr, false);
            if (!rec.header.is_object() || !rec.header.contains("version") ||
                !rec.header["version"].is_string())
                return bad("damaged (the header is not a recording's)");
            have_header = true;
        } else if (type == kFramesChunk) {
            if (!read_frames(bytes, body, body + len, &rec.frames))
                return bad("damaged (the frames at byte " + std::to_string(body) + " cannot be read)");
        } else if (type == kEndChunk) {
            Reader r(bytes, body, body + len);
            // varint() has to run first, as ok() reports on that read. Bytes after the end chunk
            // are not looked at.
            if (r.varint() != rec.frames.size() || !r.ok())
                return bad("damaged (it ends with another number of frames than it holds)");
            rec.complete = true;
            break;
        } else {
            return bad("damaged (an unknown chunk at byte " + std::to_string(body - 5) + ")");
        }
    }
    if (!have_header) return bad("damaged (no header)");
    *out = std::move(rec);
    return Status::ok();
}

// Takes the whole file into memory; the path doubles as the name in decode's messages. An empty
// file is refused there for lacking the magic.
Status Recording::load(const std::string& path, Recording* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::fail(path + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return decode(ss.str(), path, out);
}

}  // namespace engine
