/*
 * Reads the ads file into layers of optional overrides and combines them into the behaviour of one
 * ad unit. Text from a named file or the bundled asset goes through the same parse, which checks
 * each section and stops at the first error. Parsing fills a local configuration that replaces the
 * caller's only on success. Afterwards resolve starts from the built-in behaviour and lays the
 * matching entries over it.
 */
#include "engine/sdk/adconfig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/jsonfile.h"
#include "engine/core/jsonlines.h"
#include "engine/sdk/atomicfile.h"

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr size_t kMaxBytes = 256 * 1024;
// Upper limit for latency and duration, itself allowed.
constexpr double kMaxSeconds = 3600.0;

// The order must follow AdNet: ad_net_name indexes this table by the enum's value, and parse uses
// a name's position here as the index into nets_.
const char* const kNetNames[] = {"direct", "mediation"};
// Must keep AdKind's order and hold kAdKindCount names, since a position here also indexes a
// network's kinds array.
const char* const kKindNames[] = {"banner", "rect", "interstitial", "rewarded", "appopen"};

// Ties an error to its place in the text: it keeps the label and the line lookup, so the readers
// below need to pass only the path of keys they followed.
class Checker {
public:
    Checker(std::string_view text, const std::string& label) : label_(label), lines_(text) {}

    // The path direct, kinds, banner is written as "direct.kinds.banner: " after the line's
    // position; an empty path, used for the document itself, adds no key.
    Status fail(const std::vector<std::string>& path, const std::string& what) const {
        std::string dotted;
        for (const auto& p : path) dotted += (dotted.empty() ? "" : ".") + p;
        return Status::fail(lines_.at(label_, path) + (dotted.empty() ? "" : dotted + ": ") + what);
    }

private:
    std::string label_;
    JsonLines lines_;
};

// Keeps a quoted value within 40 bytes so that a large object cannot swamp the one-line message:
// longer text is cut to 37 and given three dots.
std::string shown(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 40) {
        s.resize(37);
        s += "...";
    }
    return s;
}

Status read_seconds(const Json& j, const std::vector<std::string>& path, const Checker& ck,
                    std::optional<double>* out) {
    // The type test must come first, because get<double>() throws on a value that is not a number.
    // The output is set only once the value has passed.
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0 ||
        j.get<double>() > kMaxSeconds)
        return ck.fail(path, "expected seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)) +
                                 ", got " + shown(j));
    *out = j.get<double>();
    return Status::ok();
}

Status read_bool(const Json& j, const std::vector<std::string>& path, const Checker& ck,
                 std::optional<bool>* out) {
    if (!j.is_boolean()) return ck.fail(path, "expected true or false, got " + shown(j));
    *out = j.get<bool>();
    return Status::ok();
}

}  // namespace

const char* ad_net_name(AdNet net) {
    return kNetNames[static_cast<int>(net)];
}

