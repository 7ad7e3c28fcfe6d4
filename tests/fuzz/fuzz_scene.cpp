// Scene and template documents: the first byte picks which; either builds into a scratch scene,
// as the start-up check does, or fails with a message.

#include <memory>

#include "engine/core/jsonfile.h"
#include "engine/core/scene.h"
#include "engine/core/scene_builder.h"
#include "engine/core/template.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    if (size == 0) return 0;
    const bool as_template = data[0] & 1;
    auto text = nsfuzz::text_of(data + 1, size - 1);
    if (!as_template) {
        nlohmann::json doc;
        if (!engine::parse_json_text(text, "scenes/Fuzz.json", &doc)) return 0;
        engine::Scene scratch{"Fuzz"};
        engine::SceneBuilder b(scratch, false);
        (void)b.build_scene_document(doc, "scenes/Fuzz.json");
        return 0;
    }
    auto file = nsfuzz::write_scratch("Fuzz.json", text);
    auto loaded = engine::AssetLoader<engine::Template>::load(file, "Fuzz");
    if (!loaded) return 0;
    const auto& tpl = *loaded;
    engine::Scene scratch{"Fuzz"};
    engine::SceneBuilder b(scratch, false);
    engine::GameObject* root = nullptr;
    if (b.build_template_root(*tpl, nullptr, &root, 0)) (void)b.apply_fields();
    return 0;
}
