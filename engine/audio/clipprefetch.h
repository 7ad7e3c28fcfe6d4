#pragma once
// "ClipPrefetch": reads and looks at a known list of Ogg clips (OggProbe) on worker threads ahead
// of the game thread, which takes each one once when it loads that clip. The start-up check loads
// every clip a scene names, one after another: the headers and pages of about a hundred files.
//
// A taken probe is exactly what the game thread would have found (the same code runs), so a clip
// and the fault a file reports are the same, in the order the game thread loads them. A file not
// in the list, or asked for again, is looked at as usual.
//
//   ClipPrefetch ahead(AssetFiles::list("sounds", ".ogg"));   // workers start
//   ... Assets::get<AudioClip>("impacts/wood_1") ...          // taken, or looked at here
//   // ~ClipPrefetch: the workers stop; what was not taken is dropped

#include <string>
#include <vector>

#include "engine/audio/oggprobe.h"
#include "engine/core/workahead.h"

namespace engine {

class ClipPrefetch {
public:
    // Starts the workers (none on a single core; then every clip loads as usual). Only one
    // prefetch runs at a time: a second one made while the first lives does nothing.
    explicit ClipPrefetch(std::vector<std::string> files);
    ~ClipPrefetch();
    ClipPrefetch(const ClipPrefetch&) = delete;
    ClipPrefetch& operator=(const ClipPrefetch&) = delete;

    // For the clip loader: the probe of a listed file not taken yet (waiting for its worker, or
    // made here when none has begun it) and true; false for any other file.
    static bool take(const std::string& file, OggProbe* out);

private:
    WorkAhead<OggProbe> ahead_;
};

}  // namespace engine
