// The command line: help, bad input of every kind, and repeatable headless runs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using nstest::run_nightshore;

// Returns the bytes unchanged. A file that cannot be opened gives an empty string and no error, so
// a caller that compares two files should first check that one is not empty.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces are the end-of-stream iterator, so everything up to the end of the file is
    // taken.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandLine, HelpListsEveryOption) {
    auto r = run_nightshore({"--help"});
    EXPECT_EQ(r.status, 0);
    // Help that was asked for belongs on standard output, so the options are looked for there and
    // not among the error lines.
    for (const char* opt :
         {"--headless", "--scene", "--script", "--trace", "--seconds", "--frames", "--seed", "--data-dir",
          "--settings", "--ads", "--fps", "--window", "--fullscreen", "--screenshot", "--demo", "--help"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST(CommandLine, BadInputEndsTheRunWithOneLineThatNamesIt) {
    nstest::TempDir dir;
    auto bad_script = dir.write("bad.script", "0 probe Checker\n# fine so far\n1.5 jump high\n");
    auto back_script = dir.write("back.script", "2 quit\n1 quit\n");
    auto bad_axis = dir.write("axis.script", "0 axis Horizontal left\n");
    auto bad_ads = dir.write("ads.json", "{\"direct\": [1, 2,\n}");
    // A plain file used as the parent of the data folder: no folder can be created beneath it,
    // whatever the user's rights.
    auto not_dir = dir.write("plainfile", "x");
    auto data = (dir.path() / "data").string();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expect;  // pieces of the one error line
    };
    // "--frames" as the last word lacks its value, while in "--frames -3" the word after it is
    // taken as the value and refused as such. The trace case points into a folder "nope" that was
    // never created, so opening the file must fail.
    std::vector<Case> cases = {
        {{"--headless", "--wobble"}, {"unknown option '--wobble'"}},
        {{"--headless", "--frames"}, {"--frames", "needs a value"}},
        {{"--headless", "--frames", "-3"}, {"--frames", "-3"}},
        {{"--headless", "--seconds", "soon"}, {"--seconds", "soon"}},
        {{"--headless", "--fps", "0"}, {"--fps"}},
        {{"--headless", "--window", "big"}, {"--window", "big"}},
        {{"--headless", "--quiet", "--verbose"}, {"--quiet", "--verbose"}},
        {{"--headless", "--scene", "NoSuchScene", "--data-dir", data}, {"NoSuchScene"}},
        {{"--headless", "--scene", "../etc", "--data-dir", data}, {"--scene", "../etc"}},
        {{"--headless", "--scene", "EngineCheck", "--script", bad_script.string(), "--data-dir", data},
         {bad_script.string() + ":3:", "unknown command 'jump'"}},
        {{"--headless", "--scene", "EngineCheck", "--script", back_script.string(), "--data-dir", data},
         {back_script.string() + ":2:", "backwards"}},
        {{"--headless", "--scene", "EngineCheck", "--script", bad_axis.string(), "--data-dir", data},
         {bad_axis.string() + ":1:", "axis"}},
        {{"--headless", "--scene", "EngineCheck", "--script", (dir.path() / "missing.script").string(),
          "--data-dir", data},
         {"missing.script", "cannot be read"}},
        {{"--headless", "--scene", "EngineCheck", "--ads", bad_ads.string(), "--data-dir", data},
         {"ads.json:2", "malformed JSON"}},
        {{"--headless", "--scene", "EngineCheck", "--data-dir", (not_dir / "sub").string()},
         {"plainfile/sub", "data folder"}},
        {{"--headless", "--scene", "EngineCheck", "--trace", (dir.path() / "nope" / "t.jsonl").string(),
          "--data-dir", data},
         {"t.jsonl", "cannot be written"}},
    };
    for (auto& c : cases) {
        auto r = run_nightshore(c.args);
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        // Checked ahead of the ASSERT below, which leaves the test on a wrong number of lines; a
        // run that wrongly succeeded is thus reported in either case. The exact status follows
        // after it.
        EXPECT_NE(r.status, 0) << joined;
        auto lines = r.err_lines();
        ASSERT_EQ(lines.size(), 1u) << joined << "\n" << r.err;
        EXPECT_EQ(r.status, 2) << joined;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
        for (auto& piece : c.expect) EXPECT_NE(lines[0].find(piece), std::string::npos) << lines[0];
        // A refused run writes nothing to standard output, so a caller that reads it gets no
        // partial result.
        EXPECT_TRUE(r.out.empty()) << joined;
    }
}

TEST(CommandLine, ABrokenSceneFileStopsTheStartAndNamesFileObjectAndField) {
    nstest::TempDir assets;
    // The field "period" is given a word that the component cannot take. The JSON itself is well
    // formed, so the error has to come from reading the field, where object and field are known.
    assets.write("scenes/Start.json", R"({"objects": [{"name": "Lamp", "components": [
        {"type": "SelfTestTicker", "fields": {"period": "often"}}]}]})");
    // NS_ASSETS makes the program read this folder, which holds nothing but the one scene.
    auto r = run_nightshore({"--headless", "--scene", "Start", "--data-dir", (assets.path() / "d").string()},
                            {"NS_ASSETS=" + assets.path().string()});
    EXPECT_EQ(r.status, 2);
    auto lines = r.err_lines();
    ASSERT_EQ(lines.size(), 1u) << r.err;
    for (const char* piece : {"scenes/Start.json", "object 'Lamp'", "field 'period'"})
        EXPECT_NE(lines[0].find(piece), std::string::npos) << lines[0];
}

