/*
 * Turns a JSON document into a controller whose parameters and states are referred to by index.
 * parse() reads the sections in the order they depend on each other: parameters, states, default,
 * transitions. The first problem found by its checks ends the parse with a message, and the
 * half-built controller is dropped. Animator relies on what is settled here: unique names,
 * ascending blend thresholds, resolved indices and "any" transitions ahead of the others.
 * read_field() and the asset loader go through the shared JSON asset helpers.
 */
#include "engine/anim/animatorcontroller.h"

#include <algorithm>

#include "engine/anim/jsonasset.h"

namespace engine {

namespace {

// Puts the field path into a message, so a bad clip in the third state reads: field
// 'states[2].clip': and then the cause.
std::string at(const std::string& field, const std::string& what) {
    return "field '" + field + "': " + what;
}

// Returns an empty string on success, otherwise the message. After a failure *out may hold the
// entries read so far; parse() then drops the whole controller.
std::string read_parameters(const nlohmann::json& j, std::vector<AnimatorParamDef>* out) {
    if (!j.is_array()) return at("parameters", "expected a list of {name, type, default}");
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& p = j[i];
        std::string label = "parameters[" + std::to_string(i) + "]";
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
            return at(label, "expected an object with a name");
        AnimatorParamDef def;
        def.name = p["name"].get<std::string>();
        std::string type = p.value("type", std::string("float"));
        if (type == "bool")
            def.type = AnimatorParamType::Bool;
        else if (type == "float")
            def.type = AnimatorParamType::Float;
        else if (type == "int")
            def.type = AnimatorParamType::Int;
        else if (type == "trigger")
            def.type = AnimatorParamType::Trigger;
        else
            return at(label + ".type", "expected bool, float, int or trigger, got \"" + type + "\"");
        // The default must match the type: an int takes 3 but not 3.0, a float takes both, and a
        // bool or trigger takes only true or false. A trigger with default true starts out set.
        if (p.contains("default")) {
            const auto& d = p["default"];
            if (d.is_boolean() &&
                (def.type == AnimatorParamType::Bool || def.type == AnimatorParamType::Trigger))
                def.default_value = d.get<bool>() ? 1.0f : 0.0f;
            else if (d.is_number() && def.type == AnimatorParamType::Float)
                def.default_value = d.get<float>();
            else if (d.is_number_integer() && def.type == AnimatorParamType::Int)
                def.default_value = static_cast<float>(d.get<int>());
            else
                return at(label + ".default", "does not fit the type " + type + ": " + d.dump());
        }
        // Lookups by name return the first match, so a second entry of the same name could not be
        // reached.
        for (const auto& other : *out)
            if (other.name == def.name) return at(label, "parameter '" + def.name + "' is declared twice");
        out->push_back(std::move(def));
    }
    return {};
}

}  // namespace

