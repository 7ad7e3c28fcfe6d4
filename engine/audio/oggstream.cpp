/*
 * Decodes an in-memory Ogg Vorbis file to interleaved 16-bit samples through libvorbisfile. open()
 * must succeed first: it checks the layout and fills channels_, rate_ and frames_, which read()
 * relies on. A decode or seek failure sets failed_, after which read() returns 0 and seek()
 * returns false. pages_intact() stands apart: it walks the raw pages with libogg and decodes no
 * audio.
 */
#include "engine/audio/oggstream.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/audio/oggmemoryreader.h"

namespace engine {

namespace {

// Gaps in a row a read may skip before it gives up on the file.
constexpr int kMaxHoles = 64;

}  // namespace

// The reader points into the bytes and the open file keeps a pointer to the reader, so all three
// are kept together for the life of the stream.
struct OggStream::Impl {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    OggMemoryReader reader;
    OggVorbis_File vf{};
    bool open = false;
    ~Impl() {
        // A failed ov_open_callbacks cleans up after itself, so only an opened file is cleared.
        if (open) ov_clear(&vf);
    }
};

OggStream::OggStream(std::shared_ptr<const std::vector<uint8_t>> bytes) : impl_(std::make_unique<Impl>()) {
    // Null bytes become an empty vector, so the next line has something to point at and open()
    // then reports an unreadable file.
    impl_->bytes = bytes ? std::move(bytes) : std::make_shared<const std::vector<uint8_t>>();
    impl_->reader = OggMemoryReader{impl_->bytes->data(), impl_->bytes->size()};
}

OggStream::~OggStream() = default;

Status OggStream::open() {
    auto fail = [&](const std::string& why) {
        failed_ = true;
        return Status::fail(why);
    };
    if (impl_->open) return Status::ok();
    const ov_callbacks callbacks = OggMemoryReader::callbacks();
    if (ov_open_callbacks(&impl_->reader, &impl_->vf, nullptr, 0, callbacks) != 0)
        return fail("not a readable OGG Vorbis file");
    impl_->open = true;
    const vorbis_info* info = ov_info(&impl_->vf, -1);
    if (!info) return fail("not a readable OGG Vorbis file");
    if (info->channels < 1 || info->channels > 2)
        return fail("OGG file has " + std::to_string(info->channels) + " channels (1 or 2 are supported)");
    if (info->rate < 1000 || info->rate > 192000)
        return fail("OGG file has a sample rate of " + std::to_string(info->rate) + " Hz");
    // A chained file must keep one layout throughout: a voice cannot change it as it plays.
    for (long link = 0; link < ov_streams(&impl_->vf); ++link) {
        const vorbis_info* each = ov_info(&impl_->vf, static_cast<int>(link));
        if (!each || each->channels != info->channels || each->rate != info->rate)
            return fail("OGG file changes its channels or rate");
    }
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&impl_->vf, -1);
    // An error code from ov_pcm_total is negative and becomes a length of 0.
    frames_ = total > 0 ? static_cast<size_t>(total) : 0;
    return Status::ok();
}

size_t OggStream::read(int16_t* out, size_t frames) {
    if (!impl_->open || failed_ || frames == 0) return 0;
    const size_t frame_bytes = static_cast<size_t>(channels_) * 2;
    size_t done = 0;
    int holes = 0;
    while (done < frames) {
        const size_t want = std::min<size_t>((frames - done) * frame_bytes, 1 << 16);
        int section = 0;
        const long got =
            ov_read(&impl_->vf, reinterpret_cast<char*>(out + done * static_cast<size_t>(channels_)),
                    static_cast<int>(want), 0, 2, 1, &section);
        // End of the data: the caller gets a short count and failed_ stays unset.
        if (got == 0) break;
        if (got < 0) {
            // Up to 63 gaps in a row are skipped and the 64th fails the stream; a decoded block
            // restarts the count.
            if (got == OV_HOLE && ++holes < kMaxHoles) continue;
            failed_ = true;
            break;
        }
        holes = 0;
        // A chained file that changes its layout cannot go on in the same voice.
        const vorbis_info* now = ov_info(&impl_->vf, section);
        if (!now || now->channels != channels_ || now->rate != rate_) {
            failed_ = true;
            break;
        }
        // Stereo has 4 bytes per frame, so 4096 bytes add 1024 frames.
        done += static_cast<size_t>(got) / frame_bytes;
    }
    return done;
}

bool OggStream::seek(size_t frame) {
    if (!impl_->open || failed_) return false;
    if (ov_pcm_seek(&impl_->vf, static_cast<ogg_int64_t>(frame)) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

bool OggStream::pages_intact(const std::vector<uint8_t>& bytes) {
    // libogg takes sizes as long, so a larger buffer is refused.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<long>::max())) return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool intact = false;
    if (char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()))) {
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_page page;
        size_t whole = 0;
        // A page comes back with its size; bytes skipped (a bad checksum, no page there) come
        // back negative, and a page cut short asks for more (0).
        for (long got; whole < bytes.size() && (got = ogg_sync_pageseek(&sync, &page)) > 0;)
            whole += static_cast<size_t>(got);
        // Damage, a truncated last page or trailing junk leaves the sum short: whole pages of 58
        // and 4000 bytes in a 4100-byte file give 4058.
        intact = whole == bytes.size();
    }
    ogg_sync_clear(&sync);
    return intact;
}

}  // namespace engine
