// Animation clips and animator controllers: the first byte picks which. A clip that loads is
// sampled across and beyond its length, as a playing animation would be.

#include "engine/anim/animationclip.h"
#include "engine/anim/animatorcontroller.h"
#include "engine/core/jsonfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    if (size == 0) return 0;
    nlohmann::json doc;
    if (!engine::parse_json_text(nsfuzz::text_of(data + 1, size - 1), "anims/fuzz.json", &doc)) return 0;
    if (data[0] & 1) {
        (void)engine::AnimatorController::parse(doc, "fuzz");
        return 0;
    }
    auto parsed = engine::AnimationClip::parse(doc, "fuzz");
    if (!parsed) return 0;
    const engine::AnimationClip& clip = **parsed;
    for (const auto& track : clip.tracks())
        for (float t : {-1.0f, 0.0f, 0.25f, clip.length() * 0.5f, clip.length(), clip.length() + 1}) {
            if (!track.position.empty()) (void)track.position_at(t);
            if (!track.rotation.empty()) (void)track.rotation_at(t);
            if (!track.active.empty()) (void)track.active_at(t);
        }
    return 0;
}