// The index is also the parameter's place in an Animator's params_, which copies this list in the
// same order. -1 means no such name.
int AnimatorController::find_parameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// parse() also calls this while states_ is still filling, where -1 means the name is free.
int AnimatorController::find_state(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

Result<std::unique_ptr<AnimatorController>> AnimatorController::parse(const nlohmann::json& doc,
                                                                      const std::string& name) {
    auto fail = [](std::string msg) { return Status::fail(std::move(msg)); };
    if (!doc.is_object()) return fail("expected a controller object with parameters, states and transitions");
    auto c = std::make_unique<AnimatorController>();
    c->name_ = name.empty() ? "inline" : name;
    // A misspelt section such as "transition" is reported here instead of being ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "parameters" && it.key() != "states" && it.key() != "transitions" &&
            it.key() != "default")
            return fail(at(it.key(), "unknown key (expected parameters, default, states or transitions)"));
    if (doc.contains("parameters")) {
        std::string err = read_parameters(doc["parameters"], &c->parameters_);
        if (!err.empty()) return fail(err);
    }

    // An empty list is refused because Animator enters the default state as soon as it is enabled
    // and indexes the states with it.
    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
        return fail(at("states", "expected a list of at least one state"));
    const auto& states = doc["states"];
    for (size_t i = 0; i < states.size(); ++i) {
        const auto& s = states[i];
        std::string label = "states[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
            return fail(at(label, "expected an object with a name"));
        AnimatorStateDef def;
        def.name = s["name"].get<std::string>();
        if (c->find_state(def.name) >= 0)
            return fail(at(label, "state '" + def.name + "' is declared twice"));
        if (s.contains("speed")) {
            if (!s["speed"].is_number()) return fail(at(label + ".speed", "expected a number"));
            def.speed = s["speed"].get<float>();
        }
        // A state may have neither clip nor blend: Animator then gives it length 0 and samples
        // nothing for it. If it has both, Animator plays the clip.
        if (s.contains("clip")) {
            std::string err = AnimationClip::read_field(s["clip"], &def.clip);
            if (!err.empty()) return fail(at(label + ".clip", err));
        }
        if (s.contains("blend")) {
            const auto& b = s["blend"];
            if (!b.is_object() || !b.contains("parameter") || !b["parameter"].is_string() ||
                !b.contains("clips") || !b["clips"].is_array() || b["clips"].empty())
                return fail(at(label + ".blend", "expected {parameter, clips: [{clip, threshold}, ...]}"));
            std::string pname = b["parameter"].get<std::string>();
            // An unknown name gives -1, so the sign must be tested before the index is used to
            // look at the type.
            def.blend_parameter = c->find_parameter(pname);
            if (def.blend_parameter < 0 ||
                c->parameters_[def.blend_parameter].type != AnimatorParamType::Float)
                return fail(
                    at(label + ".blend.parameter", "'" + pname + "' is not a declared float parameter"));
            for (size_t k = 0; k < b["clips"].size(); ++k) {
                const auto& e = b["clips"][k];
                std::string elabel = label + ".blend.clips[" + std::to_string(k) + "]";
                if (!e.is_object() || !e.contains("clip") || !e.contains("threshold") ||
                    !e["threshold"].is_number())
                    return fail(at(elabel, "expected {clip, threshold}"));
                AnimatorBlendEntry entry;
                entry.threshold = e["threshold"].get<float>();
                std::string err = AnimationClip::read_field(e["clip"], &entry.clip);
                if (!err.empty()) return fail(at(elabel + ".clip", err));
                // state_length() and sample_state() follow the clips of blend entries without a
                // null test, so an entry must not get through without one.
                if (!entry.clip) return fail(at(elabel + ".clip", "a blend entry needs a clip"));
                def.blend.push_back(entry);
            }
            // blend_weights() takes the first and last entries as the ends of the range. Clips
            // listed at 4, 0, 2 end up as 0, 2, 4; equal thresholds keep their file order.
            std::stable_sort(def.blend.begin(), def.blend.end(),
                             [](const AnimatorBlendEntry& a, const AnimatorBlendEntry& b) {
                                 return a.threshold < b.threshold;
                             });
        }
        c->states_.push_back(std::move(def));
    }

    // Read after the states, so it may name any of them. Without the key default_state_ keeps its
    // initial value.
    if (doc.contains("default")) {
        if (!doc["default"].is_string()) return fail(at("default", "expected a state name"));
        c->default_state_ = c->find_state(doc["default"].get<std::string>());
        if (c->default_state_ < 0) return fail(at("default", "no state named " + doc["default"].dump()));
    }

    // All states are known by now, so a transition may lead to one listed before or after its
    // source.
    if (doc.contains("transitions")) {
        const auto& ts = doc["transitions"];
        if (!ts.is_array()) return fail(at("transitions", "expected a list"));
        for (size_t i = 0; i < ts.size(); ++i) {
            const auto& t = ts[i];
            std::string label = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object() || !t.contains("from") || !t["from"].is_string() || !t.contains("to") ||
                !t["to"].is_string())
                return fail(at(label, "expected an object with from and to"));
            AnimatorTransition tr;
            std::string from = t["from"].get<std::string>();
            // The word "any" leaves tr.from at its initial value; the partition below and
            // run_transitions() tell such transitions by a negative from.
            if (from != "any") {
                tr.from = c->find_state(from);
                if (tr.from < 0) return fail(at(label + ".from", "no state named '" + from + "'"));
            }
            tr.to = c->find_state(t["to"].get<std::string>());
            if (tr.to < 0) return fail(at(label + ".to", "no state named " + t["to"].dump()));
            // A duration of 0 is allowed and makes Animator jump instead of fade.
            if (t.contains("duration")) {
                if (!t["duration"].is_number() || t["duration"].get<double>() < 0)
                    return fail(at(label + ".duration", "expected seconds, 0 or more"));
                tr.duration = t["duration"].get<float>();
            }
            // Negative values are refused because run_transitions() reads a negative exit_time as
            // no exit time. A value of 0.5 means half way through the state.
            if (t.contains("exit_time")) {
                if (!t["exit_time"].is_number() || t["exit_time"].get<double>() < 0)
                    return fail(at(label + ".exit_time", "expected a normalised time, 0 or more"));
                tr.exit_time = t["exit_time"].get<float>();
            }
            if (t.contains("conditions")) {
                const auto& cs = t["conditions"];
                if (!cs.is_array()) return fail(at(label + ".conditions", "expected a list"));
                for (size_t k = 0; k < cs.size(); ++k) {
                    const auto& cj = cs[k];
                    std::string clabel = label + ".conditions[" + std::to_string(k) + "]";
                    if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string())
                        return fail(at(clabel, "expected an object with a parameter"));
                    AnimatorCondition cond;
                    std::string pname = cj["parameter"].get<std::string>();
                    cond.parameter = c->find_parameter(pname);
                    if (cond.parameter < 0) return fail(at(clabel, "no parameter named '" + pname + "'"));
                    AnimatorParamType type = c->parameters_[cond.parameter].type;
                    bool numeric = type == AnimatorParamType::Float || type == AnimatorParamType::Int;
                    // Floats are refused because conditions_hold() compares exactly, and a damped
                    // or computed float seldom lands on a given value. Bools are stored as 0 or 1.
                    if (cj.contains("equals")) {
                        const auto& v = cj["equals"];
                        if (type == AnimatorParamType::Bool && v.is_boolean())
                            cond.value = v.get<bool>() ? 1.0f : 0.0f;
                        else if (type == AnimatorParamType::Int && v.is_number_integer())
                            cond.value = static_cast<float>(v.get<int>());
                        else
                            return fail(at(clabel + ".equals", "fits bool and int parameters only"));
                        cond.mode = AnimatorCondition::Mode::Equals;
                    } else if (cj.contains("greater") || cj.contains("less")) {
                        // One condition carries one comparison, and greater is taken if both keys
                        // are there. A range from 1 to 5 takes two conditions, greater 1 and less
                        // 5, with both bounds excluded.
                        bool greater = cj.contains("greater");
                        const auto& v = cj[greater ? "greater" : "less"];
                        if (!numeric || !v.is_number())
                            return fail(at(clabel, "greater and less fit float and int parameters only"));
                        cond.mode =
                            greater ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
                        cond.value = v.get<float>();
                    } else {
                        // Naming just the parameter tests that a bool or trigger is set; a bool is
                        // tested for false with equals false.
                        if (numeric)
                            return fail(at(clabel, "a float or int parameter needs equals, greater or less"));
                        cond.mode = AnimatorCondition::Mode::IsSet;
                    }
                    tr.conditions.push_back(cond);
                }
            }
            // Stored in file order until the partition below. Idle to Walk, any to Hit, Walk to
            // Idle becomes any to Hit, Idle to Walk, Walk to Idle, and run_transitions() fires the
            // first one that fits.
            c->transitions_.push_back(std::move(tr));
        }
        // "any" transitions first, each group in file order.
        std::stable_partition(c->transitions_.begin(), c->transitions_.end(),
                              [](const AnimatorTransition& t) { return t.from < 0; });
    }
    return c;
}

// Lets a field hold a controller name, an inline document or null. The result is a plain pointer,
// which Animator stores and does not delete.
std::string AnimatorController::read_field(const nlohmann::json& j, const AnimatorController** out) {
    return anim::read_asset_field<AnimatorController>(j, out, "controller",
                                                      "a controller name, an inline controller or null");
}

std::filesystem::path AssetLoader<AnimatorController>::file(const std::string& name) {
    return anim::json_asset_file("anims/controllers", name);
}

// The controller comes back in a unique_ptr inside the Result, so ownership passes to the caller.
Result<std::unique_ptr<AnimatorController>> AssetLoader<AnimatorController>::load(
    const std::filesystem::path& file, const std::string& name) {
    return anim::load_json_asset<AnimatorController>(file, name);
}

}  // namespace engine
