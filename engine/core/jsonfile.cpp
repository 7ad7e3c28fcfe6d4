/*
 * Turns JSON text from a packaged asset or a file on disk into a document, or into a message that
 * names the file and line. The asset and disk paths both end in parse_json_text, so they report
 * faults alike. An asset is first asked of JsonPrefetch, and is read and parsed on the calling
 * thread only when that has nothing to give. The parser feeds a small handler that records a
 * fault, and the position is worked out from the text afterwards.
 */
#include "engine/core/jsonfile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/jsonprefetch.h"
#include "engine/platform/assetfiles.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Builds the document as the library's own reader does, but keeps where a fault lies: a number
// outside the double range is reported to the handler with its position, not thrown without one.
class FaultKeepingReader {
public:
    // The false turns off the library builder's own throwing, since faults are recorded here
    // instead.
    explicit FaultKeepingReader(Json* out) : dom_(*out, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(size_t n) { return dom_.start_object(n); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    // A template because the library passes different exception types for syntax and range faults.
    // Returning false ends the parse.
    template <class Exception>
    bool parse_error(size_t byte, const std::string&, const Exception& e) {
        fault_ = JsonFault{};
        fault_->byte = byte;
        fault_->what = e.what();
        fault_->syntax = e.id < 400;  // 1xx: syntax; 406: a number out of range
        return false;
    }

    const std::optional<JsonFault>& fault() const { return fault_; }

private:
    // Builds straight into the document given to the constructor, which must outlive this reader.
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::optional<JsonFault> fault_;
};

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string reason_of(const std::string& what) {
    auto close = what.find("] ");
    return what.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? what.substr(close + 2)
                                                                                : what;
}

}  // namespace

int line_of_byte(std::string_view text, size_t byte) {
    size_t end = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(end), '\n'));
}

// Columns count bytes, not characters. In "ab\ncd" byte 4 follows the newline at 2, giving 4 - 3 +
// 1 = 2. The search starts one byte earlier so that a newline counts on its own line, and byte 0
// is handled apart because 0 - 1 would wrap.
int column_of_byte(std::string_view text, size_t byte) {
    const size_t at = std::min(byte, text.size());
    const size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return static_cast<int>(at - (nl == std::string_view::npos ? 0 : nl + 1)) + 1;
}

std::string asset_label(const std::filesystem::path& file) {
    if (file.is_relative()) return AssetFiles::label(file.generic_string());
    return file.string();
}

std::optional<JsonFault> parse_json_text(std::string_view text, nlohmann::json* out) {
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        JsonFault f;
        f.byte = nul;
        f.line = line_of_byte(text, nul);
        f.column = column_of_byte(text, nul);
        f.what = "a NUL byte in the text";
        f.syntax = false;
        return f;
    }
    // Parsed into a local so that *out stays untouched when there is a fault.
    Json doc;
    FaultKeepingReader reader(&doc);
    try {
        // The result is not needed: a failed parse has left its fault in the reader.
        Json::sax_parse(text, &reader);
    } catch (const Json::exception& e) {
        // The reader keeps every fault it is told of; this is for any the library throws instead.
        JsonFault f;
        f.what = e.what();
        f.syntax = false;
        return f;
    }
    if (auto f = reader.fault()) {
        // The reported position is just past the byte read last.
        const size_t last = f->byte > 0 ? f->byte - 1 : 0;
        f->line = line_of_byte(text, last);
        f->column = column_of_byte(text, last);
        f->what = reason_of(f->what);
        return f;
    }
    *out = std::move(doc);
    return std::nullopt;
}

Status parse_json_text(std::string_view text, const std::string& label, nlohmann::json* out) {
    auto fault = parse_json_text(text, out);
    if (!fault) return Status::ok();
    return Status::fail(label + ":" + std::to_string(fault->line) + ": malformed JSON: " + fault->what);
}

// A taken result is final even when it is a failure: the file is not tried again. In that case
// *out has been overwritten with the null document, so its old content must not be relied on after
// an error.
Status read_json_asset(std::string_view name, nlohmann::json* out) {
    Status taken;
    if (JsonPrefetch::take(name, out, &taken)) return taken;
    return parse_json_asset(name, out);
}

// The prefetch workers call this directly, which keeps them from asking the prefetch for the very
// document they are parsing.
Status parse_json_asset(std::string_view name, nlohmann::json* out) {
    std::string text;
    if (Status s = AssetFiles::read(name, &text); !s) return s;
    return parse_json_text(text, AssetFiles::label(name), out);
}

Status read_json_file(const std::filesystem::path& path, nlohmann::json* out) {
    std::ifstream in(path, std::ios::binary);
    std::string label = path.string();
    if (!in) return Status::fail(label + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_json_text(ss.str(), label, out);
}

}  // namespace engine
