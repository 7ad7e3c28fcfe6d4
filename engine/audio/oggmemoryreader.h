#pragma once
// "OggMemoryReader": reads an Ogg file held in memory for libvorbisfile (read, seek within the
// bytes, tell). The whole-clip decoder and the stream both open their files through it.

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

namespace engine {

struct OggMemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;  // bytes
    size_t at = 0;    // the next byte read

    // The callbacks for ov_open_callbacks, with a reader as the data source.
    static ov_callbacks callbacks();
};

}  // namespace engine
