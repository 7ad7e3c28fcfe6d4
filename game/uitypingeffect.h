#pragma once
// "UiTypingEffect": types a line into the interface text of its own object, one character every
// `speed` seconds of game time (so it stands still while time is stopped). The first character
// shows at once; a new line replaces the one being typed and starts from an empty text. An audio
// source on the same object ticks once for every character typed that is not a space.

#include <string>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/ui/text.h"

class UiTypingEffect : public engine::Component {
public:
    engine::Text* txt = nullptr;          // the text typed into; taken from this object at each CallTxt
    std::string story;                    // the line being typed
    float speed = 0.05f;                  // seconds between two characters
    engine::AudioSource* tick = nullptr;  // taken from this object at each CallTxt; may be absent

    // Types `i`, cutting off whatever is being typed.
    void CallTxt(const std::string& i);

private:
    engine::Routine PlayText();
};
