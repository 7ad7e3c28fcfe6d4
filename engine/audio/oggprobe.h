#pragma once
// "OggProbe": what loading an Ogg clip learns from its file before it makes the clip: the bytes,
// the layout and declared length from the headers, and whether every page is whole. Loading does
// this for each clip a scene names; ClipPrefetch does it on worker threads ahead of the game
// thread, which then only makes the clip (its id in the game thread's order).
//
//   OggProbe p = OggProbe::run("sounds/ui/click.ogg");
//   if (!p.read) ...;                 // the file cannot be read
//   if (!p.opened) ...p.opened...;    // the headers' fault

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/status.h"

namespace engine {

struct OggProbe {
    bool read = false;  // the file was read
    Status opened;      // the headers' fault, or ok
    int channels = 0;
    int rate = 0;         // frames per second
    size_t frames = 0;    // the length the file declares
    bool intact = false;  // every page whole (looked at only for a short clip that declares a length)
    std::shared_ptr<const std::vector<uint8_t>> bytes;

    // Reads and looks at the asset `file` ("sounds/....ogg"), from any thread.
    static OggProbe run(const std::string& file);
};

}  // namespace engine
