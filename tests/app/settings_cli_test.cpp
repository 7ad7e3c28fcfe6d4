// The player's own files in the data folder as a run meets them: key bindings in input.json over the
// bundled ones (shown by the settings panel), a bad one reported and left aside, and the screenshot key.

#include <gtest/gtest.h>

#include <string>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using nstest::run_nightshore;

// Opens the settings panel in the main menu; returns the key bindings it lists.
std::string listed_bindings(const nstest::TempDir& dir, nstest::RunResult* result) {
    // The click and the quit are half a second of game time apart, so the panel's texts can reach
    // the trace before the script ends the run.
    auto script = dir.write("open.script", "0.5 click OpenSettings\n1 quit\n");
    auto trace = dir.path() / "trace.jsonl";
    *result = run_nightshore({"--headless", "--scene", "MainMenu", "--script", script.string(), "--trace",
                              trace.string(), "--data-dir", (dir.path() / "data").string()});
    std::string text;
    // A later text event for the same path replaces an earlier one, so the last listing counts.
    // With no such event the result stays empty and the callers' searches fail.
    for (const auto& e : nstest::only(nstest::read_trace(trace.string()), "text"))
        if (e["path"].get<std::string>().ends_with("/Bindings")) text = e["text"].get<std::string>();
    return text;
}

TEST(PlayerFiles, BindingsInTheDataFolderRebindKeysAndThePanelShowsThem) {
    nstest::TempDir dir;
    // The path must lie under the "data" folder that listed_bindings passes as --data-dir. Space
    // moves from Jump to Crouch, and J is new.
    dir.write("data/input.json", R"({"keys": {"Space": "Crouch", "J": "Jump"}})");
    nstest::RunResult r;
    const std::string text = listed_bindings(dir, &r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("input.json"), std::string::npos) << r.err;
    // Matching through the line's end also proves Space is gone from Jump, while the pad button,
    // which the file leaves out, stays.
    EXPECT_NE(text.find("Jump: J, Pad A\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Crouch: C, Space, Pad B\n"), std::string::npos) << text;
}

TEST(PlayerFiles, ABadBindingsFileIsReportedWithItsLineAndTheBundledBindingsStay) {
    nstest::TempDir dir;
    // The line breaks matter: "Fly" stands on the third line, which the search for "input.json:3:"
    // below relies on.
    dir.write("data/input.json", "{\n  \"keys\": {\n    \"Space\": \"Fly\"\n  }\n}\n");
    nstest::RunResult r;
    const std::string text = listed_bindings(dir, &r);
    EXPECT_EQ(r.status, 0) << "a bad bindings file is no reason to refuse to start";
    int reported = 0;
    for (const std::string& line : r.err_lines())
        if (line.find("input.json:3:") != std::string::npos) {
            ++reported;
            EXPECT_NE(line.find("'Fly' is not one of the buttons"), std::string::npos) << line;
            EXPECT_NE(line.find("ignored"), std::string::npos) << line;
        }
    // The checks in the loop run only on a matching line, so this count is what catches a missing
    // report, and a repeated one.
    EXPECT_EQ(reported, 1) << r.err;
    EXPECT_NE(text.find("Jump: Space, Pad A\n"), std::string::npos) << text;
}

TEST(PlayerFiles, TheScreenshotKeySaysWhyAHeadlessRunTakesNoPicture) {
    nstest::TempDir dir;
    auto script = dir.write("shot.script", "0.5 tap Screenshot\n1 quit\n");
    auto trace = dir.path() / "trace.jsonl";
    auto r = run_nightshore({"--headless", "--scene", "MainMenu", "--script", script.string(), "--trace",
                             trace.string(), "--data-dir", (dir.path() / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    bool said = false;
    // rfind from position 0 matches only at the start of the text.
    for (const auto& e : nstest::only(nstest::read_trace(trace.string()), "text"))
        said |= e["text"].get<std::string>().rfind("No screenshot", 0) == 0;
    EXPECT_TRUE(said);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "screenshots"));
}

}  // namespace
