#include "game/uitypingeffect.h"

NS_REGISTER(UiTypingEffect) {
    c.field("txt", &UiTypingEffect::txt);
    c.field("story", &UiTypingEffect::story);
    c.field("speed", &UiTypingEffect::speed);
    c.field("tick", &UiTypingEffect::tick);
    c.op("CallTxt", &UiTypingEffect::CallTxt);
}

namespace {

constexpr const char* kRoutine = "PlayText";

// Bytes of the UTF-8 character that starts at `pos`; a byte that starts no well-formed character
// counts as one.
size_t CharBytes(const std::string& s, size_t pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 1;
    if (pos + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

void UiTypingEffect::CallTxt(const std::string& i) {
    stop_routine(kRoutine);
    story = i;
    txt = get_component<engine::Text>();
    tick = get_component<engine::AudioSource>();
    if (!txt) return;
    txt->set_text("");
    start_routine(kRoutine, PlayText());
}

// A line is typed one 16-bit unit at a time, as the dialog texts were timed. A character outside
// the basic plane takes two units: it shows whole at the first and the second adds only its wait,
// so no half character is ever on screen.
engine::Routine UiTypingEffect::PlayText() {
    const std::string line = story;
    for (size_t pos = 0; pos < line.size();) {
        const size_t n = CharBytes(line, pos);
        if (engine::alive(txt)) txt->set_text(txt->text() + line.substr(pos, n));
        if (line[pos] != ' ' && engine::alive(tick)) tick->play();
        pos += n;
        const int units = n == 4 ? 2 : 1;
        for (int u = 0; u < units; ++u) co_await engine::wait_seconds(speed);
    }
}
