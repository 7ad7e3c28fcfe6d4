#include "engine/core/jsonprefetch.h"

#include <utility>

#include "engine/core/jsonfile.h"

namespace engine {

namespace {

// Beyond three workers the game thread, which builds what they parse, is the one waited for.
constexpr unsigned kMaxWorkers = 3;

JsonPrefetch::Parsed parse(const std::string& name) {
    JsonPrefetch::Parsed p;
    p.status = parse_json_asset(name, &p.doc);
    return p;
}

}  // namespace

JsonPrefetch::JsonPrefetch(std::vector<std::string> names) : ahead_(std::move(names), kMaxWorkers, &parse) {}

JsonPrefetch::~JsonPrefetch() = default;

bool JsonPrefetch::take(std::string_view name, nlohmann::json* out, Status* status) {
    Parsed p;
    if (!WorkAhead<Parsed>::take(std::string(name), &p)) return false;
    *out = std::move(p.doc);
    *status = std::move(p.status);
    return true;
}

}  // namespace engine