const char* ad_kind_name(AdKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

// Absent fields leave b as the earlier layer set it, so an entry holding only a latency changes
// nothing else.
void AdsConfig::Entry::apply_to(AdBehaviour& b) const {
    if (fill) b.fill = *fill;
    if (code) b.code = *code;
    if (message) b.message = *message;
    if (latency) b.latency = *latency;
    if (duration) b.duration = *duration;
    if (watched) b.watched = *watched;
}

std::filesystem::path AdsConfig::bundled_file() {
    return kBundledName;
}

// On failure *out keeps its previous contents, even when earlier sections were read without error.
Status AdsConfig::parse(std::string_view text, const std::string& label, AdsConfig* out) {
    Json doc;
    if (Status s = parse_json_text(text, label, &doc); !s) return s;
    Checker ck(text, label);
    if (!doc.is_object())
        return ck.fail({}, "expected an object with the sections \"direct\" and \"mediation\"");

    AdsConfig cfg;
    // Shared by defaults, kinds and units, which take the same keys. It may leave an entry half
    // filled when it fails, which does no harm because the whole of cfg is then dropped.
    auto read_entry = [&](const Json& j, std::vector<std::string> path, Entry* e) -> Status {
        if (!j.is_object()) return ck.fail(path, "expected an object, got " + shown(j));
        for (const auto& [key, v] : j.items()) {
            auto at = path;
            at.push_back(key);
            Status s;
            if (key == "fill") {
                s = read_bool(v, at, ck, &e->fill);
            } else if (key == "watched") {
                s = read_bool(v, at, ck, &e->watched);
            } else if (key == "latency") {
                s = read_seconds(v, at, ck, &e->latency);
            } else if (key == "duration") {
                s = read_seconds(v, at, ck, &e->duration);
            } else if (key == "code") {
                // The integer test also refuses a number written as 3.0, which the JSON library
                // holds as floating point.
                if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
                    v.get<int64_t>() > std::numeric_limits<int>::max())
                    s = ck.fail(at, "expected a whole number, got " + shown(v));
                else
                    e->code = static_cast<int>(v.get<int64_t>());
            } else if (key == "message") {
                if (!v.is_string())
                    s = ck.fail(at, "expected a text, got " + shown(v));
                else
                    e->message = v.get<std::string>();
            } else {
                s = ck.fail(at, "unknown key (fill, code, message, latency, duration, watched)");
            }
            if (!s) return s;
        }
        return Status::ok();
    };

    for (const auto& [net_name, net] : doc.items()) {
        auto net_it = std::find(std::begin(kNetNames), std::end(kNetNames), net_name);
        if (net_it == std::end(kNetNames)) return ck.fail({net_name}, "unknown section (direct, mediation)");
        if (!net.is_object()) return ck.fail({net_name}, "expected an object, got " + shown(net));
        // The name's position in the table picks the network, so "mediation" at position 1 fills
        // nets_[1].
        Network& n = cfg.nets_[static_cast<size_t>(net_it - std::begin(kNetNames))];
        for (const auto& [part, body] : net.items()) {
            if (part == "defaults") {
                if (Status s = read_entry(body, {net_name, part}, &n.defaults); !s) return s;
            } else if (part == "kinds" || part == "units") {
                if (!body.is_object())
                    return ck.fail({net_name, part}, "expected an object, got " + shown(body));
                for (const auto& [name, entry] : body.items()) {
                    std::vector<std::string> at{net_name, part, name};
                    if (part == "units") {
                        if (name.empty()) return ck.fail(at, "an ad unit needs a name");
                        // Unit names are free text, so this branch skips the kind lookup below.
                        // Indexing creates the entry; an empty object leaves one that overrides
                        // nothing.
                        if (Status s = read_entry(entry, at, &n.units[name]); !s) return s;
                        continue;
                    }
                    auto kind_it = std::find(std::begin(kKindNames), std::end(kKindNames), name);
                    if (kind_it == std::end(kKindNames))
                        return ck.fail(at, "unknown kind (banner, rect, interstitial, rewarded, appopen)");
                    Entry* e = &n.kinds[static_cast<size_t>(kind_it - std::begin(kKindNames))];
                    if (Status s = read_entry(entry, at, e); !s) return s;
                }
            } else {
                return ck.fail({net_name, part}, "unknown key (defaults, kinds, units)");
            }
        }
    }
    *out = std::move(cfg);
    return Status::ok();
}

Status AdsConfig::load(const std::filesystem::path& file, AdsConfig* out) {
    std::string text;
    // The reader's message gets the file name put in front here, whereas parse receives the name
    // as its label.
    if (Status s = read_file_bounded(file, kMaxBytes, &text); !s)
        return Status::fail(file.string() + ": " + s.message());
    return parse(text, file.string(), out);
}

Status AdsConfig::load_or_bundled(const std::string& file, AdsConfig* out) {
    if (!file.empty()) return load(file, out);
    std::string text;
    if (Status s = read_asset_bounded(kBundledName, kMaxBytes, &text); !s) return s;
    return parse(text, asset_label(kBundledName), out);
}

// Runs the real load and discards the result, so the check and a later load apply the same rules.
Status AdsConfig::check_file(const std::string& file) {
    AdsConfig unused;
    return load_or_bundled(file, &unused);
}

// Entries are applied from the general to the specific, each overwriting the last. With the
// header's example, unit-a as an app-open ad first gets code 3 and "No fill" from its kind, then
// code 2 and "Network error" from its unit, while latency stays 0.5 from the defaults. A unit not
// listed simply keeps its kind's behaviour.
AdBehaviour AdsConfig::resolve(AdNet net, AdKind kind, std::string_view unit) const {
    const Network& n = nets_[static_cast<size_t>(net)];
    AdBehaviour b;
    n.defaults.apply_to(b);
    n.kinds[static_cast<size_t>(kind)].apply_to(b);
    if (auto it = n.units.find(unit); it != n.units.end()) it->second.apply_to(b);
    return b;
}

}  // namespace engine
