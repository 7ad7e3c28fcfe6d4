#pragma once
// How the two simulated ad networks behave, from the ads file (--ads; default: the bundled
// assets/settings/ads.json):
//
//   { "direct":    { "defaults": { "fill": true, "latency": 0.5, "duration": 5, "watched": true },
//                    "kinds":    { "appopen": { "fill": false, "code": 3, "message": "No fill" } },
//                    "units":    { "unit-a": { "fill": false, "code": 2, "message": "Network error" } } },
//     "mediation": { "defaults": { ... }, "kinds": { ... }, "units": { ... } } }
//
// Kinds: banner, rect, interstitial, rewarded, appopen. A unit's entry overrides its kind's, which
// overrides the network's defaults, which override the built-in ones (AdBehaviour). The mediation
// network has no ad unit identifiers of its own: its units are its placements, DefaultBanner,
// DefaultInterstitial and DefaultRewardedVideo. Every section and key is optional; any other key, a
// value of the wrong type, a negative time or a file that is not JSON is refused with one line that
// names the file, the line and the key.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

enum class AdNet { Direct, Mediation };
enum class AdKind { Banner, Rect, Interstitial, Rewarded, AppOpen };
inline constexpr int kAdKindCount = 5;

const char* ad_net_name(AdNet net);     // "direct", "mediation"
const char* ad_kind_name(AdKind kind);  // "banner", "rect", "interstitial", "rewarded", "appopen"

// What one load or show of an ad unit does.
struct AdBehaviour {
    bool fill = true;                 // false: every load fails with code and message
    int code = 3;                     // the failure's code
    std::string message = "No fill";  // the failure's message
    double latency = 0.5;             // seconds from a load request to its answer
    double duration = 5.0;            // seconds a full-screen ad shows
    bool watched = true;              // false: a rewarded ad closes half-way, before it pays
};

class AdsConfig {
public:
    static constexpr const char* kBundledName = "settings/ads.json";
    static std::filesystem::path bundled_file();

    // Parses the text of an ads file; `label` names it in messages.
    static Status parse(std::string_view text, const std::string& label, AdsConfig* out);
    static Status load(const std::filesystem::path& file, AdsConfig* out);
    // Loads the file named by --ads, or the bundled one (from the package) when `file` is empty.
    static Status load_or_bundled(const std::string& file, AdsConfig* out);
    // For the app, before the run: the file named by --ads (empty: the bundled one) is readable and
    // well-formed.
    static Status check_file(const std::string& file);

    AdBehaviour resolve(AdNet net, AdKind kind, std::string_view unit) const;

private:
    struct Entry {
        std::optional<bool> fill;
        std::optional<int> code;
        std::optional<std::string> message;
        std::optional<double> latency;
        std::optional<double> duration;
        std::optional<bool> watched;
        void apply_to(AdBehaviour& b) const;
    };
    struct Network {
        Entry defaults;
        std::array<Entry, kAdKindCount> kinds;
        std::map<std::string, Entry, std::less<>> units;
    };
    std::array<Network, 2> nets_;
};

}  // namespace engine
