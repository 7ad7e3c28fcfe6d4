#pragma once
// "JsonPrefetch": parses a known list of JSON assets on worker threads ahead of the game thread,
// which takes each document once through read_json_asset. The start-up check reads every scene,
// template, model and animation: parsing them one after another was a fifth of the start.
//
// What a taken document holds, and the fault a file reports, are exactly what read_json_asset
// would give (the same code parses it); faults reach the caller in the order it asks, so the
// first fault found is the same one. A name not in the list, or asked for again, is read as usual.
//
//   JsonPrefetch ahead(AssetFiles::list("templates", ".json"));   // workers start
//   ... read_json_asset("templates/door.json", &doc) ...          // taken, or parsed here
//   // ~JsonPrefetch: the workers stop; what was not taken is dropped

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"
#include "engine/core/workahead.h"

namespace engine {

class JsonPrefetch {
public:
    // Starts the workers (none on a single core; then every read happens as usual). Only one
    // prefetch runs at a time: a second one made while the first lives does nothing.
    explicit JsonPrefetch(std::vector<std::string> names);
    ~JsonPrefetch();
    JsonPrefetch(const JsonPrefetch&) = delete;
    JsonPrefetch& operator=(const JsonPrefetch&) = delete;

    // For read_json_asset: the document of a listed asset not taken yet (waiting for its worker,
    // or parsing it here when none has begun it) and true; false for any other name.
    static bool take(std::string_view name, nlohmann::json* out, Status* status);

    struct Parsed {
        nlohmann::json doc;
        Status status;
    };

private:
    WorkAhead<Parsed> ahead_;
};

}  // namespace engine
