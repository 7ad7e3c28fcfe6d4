/*
 * Reads a timed script and carries it out against the running engine. Parsing splits each line
 * into a time, a command and its arguments, joins the words of names, and checks counts and fixed
 * forms, so bad input fails before the run begins. ScriptRunner then walks the commands in order
 * as time passes and looks up each handler by name in a shared table. Handlers are registered
 * separately from the list of known commands, so a command can parse well and still fail when its
 * turn comes.
 */
#include "engine/automation/script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/anim/animationsystem.h"
#include "engine/automation/trace.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/wallclock.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Both bounds are inclusive and apply after normalise_arguments has joined the words of a name.
struct Arity {
    size_t min, max;
    const char* usage;
};

// Every command a script may use; SIZE_MAX: any number of extra arguments.
const std::map<std::string, Arity, std::less<>>& arities() {
    static const std::map<std::string, Arity, std::less<>> a = {
        {"axis", {2, 2, "axis NAME VALUE"}},
        {"press", {1, 1, "press NAME"}},
        {"release", {1, 1, "release NAME"}},
        {"tap", {1, 1, "tap NAME"}},
        {"click", {1, 1, "click NAME"}},
        {"teleport", {1, 3, "teleport X Y Z | teleport OBJECT [DIST]"}},
        {"lookat", {1, 1, "lookat OBJECT"}},
        {"pause", {0, 0, "pause"}},
        {"resume", {0, 0, "resume"}},
        {"probe", {1, SIZE_MAX, "probe OBJECT [Component.field ...]"}},
        {"clock", {1, 1, "clock SECONDS"}},
        {"screenshot", {1, 1, "screenshot FILE"}},
        {"quit", {0, 0, "quit"}},
    };
    return a;
}

// Built on first use, so a handler can be registered at any point of start-up. The transparent
// std::less<> lets a string_view be looked up without making a string.
std::map<std::string, ScriptCommands::Handler, std::less<>>& handlers() {
    static std::map<std::string, ScriptCommands::Handler, std::less<>> h;
    return h;
}

// Keyed by owner, so that each one can replace or withdraw its own test without touching the
// others.
std::map<std::string, ScriptCommands::VisibilityFn>& visibility() {
    static std::map<std::string, ScriptCommands::VisibilityFn> fns;
    return fns;
}

// The whole word must be a finite number: "1.5" passes, while "1.5s", "nan" and "1e999" (out of
// range) fail. On failure *out keeps its old value.
bool parse_number(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Splits a line into words; "double quotes" keep spaces inside one word.
Status split_words(const std::string& line, std::vector<std::string>* out) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string w;
        // A quote counts only at the start of a word, so ab"c d" gives the two words ab"c and d".
        // An empty pair of quotes gives an empty word.
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return Status::fail("a quote is not closed");
            w = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        parts.push_back(std::move(w));
    }
    *out = std::move(parts);
    return Status::ok();
}

std::string join(const std::vector<std::string>& v, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < v.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += v[i];
    }
    return out;
}

// Names may hold spaces ("Mouse X", "Main Camera"): the words that make up a name are joined.
void normalise_arguments(ScriptCommand& c) {
    auto& a = c.args;
    double num = 0;
    if (a.empty()) return;
    // The last word is the value and all before it the name: "axis Mouse X 0.5" becomes "Mouse X"
    // and "0.5". Unquoted words are joined by a single space, so a name with a double space needs
    // quotes.
    if (c.name == "axis" && a.size() > 2) {
        a = {join(a, 0, a.size() - 1), a.back()};
    } else if ((c.name == "press" || c.name == "release" || c.name == "tap" || c.name == "click" ||
                c.name == "lookat" || c.name == "screenshot") &&
               a.size() > 1) {
        a = {join(a, 0, a.size())};
    } else if (c.name == "teleport") {
        // Three numbers are a point. Otherwise a number at the end is the distance: "teleport Main
        // Camera 2" becomes "Main Camera" and "2", and without the 2 everything is the name. A
        // name that itself ends in a number has to be quoted, as in "Crate 2", which is a single
        // word and left alone.
        bool all_numbers = a.size() == 3;
        for (auto& w : a) all_numbers = all_numbers && parse_number(w, &num);
        if (!all_numbers && a.size() > 1) {
            if (parse_number(a.back(), &num))
                a = {join(a, 0, a.size() - 1), a.back()};
            else
                a = {join(a, 0, a.size())};
        }
    } else if (c.name == "probe") {
        // Fields begin at the first word with a dot, so "probe Main Camera Camera.fov" becomes
        // "Main Camera" and "Camera.fov". The search starts at the second word, which lets the
        // object's first word contain a dot.
        size_t first_field = 1;
        while (first_field < a.size() && a[first_field].find('.') == std::string::npos) ++first_field;
        std::vector<std::string> out{join(a, 0, first_field)};
        out.insert(out.end(), a.begin() + static_cast<long>(first_field), a.end());
        a = std::move(out);
    }
}

}  // namespace

