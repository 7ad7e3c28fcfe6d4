/*
 * Turns JSON input settings into an InputConfig and lays a player's partial document over an
 * existing one. Both paths share the readers for name lists and axes, and both fill a separate
 * InputConfig that replaces the target only after the last check has passed. Buttons are handled
 * before axes and keys, because those two may name only known buttons. Faults in a bundled or
 * plain settings document are reported by label and entry; an override also needs the raw text,
 * from which the line of the faulty key is found.
 */
#include "engine/input/inputconfig.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/assets.h"
#include "engine/core/fields.h"
#include "engine/core/jsonlines.h"
#include "engine/core/scene_builder.h"

namespace engine {

namespace {

using Json = nlohmann::json;

Status bad(const std::string& where, const Json& j, const std::string& expected) {
    return Status::fail(where + ": " + fields::type_error(j, expected));
}

// Replaces the list instead of adding to it. An empty array is accepted, an empty name is not. On
// failure `out` may already hold the names before the bad one.
Status read_names(const Json& j, const std::string& where, std::vector<std::string>* out) {
    if (!j.is_array()) return bad(where, j, "a list of names");
    out->clear();
    for (const auto& e : j) {
        if (!e.is_string() || e.get<std::string>().empty()) return bad(where, j, "a list of names");
        out->push_back(e.get<std::string>());
    }
    return Status::ok();
}

// Writes only the fields whose keys are present, so what the caller passes in acts as the
// defaults: AxisConfig's own values in parse, the existing axis in apply_override. A fault can
// leave earlier fields already changed, so `a` must belong to a configuration the caller can drop.
Status read_axis(const Json& j, const std::string& where, AxisConfig* a) {
    if (!j.is_object()) return bad(where, j, "an object");
    for (auto& [key, v] : j.items()) {
        std::string at = where + "/" + key;
        if (key == "positive" || key == "negative") {
            Status s = read_names(v, at, key == "positive" ? &a->positive : &a->negative);
            if (!s) return s;
        } else if (key == "sensitivity" || key == "gravity" || key == "dead") {
            if (!v.is_number() || v.get<double>() < 0) return bad(at, v, "a number of 0 or more");
            float f = v.get<float>();
            (key == "sensitivity" ? a->sensitivity : key == "gravity" ? a->gravity : a->dead) = f;
        } else if (key == "snap" || key == "analog") {
            if (!v.is_boolean()) return bad(at, v, "a bool");
            (key == "snap" ? a->snap : a->analog) = v.get<bool>();
        } else {
            return Status::fail(at +
                                ": unknown key (expected positive, negative, sensitivity, gravity, dead, "
                                "snap, analog)");
        }
    }
    // Checked after the loop because the keys can come in any order. A digital axis moves by
    // sensitivity times the frame time, so with 0 it would never leave 0.
    if (!a->analog && a->sensitivity <= 0)
        return Status::fail(where + "/sensitivity: a digital axis needs a sensitivity above 0");
    return Status::ok();
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold for non-ASCII bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A fault of the player's file, at the line of the key at `path` (line 1 for the whole document).
Status at_line(const std::string& label, const JsonLines& lines, const std::vector<std::string>& path,
               const std::string& what) {
    return Status::fail(lines.at(label, path) + what);
}

}  // namespace

// The pointer goes into `axes`, so it must not be kept across a change to that vector.
const AxisConfig* InputConfig::axis(const std::string& name) const {
    for (const auto& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}

Status InputConfig::parse(const Json& doc, const std::string& label, InputConfig* out) {
    if (!doc.is_object()) return bad(label, doc, "an object with buttons, axes and keys");
    InputConfig cfg;
    for (auto& [key, v] : doc.items())
        if (key != "buttons" && key != "axes" && key != "keys")
            return Status::fail(label + ": " + key + ": unknown key (expected buttons, axes, keys)");
    if (doc.contains("buttons")) {
        Status s = read_names(doc["buttons"], label + ": buttons", &cfg.buttons);
        if (!s) return s;
    }
    // The set drops repeats, so a size difference shows a duplicate: Jump, Fire1, Jump gives 2
    // names against 3. The axes and keys below are checked against it too; without a "buttons"
    // list it is empty and any button they name is refused.
    std::set<std::string> buttons(cfg.buttons.begin(), cfg.buttons.end());
    if (buttons.size() != cfg.buttons.size())
        return Status::fail(label + ": buttons: a name is listed twice");
    if (doc.contains("axes")) {
        const Json& axes = doc["axes"];
        if (!axes.is_object()) return bad(label + ": axes", axes, "an object of axes by name");
        for (auto& [name, j] : axes.items()) {
            std::string where = label + ": axes/" + name;
            AxisConfig a;
            a.name = name;
            Status s = read_axis(j, where, &a);
            if (!s) return s;
            for (const auto* list : {&a.positive, &a.negative})
                for (const auto& b : *list)
                    if (!buttons.count(b))
                        return Status::fail(where + ": '" + b + "' is not one of the buttons");
            cfg.axes.push_back(std::move(a));
        }
    }
    if (doc.contains("keys")) {
        const Json& keys = doc["keys"];
        if (!keys.is_object()) return bad(label + ": keys", keys, "an object of buttons by key name");
        for (auto& [key, j] : keys.items()) {
            std::string where = label + ": keys/" + key;
            std::vector<std::string> names;
            // A lone string stands for a list of one. An empty string skips the check in
            // read_names but still fails below, since no button can have an empty name.
            if (j.is_string())
                names.push_back(j.get<std::string>());
            else if (Status s = read_names(j, where, &names); !s)
                return s;
            for (const auto& b : names)
                if (!buttons.count(b)) return Status::fail(where + ": '" + b + "' is not one of the buttons");
            cfg.keys[key] = std::move(names);
        }
    }
    *out = std::move(cfg);
    return Status::ok();
}

Status InputConfig::load(const std::filesystem::path& file, InputConfig* out) {
    Json doc;
    Status s = read_json_file(file, &doc);
    if (!s) return s;
    return parse(doc, file.string(), out);
}

// `text` must be the text `doc` was parsed from, or the line numbers in the messages will not fit.
Status InputConfig::apply_override(const Json& doc, const std::string& label, const std::string& text) {
    const JsonLines lines(text);
    if (!doc.is_object()) return at_line(label, lines, {}, fields::type_error(doc, "an object"));
    InputConfig cfg = *this;
    for (auto& [key, v] : doc.items())
        if (key != "buttons" && key != "axes" && key != "keys")
            return at_line(label, lines, {key}, key + ": unknown key (expected buttons, axes, keys)");
    std::set<std::string> buttons(cfg.buttons.begin(), cfg.buttons.end());
    if (doc.contains("buttons")) {
        std::vector<std::string> added;
        if (Status s = read_names(doc["buttons"], "buttons", &added); !s)
            return at_line(label, lines, {"buttons"}, s.message());
        // insert reports true only for a new name, so a button that exists already or is listed
        // twice is skipped here, where parse would refuse a repeat.
        for (const auto& b : added)
            if (buttons.insert(b).second) cfg.buttons.push_back(b);
    }
    if (doc.contains("axes")) {
        const Json& axes = doc["axes"];
        if (!axes.is_object())
            return at_line(label, lines, {"axes"},
                           "axes: " + fields::type_error(axes, "an object of axes by name"));
        for (auto& [name, j] : axes.items()) {
            AxisConfig* a = nullptr;
            for (auto& e : cfg.axes)
                if (e.name == name) a = &e;
            // An unknown axis starts from AxisConfig's defaults, which make it digital with
            // sensitivity 3. The pointer is taken after push_back because growing the vector can
            // move its elements.
            if (!a) {
                cfg.axes.push_back(AxisConfig{});
                a = &cfg.axes.back();
                a->name = name;
            }
            // Fields the player leaves out keep their values: a document giving only sensitivity 5
            // leaves a gravity of 3 alone. A "positive" or "negative" list that is given replaces
            // the old list whole.
            if (Status s = read_axis(j, "axes/" + name, a); !s)
                return at_line(label, lines, {"axes", name}, s.message());
            for (const auto* list : {&a->positive, &a->negative})
                for (const auto& b : *list)
                    if (!buttons.count(b))
                        return at_line(label, lines, {"axes", name},
                                       "axes/" + name + ": '" + b + "' is not one of the buttons");
        }
    }
    if (doc.contains("keys")) {
        const Json& keys = doc["keys"];
        if (!keys.is_object())
            return at_line(label, lines, {"keys"},
                           "keys: " + fields::type_error(keys, "an object of buttons by key name"));
        for (auto& [key, j] : keys.items()) {
            const std::string where = "keys/" + key;
            std::vector<std::string> names;
            // Null, an empty string and an empty list fall through both branches and leave `names`
            // empty, which unbinds the key below. Other values that are not strings go to
            // read_names, which reports what is wrong with them.
            if (j.is_string() && !j.get<std::string>().empty())
                names.push_back(j.get<std::string>());
            else if (!j.is_null() && !(j.is_string() || (j.is_array() && j.empty())))
                if (Status s = read_names(j, where, &names); !s)
                    return at_line(label, lines, {"keys", key}, s.message());
            for (const auto& b : names)
                if (!buttons.count(b))
                    return at_line(label, lines, {"keys", key},
                                   where + ": '" + b + "' is not one of the buttons");
            // Key names are matched without regard to case: the player's spelling replaces ours.
            // (a plain copy of the key: lambdas capture it on every compiler)
            const std::string spelled = lower(key);
            // Erasing has to come before the insertion and also runs for an unbound key. With
            // "Left Shift" bound, an entry "left shift" removes it and is then the only one left.
            // Should the document itself hold both spellings, the one visited last wins.
            std::erase_if(cfg.keys, [&spelled](const auto& e) { return lower(e.first) == spelled; });
            if (!names.empty()) cfg.keys[key] = std::move(names);
        }
    }
    *this = std::move(cfg);
    return Status::ok();
}

Status InputConfig::load_override(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::fail(file.string() + ": cannot be read");
    std::stringstream buf;
    // The raw text is kept beside the parsed document because the JSON values alone do not tell
    // which line they came from.
    buf << in.rdbuf();
    Json doc;
    if (Status s = read_json_file(file, &doc); !s) return s;
    return apply_override(doc, file.string(), buf.str());
}

Status InputConfig::load_bundled(InputConfig* out) {
    constexpr const char* kBundled = "settings/input.json";
    Json doc;
    Status s = read_json_asset(kBundled, &doc);
    if (!s) return s;
    return parse(doc, asset_label(kBundled), out);
}

}  // namespace engine
