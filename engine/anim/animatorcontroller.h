#pragma once
// Animator controllers: the parameters, states and transitions that an Animator runs.
//
// A controller is a JSON document: a file assets/anims/controllers/NAME.json (the asset "NAME"), or the
// same document written inline in the Animator's "controller" field:
//   { "parameters": [ { "name": "Attack",  "type": "bool",    "default": false },
//                     { "name": "Forward", "type": "float",   "default": 0 },
//                     { "name": "Count",   "type": "int",     "default": 0 },
//                     { "name": "GetHit",  "type": "trigger" } ],
//     "default": "Move",                                   // default: the first state
//     "states": [ { "name": "Move", "speed": 1,            // speed: playback multiplier (default 1)
//                   "blend": { "parameter": "Forward",     // 1D blend of clips by a float parameter
//                              "clips": [ { "clip": "monster/walk", "threshold": 0.5 },
//                                         { "clip": "monster/run",  "threshold": 1 } ] } },
//                 { "name": "Hit", "clip": "monster/hit" } ],   // a clip: asset name or inline clip
//     "transitions": [
//       { "from": "any", "to": "Hit", "duration": 0.1,      // "any": from every state but "to" itself
//         "conditions": [ { "parameter": "GetHit" } ] },     // a trigger (or a bool that is true)
//       { "from": "Hit", "to": "Move", "duration": 0.25, "exit_time": 1 },  // after a full play-through
//       { "from": "Move", "to": "Hit", "conditions": [ { "parameter": "Attack", "equals": true },
//                                                       { "parameter": "Forward", "greater": 0.5 } ] } ] }
// Conditions: "equals" (bool or int), "greater" / "less" (float or int), or just the parameter (a set
// trigger, or a true bool). "duration" is the cross-fade in seconds (default 0). "exit_time", in
// normalised time of the source state, holds the transition until the state has played that far.
// "any" transitions are checked before those of the current state; the first that holds fires.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animationclip.h"
#include "engine/core/assets.h"
#include "engine/core/fields.h"
#include "engine/core/status.h"

namespace engine {

enum class AnimatorParamType { Bool, Float, Int, Trigger };

struct AnimatorParamDef {
    std::string name;
    AnimatorParamType type = AnimatorParamType::Float;
    float default_value = 0;  // bools and triggers: 0 or 1
};

struct AnimatorCondition {
    enum class Mode { IsSet, Equals, Greater, Less };
    int parameter = 0;  // index into the controller's parameters
    Mode mode = Mode::IsSet;
    float value = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    float duration = 0;    // cross-fade, seconds
    float exit_time = -1;  // normalised time of the source state; -1: none
};

struct AnimatorBlendEntry {
    const AnimationClip* clip = nullptr;
    float threshold = 0;
};

struct AnimatorStateDef {
    std::string name;
    const AnimationClip* clip = nullptr;  // a plain clip state
    int blend_parameter = -1;             // a blend state: the float parameter and its clips by threshold
    std::vector<AnimatorBlendEntry> blend;
    float speed = 1;
};

class AnimatorController {
public:
    const std::string& name() const { return name_; }
    const std::vector<AnimatorParamDef>& parameters() const { return parameters_; }
    const std::vector<AnimatorStateDef>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int default_state() const { return default_state_; }
    int find_parameter(std::string_view name) const;
    int find_state(std::string_view name) const;

    static Result<std::unique_ptr<AnimatorController>> parse(const nlohmann::json& doc,
                                                             const std::string& name);
    // A field value: an asset name, an inline document (the same document gives the same controller)
    // or null.
    static std::string read_field(const nlohmann::json& j, const AnimatorController** out);

private:
    std::string name_;
    std::vector<AnimatorParamDef> parameters_;
    std::vector<AnimatorStateDef> states_;
    std::vector<AnimatorTransition> transitions_;
    int default_state_ = 0;
};

template <>
struct AssetLoader<AnimatorController> {
    static std::filesystem::path file(const std::string& name);
    static Result<std::unique_ptr<AnimatorController>> load(const std::filesystem::path& file,
                                                            const std::string& name);
};

template <>
struct FieldTraits<const AnimatorController*> {
    static const char* kind() { return "animator controller"; }
    static std::string read(const AnimatorController*& v, const nlohmann::json& j, LoadContext&) {
        return AnimatorController::read_field(j, &v);
    }
    static OrderedJson write(const AnimatorController* v) {
        if (!v) return nullptr;
        return v->name();
    }
};

}  // namespace engine
