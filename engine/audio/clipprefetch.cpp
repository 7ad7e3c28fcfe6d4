#include "engine/audio/clipprefetch.h"

#include <utility>

namespace engine {

namespace {

// The clips are a small share of the start: two workers keep ahead of the game thread.
constexpr unsigned kMaxWorkers = 2;

}  // namespace

ClipPrefetch::ClipPrefetch(std::vector<std::string> files)
    : ahead_(std::move(files), kMaxWorkers, &OggProbe::run) {}

ClipPrefetch::~ClipPrefetch() = default;

bool ClipPrefetch::take(const std::string& file, OggProbe* out) {
    return WorkAhead<OggProbe>::take(file, out);
}

}  // namespace engine
