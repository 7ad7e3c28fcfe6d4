/*
 * Reads one Ogg file into memory and records what its headers say, returning early at the first
 * failure with the later fields left at their defaults.
 */
#include "engine/audio/oggprobe.h"

#include "engine/audio/audioclip.h"
#include "engine/audio/oggstream.h"
#include "engine/platform/assetfiles.h"

namespace engine {

OggProbe OggProbe::run(const std::string& file) {
    OggProbe p;
    std::string text;
    p.read = static_cast<bool>(AssetFiles::read(file, &text));
    if (!p.read) return p;
    auto bytes = std::make_shared<std::vector<uint8_t>>(text.begin(), text.end());
    text = std::string();
    p.bytes = bytes;
    OggStream probe(p.bytes);
    p.opened = probe.open();
    if (!p.opened) return p;
    p.channels = probe.channels();
    p.rate = probe.rate();
    p.frames = probe.frames();
    // When the clip is long or declares no length, intact stays false because the pages were not
    // checked.
    const bool streamed = static_cast<double>(p.frames) >= AudioClip::kStreamSeconds * p.rate;
    if (p.frames > 0 && !streamed) p.intact = OggStream::pages_intact(*bytes);
    return p;
}

}  // namespace engine
