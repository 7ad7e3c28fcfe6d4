#pragma once
// Scripts that drive a run: one command a line, `TIME COMMAND ARGS...`, TIME in seconds of unscaled
// time since the run started; `#` starts a comment. Lines run in file order, each in the first frame
// at or after its time, right after the frame's input is read.
//
// The commands and what they take are fixed here; the modules that carry them out register a handler
// (the input layer: axis, press, release, tap; the interface: click; the game: teleport, lookat; the
// renderer: screenshot). Objects are named NAME (the first active object of that name in the loaded
// scenes, else the first inactive one) or tag:TAG.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/status.h"

namespace engine {

class GameObject;

struct ScriptCommand {
    double time = 0;
    std::string name;
    std::vector<std::string> args;
    std::string file;
    int line = 0;
    // "FILE:LINE: " for messages about this command.
    std::string where() const { return file + ":" + std::to_string(line) + ": "; }
};

class Script {
public:
    // Parses a script; the message names the file, the line and what is wrong.
    static Status parse(const std::string& text, const std::string& file, Script* out);
    static Status load(const std::string& path, Script* out);
    const std::vector<ScriptCommand>& commands() const { return commands_; }
    // Unscaled time of the last command.
    double end_time() const { return commands_.empty() ? 0.0 : commands_.back().time; }

private:
    std::vector<ScriptCommand> commands_;
};

class ScriptCommands {
public:
    // Carries out one command; fails with an error line when it cannot be done.
    using Handler = std::function<Status(const ScriptCommand&)>;
    static void set(const std::string& name, Handler handler);
    static const Handler* find(std::string_view name);
    // The commands every script may use, with the number of arguments each takes.
    static Status known(std::string_view name, size_t args);

    // Finds a script's object: NAME, or tag:TAG.
    static GameObject* find_object(const std::string& spec);

    // What a probe reports as `visible`: active in the hierarchy, and passing every check that the
    // modules which hide objects by other means (group opacity, disabled renderers) add here.
    using VisibilityFn = std::function<bool(const GameObject&)>;
    // One check per owner; setting it again replaces that owner's check.
    static void set_visibility(const std::string& owner, VisibilityFn fn);
    static void set_visibility(VisibilityFn fn) { set_visibility("", std::move(fn)); }
    static bool visible(const GameObject& o);
};

// The system that runs a script: after the input of each frame, every command that is due.
class ScriptRunner : public System {
public:
    explicit ScriptRunner(Script script);
    void after_input() override;
    bool finished() const { return next_ >= script_.commands().size(); }
    const Script& script() const { return script_; }
    // Failures of commands (logged as they happen).
    int failures() const { return failures_; }

private:
    Script script_;
    size_t next_ = 0;
    int failures_ = 0;
};

// The commands the engine core carries out itself: probe, quit, pause, resume, clock.
void install_core_script_commands();

}  // namespace engine
