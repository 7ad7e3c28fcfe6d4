#pragma once
// A remote-settings document: one JSON object whose values are texts, booleans or integers.
//
//   {"Android_Priority": 1, "Android_Ads": false, "HCP_no": "unit-a"}
//
// Anything else (a float, null, an array, an object, a document that is not an object, one that is
// not JSON, or one larger than kMaxBytes) is refused as a whole. Error messages name the line and
// the key at fault but never quote a value, since settings may hold identifiers that are not for logs.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/status.h"

namespace engine {

class SettingsDocument {
public:
    using Value = std::variant<std::string, bool, int64_t>;
    static constexpr size_t kMaxBytes = 64 * 1024;

    // Parses `text`; on failure `out` is left as it was and the message reads "line N: what".
    static Status parse(std::string_view text, SettingsDocument* out);

    // The value of `key`, or null when the document does not hold it.
    const Value* find(std::string_view key) const;
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

private:
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
