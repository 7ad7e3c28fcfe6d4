// Bad local data of every kind found by fuzzing and mutated runs: each ends the run before it
// starts with one line that names the file (and the line) and exit status 2, never an abort, a
// hang or a silent start.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

// An assets folder that is the bundled one with some files replaced: every folder but scenes/,
// settings/ and templates/ links to the bundled one; settings/ is a copy; scenes/ holds Start.json.
fs::path patched_assets(const nstest::TempDir& dir, const std::map<std::string, std::string>& files) {
    const fs::path bundled = fs::path(NS_SOURCE_DIR) / "assets";
    const fs::path root = dir.path() / "assets";
    // These two folders are real and start empty, so a case sees only the scenes and templates
    // that it writes itself.
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
    for (const auto& e : fs::directory_iterator(bundled)) {
        const std::string name = e.path().filename().string();
        // Both names already exist under the new root, and making a link over an existing folder
        // would fail.
        if (name == "scenes" || name == "templates") continue;
        // Settings are copied because cases replace files in them; through a link the replacement
        // would land in the bundled folder.
        if (name == "settings")
            fs::copy(e.path(), root / name, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(e.path(), root / name);
    }
    // The run always opens the scene Start, so it gets a minimal valid file unless the case brings
    // its own: the map holds one entry per path, and the loop below overwrites this one.
    std::map<std::string, std::string> all = {{"scenes/Start.json", R"({"objects": [{"name": "A"}]})"}};
    for (const auto& [k, v] : files) all[k] = v;
    for (const auto& [rel, content] : all) {
        // Paths must lie under scenes/, settings/ or templates/. In any other folder the path
        // would pass through the link, and this call would delete a bundled file. A path that does
        // not exist yet is no error here.
        fs::remove(root / rel);
        // Binary mode keeps NUL bytes and line breaks as given. The stream is a temporary, so the
        // file is flushed and closed at the end of the statement, before the run reads it.
        std::ofstream(root / rel, std::ios::binary | std::ios::trunc) << content;
    }
    return root;
}

// Built from a count and a character, because a string made from the literal "\0" would stop at
// the NUL and be empty.
const std::string kNul(1, '\0');

TEST(BadData, EveryReproducerEndsTheRunWithOneLineAndExitTwo) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // under the patched assets folder
        // The key serves twice: as the file's name under given/ and as the word in args that is
        // replaced by the file's full path.
        std::map<std::string, std::string> given;  // files passed by option: --ads, --settings, --script
        std::vector<std::string> args;
        std::vector<std::string> expect;  // pieces of the one line
    };
    // Line breaks in the texts are placed to test the reported line: a scene with 1e400 after its
    // first "\n" must be named as Start.json:2. In the NUL cases the text before the NUL is
    // complete JSON, so a reader that stopped there would accept the file. The position 3e38 still
    // fits a float, so only a range check can refuse it. The option with a real line break must
    // come back escaped, as backslash and n, or the message would take two lines.
    const std::vector<Case> cases = {
        {"a number beyond the double range in a scene",
         {{"scenes/Start.json", "{\"objects\": [\n{\"name\": \"A\", \"position\": [1e400, 0, 0]}]}"}},
         {},
         {},
         {"scenes/Start.json:2:", "number overflow"}},
        {"a number beyond the double range in a template",
         {{"scenes/Start.json", R"({"objects": [{"name": "A", "template": "T"}]})"},
          {"templates/T.json", "{\"root\": {\"name\": \"T\",\n\"position\": [0, 1e400, 0]}}"}},
         {},
         {},
         {"templates/T.json:2:", "number overflow"}},
        {"a number beyond the double range in the input bindings",
         {{"settings/input.json", "{\n\"axes\": 1e400}"}},
         {},
         {},
         {"settings/input.json:2:", "number overflow"}},
        {"a number beyond the double range in analytics.json",
         {{"settings/analytics.json", "{\"endpoint\": \"\",\n\"max_queued\": -1e400}"}},
         {},
         {},
         {"settings/analytics.json:2:", "number overflow"}},
        {"a number beyond the double range in --ads",
         {},
         {{"ads.json", "{\"direct\": {\"defaults\": {\n\"latency\": 1e400}}}"}},
         {"--ads", "ads.json"},
         {"--ads", "ads.json:2:", "number overflow"}},
        {"a number beyond the double range in --settings",
         {},
         {{"remote.json", "{\"Android_Priority\":\n 1e400}"}},
         {"--settings", "remote.json"},
         {"--settings", "remote.json:2:", "number overflow"}},
        {"a NUL byte after a scene's text",
         {{"scenes/Start.json", R"({"objects": [{"name": "A"}]})" + kNul + "\n{garbage"}},
         {},
         {},
         {"scenes/Start.json:1:", "NUL"}},
        {"a NUL byte in --ads",
         {},
         {{"ads.json", "{\"direct\": {}}\n" + kNul + "\"x\":"}},
         {"--ads", "ads.json"},
         {"ads.json:2:", "NUL"}},
        {"a NUL byte in --settings",
         {},
         {{"remote.json", "{\"HCP_no\": \"a\"}" + kNul + "\"b\": \"\\u00"}},
         {"--settings", "remote.json"},
         {"--settings", "NUL"}},
        {"a collider 4294967295 units long",
         {{"scenes/Start.json",
           R"({"objects": [{"name": "Wall", "components": [
               {"type": "BoxCollider", "fields": {"size": [4294967295, 1, 1]}}]}]})"}},
         {},
         {},
         {"scenes/Start.json", "Wall", "size"}},
        {"a position far outside the world",
         {{"scenes/Start.json", R"({"objects": [{"name": "A", "position": [0, 0, 3e38]}]})"}},
         {},
         {},
         {"scenes/Start.json", "position", "1e6"}},
        {"a teleport to 1e300",
         {},
         {{"run.script", "0.5 teleport 1e300 0 0\n"}},
         {"--script", "run.script"},
         {"run.script:1:", "teleport"}},
        {"a clock move of 1e300 s",
         {},
         {{"run.script", "0.5 clock 1e300\n"}},
         {"--script", "run.script"},
         {"run.script:1:", "clock"}},
        {"1e39 in a whole-number field",
         {{"scenes/Start.json",
           R"({"objects": [{"name": "A", "components": [{"type": "SelfTestTicker", "fields": {"ticks": 1e39}}]}]})"}},
         {},
         {},
         {"scenes/Start.json", "ticks", "whole number"}},
        {"a template outside the package",
         {{"scenes/Start.json", R"({"objects": [{"name": "A", "template": "../scenes/Start"}]})"}},
         {},
         {},
         {"scenes/Start.json", "not a name inside the assets", ".."}},
        {"a clip by an absolute path",
         {{"scenes/Start.json",
           R"({"objects": [{"name": "A", "components": [{"type": "Animation", "fields": {"clips": ["/tmp/x"]}}]}]})"}},
         {},
         {},
         {"scenes/Start.json", "clips", "absolute path"}},
        {"max_queued -1 in analytics.json",
         {{"settings/analytics.json", "{\"endpoint\": \"\",\n\"max_queued\": -1, \"batch_size\": 100}"}},
         {},
         {},
         {"settings/analytics.json:2:", "max_queued"}},
        {"batch_size 0 in analytics.json",
         {{"settings/analytics.json", "{\"endpoint\": \"\", \"max_queued\": 10,\n\"batch_size\": 0}"}},
         {},
         {},
         {"settings/analytics.json:2:", "batch_size"}},
        {"an option holding a line break", {}, {}, {"--sce\nne", "Start"}, {"--sce\\nne"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the files and saved data of one case out of the next.
        nstest::TempDir dir;
        const fs::path assets = patched_assets(dir, c.files);
        // The frame limit matters when a case fails: a run that wrongly starts ends after 30
        // frames with a wrong status and does not go on without end.
        std::vector<std::string> args = {
            "--headless", "--scene", "Start", "--frames", "30", "--data-dir", (dir.path() / "data").string()};
        for (const auto& [name, content] : c.given) dir.write("given/" + name, content);
        // A word that names a given file becomes its full path, the others pass unchanged:
        // "--ads", "ads.json" turns into "--ads" and the path ending in given/ads.json. The
        // expected piece "ads.json:2:" still matches the end of that path.
        for (const auto& a : c.args)
            args.push_back(c.given.count(a) ? (dir.path() / "given" / a).string() : a);
        auto r = nstest::run_nightshore(args, {"NS_ASSETS=" + assets.string()});
        EXPECT_EQ(r.status, 2) << r.err;
        auto lines = r.err_lines();
        // The loop below reads lines[0], so the test must stop here when there is no line. ASSERT
        // leaves the whole test, and the cases after a failing one are then not run.
        ASSERT_EQ(lines.size(), 1u) << r.err;
        // The pieces are searched separately, so their order in the message is free.
        for (const auto& piece : c.expect) EXPECT_NE(lines[0].find(piece), std::string::npos) << lines[0];
    }
}

// The same folder with nothing replaced starts and runs: the cases above fail for their fault.
TEST(BadData, ThePatchedAssetsFolderItselfRuns) {
    nstest::TempDir dir;
    // With an empty map the folder holds only the default scene of one object next to the bundled
    // data.
    const fs::path assets = patched_assets(dir, {});
    auto r = nstest::run_nightshore(
        {"--headless", "--scene", "Start", "--frames", "30", "--data-dir", (dir.path() / "data").string()},
        {"NS_ASSETS=" + assets.string()});
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
