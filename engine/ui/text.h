#pragma once
// An interface text. Changing it to a different text writes the trace event
// {"ev":"text","path":<object path>,"text":<new text>}.

#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/ui/graphic.h"

namespace engine {

// Where the text sits in its rectangle; in scene data "upper_left" ... "lower_right".
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct FieldTraits<TextAlignment> {
    static const char* kind() { return "text alignment"; }
    static std::string read(TextAlignment& a, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(TextAlignment a);
};

class Text : public Graphic {
public:
    int font_size = 14;  // canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;

    GraphicKind kind() const override { return GraphicKind::Text; }

    const std::string& text() const { return text_; }
    // Sets the text; a different text goes to the trace.
    void set_text(const std::string& text);
    // Sets the text without a trace event (scene data).
    void load_text(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace engine
