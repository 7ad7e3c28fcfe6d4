/*
 * Lets libvorbisfile treat a byte array as a seekable file, with the position kept between 0 and
 * size by both the read and seek callbacks.
 */
#include "engine/audio/oggmemoryreader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

size_t read_cb(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<OggMemoryReader*>(source);
    if (size == 0) return 0;
    // Only whole items are copied: 10 bytes left at an item size of 4 give 2 items.
    const size_t n = std::min(count, (r->size - r->at) / size);
    if (n > 0) std::memcpy(out, r->data + r->at, n * size);
    r->at += n * size;
    return n;
}

int seek_cb(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<OggMemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(r->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    // Bounding the offset first keeps the sum below from overflowing.
    if (offset > size || offset < -size) return -1;
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                                  : size;
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > size) return -1;
    r->at = static_cast<size_t>(to);
    return 0;
}

long tell_cb(void* source) {
    return static_cast<long>(static_cast<OggMemoryReader*>(source)->at);
}

}  // namespace

ov_callbacks OggMemoryReader::callbacks() {
    // There is no close callback, since the reader does not own the bytes.
    return ov_callbacks{read_cb, seek_cb, nullptr, tell_cb};
}

}  // namespace engine
