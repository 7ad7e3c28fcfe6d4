/*
 * Turns the engine's trace, one JSON line at a time, into plain story lines with a time stamp.
 * Each line goes from the trace listener to DemoStory::take, which either returns text to print at
 * once or keeps it back while a dialog line is being typed; flush gives up what was kept. A single
 * Teller holds the output stream and the story, and its mutex is held whenever the listener or the
 * start and end calls use them. The stream must stay open until the end call has returned.
 */
#include "app/demo.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/automation/trace.h"

namespace app {

namespace {

using Json = nlohmann::json;

// What the coming of an object tells, by the object's name.
const std::map<std::string, std::string>& Shown() {
    // Built once, on the first call. The lookup needs the exact last part of the object's path; a
    // name that is not listed gives no story line.
    static const std::map<std::string, std::string> m = {
        {"ContinuePanel", "the continue panel"},
        {"Loading1", "the loading screen"},
        {"Loading2", "the loading screen (the revive)"},
        {"LoadingCross", "the loading screen"},
        {"ControlPanel", "the touch controls come up"},
        {"AdsLoadingDialog", "the ad break notice"},
        {"PausePanel", "the game is paused"},
        {"Extralife", "the extra-life offer: one more life for a rewarded ad"},
        {"GameOverPanel", "GAME OVER"},
        {"TheEnd", "THE END: the victory panel - you escaped"},
        {"Steering", "carrying the steering wheel"},
        {"Keys", "carrying the keys"},
        {"Fuel", "carrying the fuel can"},
        {"GunOff", "the shotgun is in hand"},
        {"TourchOff", "the torch is on"},
        {"TowerLight", "the lights come on: the control room and the tower"},
        {"SteeringObjBoat", "the steering wheel is fitted to the boat"},
        {"KeysObjBoat", "the keys are in the boat"},
        {"DeathCam", "the creature strikes (the death camera)"},
        {"BoatEndingCam", "the fuel is in: the boat pulls away from the dock (the ending)"},
    };
    return m;
}

// Gives the part after the last slash: "Canvas/HUD/Keys" becomes "Keys", and a path with no slash
// comes back whole.
std::string Name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Line(double t, const std::string& what) {
    char stamp[32];
    // The number is padded to seven characters, so 12.34 prints as "   12.3s  " and the texts line
    // up below each other up to 99999.9 seconds.
    std::snprintf(stamp, sizeof stamp, "%7.1fs  ", t);
    return stamp + what + "\n";
}

// A null `out` means nobody is telling; the listener and end_demo_report both test it under the
// mutex before they write.
struct Teller {
    std::mutex mutex;
    std::FILE* out = nullptr;
    DemoStory story;
};

Teller& teller() {
    static Teller t;
    return t;
}

}  // namespace

std::string DemoStory::take(const std::string& trace_line) {
    // With exceptions switched off, a malformed line parses to a discarded value, which is not an
    // object, so the next test drops it quietly.
    const Json j = Json::parse(trace_line, nullptr, false);
    if (!j.is_object() || !j.contains("ev")) return {};
    const std::string ev = j.value("ev", "");
    const double t = j.contains("t") && j["t"].is_number() ? j["t"].get<double>() : 0.0;
    std::string out;

    if (ev == "text" && Name(j.value("path", "")) == "TypeEffct") {
        const std::string text = j.value("text", "");
        // A line grows one character at a time; anything else starts the next one.
        if (!typing_.empty() && text.compare(0, typing_.size(), typing_) == 0) {
            // With "He" typed and "Hel" arriving, the first two characters agree, so it is the
            // same line and typing_since_ keeps the time of its start. A shorter text never
            // matches and goes on to the flush below.
            typing_ = text;
            return {};
        }
        out += flush();
        // An empty text leaves typing_ empty, so the events after it are no longer held and print
        // at once.
        typing_ = text;
        typing_since_ = t;
        return out;
    }
    // While a line is being typed, what happens meanwhile waits, so the story stays in order.
    std::string& to = typing_.empty() ? out : held_;
    if (ev == "scene") {
        // Written to `out` and not to `to`: `to` was chosen before this flush and may still refer
        // to held_, where the scene line would wait for a later flush.
        out += flush();
        out += Line(t, "scene " + j.value("name", std::string("?")));
    } else if (ev == "active") {
        const std::string path = j.value("path", "");
        const std::string name = Name(path);
        const bool on = j.value("on", false);
        // The prefix is 11 characters long, so "CheckPoints3" yields "3", while the bare
        // "CheckPoints" has no number to show and is passed over.
        if (on && name.rfind("CheckPoints", 0) == 0 && name.size() > 11) {
            to += Line(t, "marker " + name.substr(11) + " shows the way");
        } else if (!on && name.rfind("ObjectiveCollider", 0) == 0 && name.size() > 17) {
            to += Line(t, "objective " + name.substr(17) + " reached");
        } else if (on) {
            const auto it = Shown().find(name);
            if (it != Shown().end()) to += Line(t, it->second);
        }
    } else if (ev == "sound" && Name(j.value("path", "")) == "HitSound") {
        to += Line(t, "a blow lands");
    } else if (ev == "pref" && j.value("key", "") == "ReviveFuction" && j.value("value", 0) == 1) {
        to += Line(t, "revive: the level loads again and rebuilds the quest from the stored progress");
    } else if (ev == "analytics" && j.value("kind", "") == "progression") {
        to += Line(t,
                   "progression: " + j.value("name", std::string()) + " " + j.value("status", std::string()));
    } else if (ev == "ad") {
        const std::string op = j.value("op", ""), kind = j.value("kind", "");
        if (op == "show" && (kind == "interstitial" || kind == "rewarded"))
            to += Line(t, "advertisement: " + kind + " (" + j.value("net", std::string()) + " network)");
        else if (op == "rewarded")
            to += Line(t, "the rewarded advertisement pays out");
    } else if (ev == "timescale" && j.contains("value") && j["value"].is_number() &&
               j["value"].get<double>() == 0) {
        // What was held happened before the stop, so it goes out first. Only a time scale of
        // exactly 0 gets here; slow motion writes nothing.
        out += flush();
        out += Line(t, "time stops");
    } else if (ev == "quit") {
        out += flush();
        out += Line(t, "the run ends");
    }
    return out;
}

// The dialog line carries the time its typing began, so it comes before the held events: typing
// from 3.0 and a blow at 3.4 print in that order. Both stores are emptied, so a second call
// returns nothing.
std::string DemoStory::flush() {
    std::string out;
    if (!typing_.empty()) out = Line(typing_since_, "dialog: " + typing_);
    out += held_;
    typing_.clear();
    held_.clear();
    return out;
}

void start_demo_report(std::FILE* out) {
    Teller& tl = teller();
    {
        std::lock_guard lock(tl.mutex);
        tl.out = out;
        tl.story = DemoStory();
        std::fputs("Nightshore: the scripted run of the whole level\n", out);
    }
    // Set after the lock is released and the story is reset, so even a trace line that comes at
    // once finds the stream ready.
    engine::Trace::set_listener([](const std::string& line) {
        Teller& tl = teller();
        std::lock_guard lock(tl.mutex);
        if (!tl.out) return;
        const std::string text = tl.story.take(line);
        if (!text.empty()) {
            std::fputs(text.c_str(), tl.out);
            // Flushed after each piece, so the story can be followed live when the output is a
            // pipe or a file.
            std::fflush(tl.out);
        }
    });
}

void end_demo_report() {
    // The listener goes first. A callback already under way either finishes before the lock is
    // taken here or finds `out` null afterwards and returns, so nothing is written behind the last
    // line.
    engine::Trace::set_listener(nullptr);
    Teller& tl = teller();
    std::lock_guard lock(tl.mutex);
    if (!tl.out) return;
    const std::string text = tl.story.flush();
    if (!text.empty()) std::fputs(text.c_str(), tl.out);
    std::fflush(tl.out);
    tl.out = nullptr;
}

}  // namespace app
