/*
 * Reads and writes alignments by name, registers Text for scene data, and changes the text at run
 * time. Scene loading goes through load_text, while set_text, also callable as an operation,
 * traces each change when tracing is on.
 */
#include "engine/ui/text.h"

#include <array>

#include "engine/automation/trace.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
// In the order of TextAlignment, because the index is cast to the enum and back: index 4 is
// middle_center, MiddleCenter.
constexpr std::array<const char*, 9> kAlignments = {"upper_left",  "upper_center",  "upper_right",
                                                    "middle_left", "middle_center", "middle_right",
                                                    "lower_left",  "lower_center",  "lower_right"};
}

std::string FieldTraits<TextAlignment>::read(TextAlignment& a, const nlohmann::json& j, LoadContext&) {
    if (j.is_string())
        for (size_t i = 0; i < kAlignments.size(); ++i)
            if (j.get<std::string>() == kAlignments[i]) {
                a = static_cast<TextAlignment>(i);
                return {};
            }
    // Reached for a non-string and for an unknown name alike; a keeps its value.
    return fields::type_error(j,
                              "an alignment (upper_left, upper_center, ... middle_center, ... lower_right)");
}

OrderedJson FieldTraits<TextAlignment>::write(TextAlignment a) {
    return kAlignments[static_cast<size_t>(a)];
}

void Text::set_text(const std::string& text) {
    // Setting the same text again, each frame for instance, writes no event.
    if (text == text_) return;
    text_ = text;
    if (Trace::enabled()) {
        OrderedJson j;
        j["path"] = game_object().path();
        j["text"] = text_;
        Trace::event("text", j);
    }
}

NS_REGISTER_AS(engine::Text, "Text") {
    c.base("Graphic");
    c.property<std::string>(
        "text", [](const Text& t) { return t.text(); },
        [](Text& t, const std::string& s) { t.load_text(s); });
    c.field("font_size", &Text::font_size);
    c.field("alignment", &Text::alignment);
    c.field("bold", &Text::bold);
    c.op("set_text", &Text::set_text);
}

}  // namespace engine