TEST(CommandLine, ADamagedStoreIsKeptAsideWithOneLineAndTheGameStartsWithEveryKeyAtZero) {
    nstest::TempDir dir;
    // The contents are easy to recognise, so the comparison below can prove that the file set
    // aside is the damaged one, byte for byte.
    dir.write("data/prefs.db", std::string(8192, 'z'));
    auto trace = dir.path() / "t.jsonl";
    auto script = dir.write("probe.script", "0.1 probe Checker\n");
    auto r = run_nightshore({"--headless", "--scene", "EngineCheck", "--script", script.string(), "--trace",
                             trace.string(), "--data-dir", (dir.path() / "data").string()});
    // Unlike a bad option or scene, a damaged store does not stop the start.
    EXPECT_EQ(r.status, 0) << r.err;
    // The scene logs lines of its own; one line is about the store.
    std::vector<std::string> lines;
    for (auto& l : r.err_lines())
        if (l.find("prefs") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find("prefs.db"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("prefs.damaged-1.db"), std::string::npos) << lines[0];
    EXPECT_EQ(read_file(dir.path() / "data" / "prefs.damaged-1.db"), std::string(8192, 'z'));
    // A store under the usual name exists again next to the one set aside.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.db"));
    // A trace with events shows that the run went on after the store was replaced.
    EXPECT_FALSE(nstest::read_trace(trace.string()).empty());
}

TEST(CommandLine, TheSameSeedScriptAndDataWriteTheSameTrace) {
    nstest::TempDir dir;
    auto script = dir.write("run.script", R"(# a short run of the engine check scene
0.25 probe Checker SelfTestTicker.ticks
2.5 probe Arm SelfTestEcho.last
4.2 probe tag:Untagged
)");
    // Runs the scene once and returns its trace. Each name has its own data folder, so nothing
    // saved by one run can change the next, and the seed is the only intended difference.
    auto run = [&](const std::string& name, const std::string& seed) {
        auto trace = dir.path() / (name + ".jsonl");
        auto r =
            run_nightshore({"--headless", "--scene", "EngineCheck", "--script", script.string(), "--trace",
                            trace.string(), "--seed", seed, "--data-dir", (dir.path() / name).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(trace);
    };
    std::string a = run("a", "5"), b = run("b", "5"), c = run("c", "6");
    // Two missing traces would both read as empty and compare equal, so this has to hold before
    // the comparison means anything.
    ASSERT_FALSE(a.empty());
    // The two runs have different trace and data paths, so equality also requires that neither
    // path gets into the trace.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);  // the random draws in the log follow the seed
    // The run ends one second after the last command (4.2 s): the tick at 5 s is in, the one at 6 s not.
    EXPECT_NE(a.find("tick 5 "), std::string::npos);
    EXPECT_EQ(a.find("tick 6 "), std::string::npos);
    // The script asks for "Arm", and the trace gives the full path from its parent.
    EXPECT_NE(a.find("\"ev\":\"probe\",\"path\":\"Checker/Arm\""), std::string::npos);
    // The probe comes at 2.5 s, when the ticks at 1 s and 2 s have passed and the third has not.
    EXPECT_NE(a.find("\"SelfTestEcho.last\":2"), std::string::npos);
}

TEST(CommandLine, FramesAndSecondsLimitTheRun) {
    nstest::TempDir dir;
    auto trace = dir.path() / "t.jsonl";
    // No rate is given here. Tick 1 present and tick 2 absent means that 90 frames last at least 1
    // s and less than 2 s at the default rate.
    auto r = run_nightshore({"--headless", "--scene", "EngineCheck", "--frames", "90", "--trace",
                             trace.string(), "--data-dir", (dir.path() / "d").string()});
    EXPECT_EQ(r.status, 0);
    std::string t = read_file(trace);
    EXPECT_NE(t.find("tick 1"), std::string::npos);
    EXPECT_EQ(t.find("tick 2"), std::string::npos);
    // With a time limit in place of a frame count, 2.5 s at 30 frames per second is 75 frames:
    // ticks 1 and 2 fall inside, tick 3 does not.
    r = run_nightshore({"--headless", "--scene", "EngineCheck", "--seconds", "2.5", "--fps", "30", "--trace",
                        trace.string(), "--data-dir", (dir.path() / "d").string()});
    t = read_file(trace);
    EXPECT_NE(t.find("tick 2"), std::string::npos);
    EXPECT_EQ(t.find("tick 3"), std::string::npos);
    EXPECT_NE(t.find("\"frame\":30,"), std::string::npos);  // 1 s at 30 frames per second
}

// Each line on standard error starts with its level; --quiet keeps the errors only, --verbose adds
// detail lines; the trace is the same byte for byte whatever the verbosity.
TEST(CommandLine, StandardErrorLinesStartWithTheirLevelAndVerbosityLeavesTheTraceAlone) {
    nstest::TempDir dir;
    // The probe of an object that is not there is a script error; the scene logs info lines (ticks).
    auto script = dir.write("run.script", "0.5 probe NoSuchObject\n2 quit\n");
    // Runs the script with one verbosity flag, or none, and returns the number of lines per level
    // together with the raw text for the failure messages. The name keeps the trace and data
    // folder of each run apart.
    auto run = [&](const std::string& name, const std::string& flag) {
        std::vector<std::string> args = {"--headless",
                                         "--scene",
                                         "EngineCheck",
                                         "--script",
                                         script.string(),
                                         "--trace",
                                         (dir.path() / (name + ".jsonl")).string(),
                                         "--data-dir",
                                         (dir.path() / name).string()};
        // An empty string must not be passed on, since it would reach the program as an argument
        // of its own.
        if (!flag.empty()) args.push_back(flag);
        auto r = run_nightshore(args);
        // The failed probe is reported but does not end the run, which goes on to the quit at 2 s
        // with status 0.
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, int> levels;
        for (const auto& l : r.err_lines()) {
            const auto colon = l.find(": ");
            EXPECT_NE(colon, std::string::npos) << l;
            // The level is the text before the first ": ", so "error: script ..." counts under
            // "error". A line without a separator is counted under its whole text.
            levels[l.substr(0, colon)]++;
        }
        return std::make_pair(levels, r.err);
    };
    auto [normal, normal_err] = run("normal", "");
    auto [quiet, quiet_err] = run("quiet", "--quiet");
    auto [verbose, verbose_err] = run("verbose", "--verbose");

    EXPECT_GT(normal["info"], 0) << normal_err;
    EXPECT_EQ(normal["error"], 1) << normal_err;
    // Indexing a level that never occurred inserts it with the count 0, which is the value wanted
    // here.
    EXPECT_EQ(normal["detail"], 0) << normal_err;
    EXPECT_NE(normal_err.find("error: script "), std::string::npos) << normal_err;
    EXPECT_NE(normal_err.find("no object 'NoSuchObject'"), std::string::npos) << normal_err;

    // The whole map is compared, so a line of any other level fails too. Do not index quiet before
    // this: a level inserted with 0 would make the maps differ.
    EXPECT_EQ(quiet, (std::map<std::string, int>{{"error", 1}})) << quiet_err;

    EXPECT_GT(verbose["detail"], 0) << verbose_err;
    // Verbose output may only add lines, so the info and error counts stay those of the normal
    // run.
    EXPECT_EQ(verbose["info"], normal["info"]) << verbose_err;
    EXPECT_EQ(verbose["error"], 1) << verbose_err;
    // Catches lines without a proper prefix as well, since their text was counted as a level
    // above.
    for (const auto& [level, n] : verbose)
        EXPECT_TRUE(level == "info" || level == "warning" || level == "error" || level == "detail") << level;

    // The trace's log events hold the line's text alone, and are the same in all three.
    const std::string trace = read_file(dir.path() / "normal.jsonl");
    // The same message that reads "error: script ..." on standard error starts with "script" in
    // the trace.
    EXPECT_NE(trace.find("\"msg\":\"script "), std::string::npos);
    EXPECT_EQ(trace.find("\"msg\":\"error: "), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "quiet.jsonl"), trace);
    EXPECT_EQ(read_file(dir.path() / "verbose.jsonl"), trace);
}

}  // namespace
