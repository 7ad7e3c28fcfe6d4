#pragma once
// "OggStream": decodes an Ogg Vorbis file a piece at a time, from its bytes in memory, to
// interleaved 16-bit frames. Long clips play through it so that they are never decoded whole.
// A damaged or cut-short file ends the stream early (failed() tells it apart from a clean end);
// no call blocks or loops for longer than the piece asked for.
//
//   OggStream s(bytes);
//   if (Status opened = s.open(); !opened) ...;
//   s.seek(frame);
//   size_t got = s.read(out, frames);   // 0: the end (or a fault)

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/status.h"

namespace engine {

class OggStream {
public:
    explicit OggStream(std::shared_ptr<const std::vector<uint8_t>> bytes);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Reads the headers; a fault says why the file is not a usable Vorbis stream.
    Status open();
    int channels() const { return channels_; }
    int rate() const { return rate_; }  // frames per second
    // The length the file declares (frames); 0 when it cannot tell.
    size_t frames() const { return frames_; }
    // Decodes up to `frames` frames into `out` (frames x channels values); returns how many it
    // wrote, 0 at the end of the stream or after a fault.
    size_t read(int16_t* out, size_t frames);
    // Goes to `frame` from the start; false when the file cannot seek there (the stream then ends).
    bool seek(size_t frame);
    bool failed() const { return failed_; }

    // True when every byte of `bytes` lies in a whole Ogg page whose checksum holds: no damage,
    // no cut inside a page, nothing between pages. Such a file decodes to the length open()
    // reads from its headers; another may decode to less.
    static bool pages_intact(const std::vector<uint8_t>& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    int rate_ = 0;
    size_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace engine