// Stops at the first bad line with its file and line number. *out is replaced only when the whole
// text is good, so a failure leaves the caller's script as it was.
Status Script::parse(const std::string& text, const std::string& file, Script* out) {
    Script s;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    double last_time = 0;
    while (std::getline(in, raw)) {
        ++line_no;
        auto hash = raw.find('#');
        std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        std::string where = file + ":" + std::to_string(line_no) + ": ";
        std::vector<std::string> parts;
        if (Status s = split_words(line, &parts); !s) return s.prefixed(where);
        if (parts.empty()) continue;
        double t = 0;
        if (!parse_number(parts[0], &t) || t < 0)
            return Status::fail(where + "expected a time in seconds first, got '" + parts[0] + "'");
        if (parts.size() < 2) return Status::fail(where + "a command must follow the time");
        ScriptCommand c;
        c.time = t;
        c.name = parts[1];
        c.args.assign(parts.begin() + 2, parts.end());
        c.file = file;
        c.line = line_no;
        normalise_arguments(c);
        // Comes after the joining, since the counts are meant for joined names, and before the
        // checks below, which index c.args and rely on the count being right.
        if (Status s = ScriptCommands::known(c.name, c.args.size()); !s) return s.prefixed(where);
        // Arguments whose form is fixed are checked now, not when the run reaches them.
        double num = 0;
        if (c.name == "axis" && (!parse_number(c.args[1], &num) || std::fabs(num) > 1e6))
            return Status::fail(where + "axis: the value must be a number, got '" + c.args[1] + "'");
        // A century either way is far beyond any expiry rule, and keeps the clock a whole number of
        // milliseconds that fits every integer it is turned into.
        if (c.name == "clock" && (!parse_number(c.args[0], &num) || std::fabs(num) > 3.2e9))
            return Status::fail(where + "clock: the seconds must be a number from -3.2e9 to 3.2e9, got '" +
                                c.args[0] + "'");
        if (c.name == "teleport") {
            bool first_numeric = parse_number(c.args[0], &num);
            if (c.args.size() == 3) {
                for (auto& a : c.args)
                    if (!parse_number(a, &num) || std::fabs(num) > math::kWorldExtent)
                        return Status::fail(where + "teleport: X Y Z must be numbers from -" +
                                            std::to_string(static_cast<int>(math::kWorldExtent)) + " to " +
                                            std::to_string(static_cast<int>(math::kWorldExtent)) + ", got '" +
                                            a + "'");
            } else if (c.args.size() == 2) {
                // Twice the world extent is the farthest two points within the limits can lie
                // apart along one axis.
                if (!parse_number(c.args[1], &num) || num < 0 || num > 2 * math::kWorldExtent)
                    return Status::fail(where + "teleport: DIST must be a number of 0 or more, got '" +
                                        c.args[1] + "'");
            } else if (first_numeric) {
                // A lone number such as "teleport 5" is taken for an unfinished point, not for an
                // object named 5.
                return Status::fail(where + "teleport: a point needs X Y Z");
            }
        }
        // Equal times are allowed and run in file order. The runner depends on this ordering,
        // because it stops at the first command that is not yet due.
        if (t < last_time)
            return Status::fail(where + "times must not go backwards (" + parts[0] + " after " +
                                std::to_string(last_time) + ")");
        last_time = t;
        s.commands_.push_back(std::move(c));
    }
    *out = std::move(s);
    return Status::ok();
}

Status Script::load(const std::string& path, Script* out) {
    // Binary mode keeps the carriage returns of Windows line ends; split_words drops them as white
    // space.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::fail(path + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, out);
}

void ScriptCommands::set(const std::string& name, Handler handler) {
    handlers()[name] = std::move(handler);
}

const ScriptCommands::Handler* ScriptCommands::find(std::string_view name) {
    auto it = handlers().find(name);
    // An empty handler counts as none, so a caller may invoke whatever it gets without a further
    // check.
    return it == handlers().end() || !it->second ? nullptr : &it->second;
}

// Checks the name and the argument count only. Whether a handler exists is found out in
// ScriptRunner::after_input.
Status ScriptCommands::known(std::string_view name, size_t args) {
    auto it = arities().find(name);
    if (it == arities().end()) return Status::fail("unknown command '" + std::string(name) + "'");
    if (args < it->second.min || args > it->second.max)
        return Status::fail("wrong number of arguments, expected: " + std::string(it->second.usage));
    return Status::ok();
}

// "tag:Player" looks for the tag Player, anything else for an object's name. The first match
// active in the hierarchy wins, even over an inactive one met earlier; failing that, the first
// inactive match is returned. Null means no match or no current engine.
GameObject* ScriptCommands::find_object(const std::string& spec) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    bool by_tag = spec.rfind("tag:", 0) == 0;
    std::string key = by_tag ? spec.substr(4) : spec;
    GameObject* inactive = nullptr;
    for (Scene* s : e->loaded_scenes()) {
        for (auto& o : s->objects()) {
            if (o->destroyed()) continue;
            if ((by_tag ? o->tag() : o->name()) != key) continue;
            if (o->active_in_hierarchy()) return o.get();
            if (!inactive) inactive = o.get();
        }
    }
    return inactive;
}

