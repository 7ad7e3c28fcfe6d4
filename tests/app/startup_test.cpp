// The start of the program: the opt-in start-up report, and what a headless run loads.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using nstest::run_nightshore;

std::vector<std::string> report_lines(const nstest::RunResult& r) {
    std::vector<std::string> out;
    for (const std::string& line : r.err_lines())
        if (line.rfind("start-up:", 0) == 0) out.push_back(line);
    return out;
}

// NS_STARTUP_REPORT=1 prints one line after the first frame: each point of the start after the one
// before it, all after the process's start, and nothing else of the run changes.
TEST(StartUpReport, OneLineOfPointsInOrderOnlyWhenAsked) {
    nstest::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::vector<std::string> args = {"--headless",  "--frames",   "3", "--scene",
                                           "EngineCheck", "--data-dir", data};
    struct Case {
        const char* env;
        bool report;
    };
    const Case cases[] = {{"NS_STARTUP_REPORT=1", true},
                          {"NS_STARTUP_REPORT=0", false},
                          {"NS_STARTUP_REPORT=", false},
                          {"NS_OTHER=1", false}};
    const nstest::RunResult plain = run_nightshore(args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        const nstest::RunResult r = run_nightshore(args, {c.env});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, plain.out);
        const std::vector<std::string> lines = report_lines(r);
        if (!c.report) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << r.err;
        static const std::regex kLine(
            R"(start-up: first frame at ([0-9.]+) ms after the process started \(program code from ([0-9.]+) ms, )"
            R"(main at ([0-9.]+) ms, assets checked at ([0-9.]+) ms, scene loaded at ([0-9.]+) ms\))");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[0], m, kLine)) << lines[0];
        std::vector<double> at;
        for (size_t i = 2; i <= 5; ++i) at.push_back(std::stod(m[i]));
        at.push_back(std::stod(m[1]));
        EXPECT_GT(at[0], 0.0) << "the exec and the dynamic linker take some time";
        for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i], at[i - 1]) << lines[0];
        // From this process's start, not the machine's: far less than a minute.
        EXPECT_LT(at.back(), 60000.0) << lines[0];
    }
}

// A headless run needs no window: the window library (and the forty-odd it brings) is not loaded.
TEST(StartUpReport, AHeadlessRunLoadsNoWindowLibrary) {
    nstest::TempDir dir;
    const nstest::RunResult r = run_nightshore(
        {"--headless", "--frames", "1", "--scene", "EngineCheck", "--data-dir", (dir.path() / "d").string()},
        {"LD_DEBUG=files"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "the loader names what it loads";
    EXPECT_EQ(r.err.find("libSDL2"), std::string::npos);
    EXPECT_EQ(r.err.find("libX11"), std::string::npos);
}

}  // namespace