void ScriptCommands::set_visibility(const std::string& owner, VisibilityFn fn) {
    if (fn)
        visibility()[owner] = std::move(fn);
    else
        visibility().erase(owner);
}

// Every registered test must agree. With none registered, being active in the hierarchy is enough.
bool ScriptCommands::visible(const GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    for (auto& [owner, fn] : visibility())
        if (!fn(o)) return false;
    return true;
}

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

void ScriptRunner::after_input() {
    // Read once, so all commands of this call are judged against the same moment.
    const double now = Time::unscaled_time_precise();
    // The small margin absorbs rounding in summed frame times: ten steps of 0.1 add up to
    // 0.9999999999999999, and a command set for 1 should still run then.
    while (next_ < script_.commands().size() && script_.commands()[next_].time <= now + 1e-9) {
        // Moves on before the command runs, so one that fails or throws is not tried again.
        const ScriptCommand& c = script_.commands()[next_++];
        const ScriptCommands::Handler* h = ScriptCommands::find(c.name);
        Status done = Status::fail("nothing in this build carries out '" + c.name + "'");
        if (h) {
            try {
                done = (*h)(c);
            } catch (const std::exception& e) {
                done = Status::fail(e.what());
            }
        }
        if (!done) {
            failures_++;
            Log::error("script " + c.where() + c.name + ": " +
                       (done.message().empty() ? "failed" : done.message()));
        }
        // Commands after a quit stay unrun in this call, even if they are due at the same time.
        if (Engine::current() && Engine::current()->quit_requested()) break;
    }
}

namespace {

// Leaves a trace event in every case. For an object that is not found it has the same keys with
// empty values, plus "missing", and the command also fails.
Status probe(const ScriptCommand& c) {
    GameObject* o = ScriptCommands::find_object(c.args[0]);
    OrderedJson j;
    if (!o) {
        j["path"] = nullptr;
        j["active"] = false;
        j["visible"] = false;
        j["pos"] = nullptr;
        j["rot"] = nullptr;
        j["fields"] = OrderedJson::object();
        j["missing"] = c.args[0];
        Trace::event("probe", j);
        return Status::fail("no object '" + c.args[0] + "'");
    }
    // Has to precede the reads of position and rotation below, which would otherwise miss poses
    // not yet written.
    if (AnimationSystem* anims = AnimationSystem::find()) anims->write_poses();  // poses left for a reader
    j["path"] = o->path();
    j["active"] = o->active_self();
    // This also looks at the parents, so an object can be active by its own flag and still not
    // visible.
    j["visible"] = ScriptCommands::visible(*o);
    auto p = o->transform().position();
    auto r = o->transform().euler_angles();
    j["pos"] = Trace::vec(p.x, p.y, p.z);
    j["rot"] = Trace::vec(r.x, r.y, r.z);
    OrderedJson fields = OrderedJson::object();
    Status result;  // the last field that is not there, if any
    // Argument 0 is the object. A field that cannot be found is written as null and the rest are
    // still read; only the last such failure is returned.
    for (size_t i = 1; i < c.args.size(); ++i) {
        const std::string& spec = c.args[i];
        auto dot = spec.find('.');
        // The split is at the first dot, so any later dots stay in the field's name.
        Component* comp = dot == std::string::npos ? nullptr : o->get_component(spec.substr(0, dot));
        const FieldInfo* f = comp ? comp->class_info().field(spec.substr(dot + 1)) : nullptr;
        if (!f) {
            fields[spec] = nullptr;
            result = Status::fail("no field '" + spec + "' on '" + o->path() + "'");
            continue;
        }
        fields[spec] = f->write(*comp);
    }
    j["fields"] = fields;
    Trace::event("probe", j);
    return result;
}

}  // namespace

// Must run before a script that uses these five commands; the other names in arities() get no
// handler here.
void install_core_script_commands() {
    ScriptCommands::set("probe", probe);
    ScriptCommands::set("quit", [](const ScriptCommand&) {
        Trace::event("quit");
        Engine::get().request_quit();
        return Status::ok();
    });
    ScriptCommands::set("pause", [](const ScriptCommand&) {
        Engine::get().set_application_paused(true);
        return Status::ok();
    });
    ScriptCommands::set("resume", [](const ScriptCommand&) {
        Engine::get().set_application_paused(false);
        return Status::ok();
    });
    ScriptCommands::set("clock", [](const ScriptCommand& c) {
        // Converted without a check because Script::parse has already refused anything but a
        // number within range.
        WallClock::advance(std::strtod(c.args[0].c_str(), nullptr));
        return Status::ok();
    });
}

}  // namespace engine
