// The installed game: `cmake --install` to a fresh prefix, then runs with the source tree and the
// build folder out of reach (an empty file system mounted over them in a private mount namespace),
// from another folder. The demo's trace must be the development build's, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

// Runs `command` (a shell line) where the source tree and the build folder are empty folders;
// nullopt-like status -1 with the reason in `err` when this machine cannot make such a namespace.
nstest::RunResult run_without_sources(const std::string& command) {
    const std::string hide =
        "mount -t tmpfs none '" + std::string(NS_SOURCE_DIR) + "' && " +
        "{ [ ! -d '" NS_BUILD_DIR "' ] || mount -t tmpfs none '" NS_BUILD_DIR "'; } && " +
        "[ ! -e '" NS_SOURCE_DIR "/assets' ] && [ ! -e '" NS_BUILD_DIR "/nightshore' ] && ";
    return nstest::run_program("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                                           "unset NS_ASSETS; " + hide + command});
}

bool namespaces_work() {
    return nstest::run_program("unshare", {"--user", "--map-root-user", "--mount", "true"}).status == 0;
}

std::string demo_line(const fs::path& exe, const fs::path& dir, const std::string& name) {
    return "cd '" + dir.string() + "' && '" + exe.string() + "' --demo --headless --data-dir '" +
           (dir / (name + "-data")).string() + "' --trace '" + (dir / (name + ".trace")).string() + "'";
}

// One installation (stripped, as packagers install) for the suite, and the development build's own
// run of the demo as the reference.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tmp_ = new nstest::TempDir();
        prefix_ = tmp_->path() / "prefix";
        installed_ = nstest::run_program(
            NS_CMAKE, {"--install", NS_BUILD_DIR, "--prefix", prefix_.string(), "--strip"});
        auto dev = nstest::run_nightshore({"--demo", "--headless", "--data-dir",
                                           (tmp_->path() / "dev-data").string(), "--trace",
                                           (tmp_->path() / "dev.trace").string()});
        if (dev.status == 0) reference_ = nstest::read_file(tmp_->path() / "dev.trace");
        fs::create_directories(tmp_->path() / "elsewhere");
    }
    static void TearDownTestSuite() {
        delete tmp_;
        tmp_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(installed_.status, 0) << installed_.out << installed_.err;
        ASSERT_FALSE(reference_.empty()) << "the development build's demo run failed";
        if (!namespaces_work()) GTEST_SKIP() << "no user and mount namespaces here (unshare failed)";
    }
    // A folder of its own holding the installed program and, if asked, its package beside it
    // (linked, not copied, where the file system can).
    static fs::path program_alone(const std::string& name, bool with_package) {
        const fs::path dir = tmp_->path() / name;
        fs::create_directories(dir);
        link_or_copy(prefix_ / "bin/nightshore", dir / "nightshore");
        if (with_package) link_or_copy(prefix_ / "share/nightshore/nightshore.pak", dir / "nightshore.pak");
        return dir / "nightshore";
    }
    static void link_or_copy(const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::create_hard_link(from, to, ec);
        if (ec) fs::copy_file(from, to);
    }

    static inline nstest::TempDir* tmp_ = nullptr;
    static inline fs::path prefix_;
    static inline nstest::RunResult installed_;
    static inline std::string reference_;
};

TEST_F(Installed, ThePrefixHoldsTheProgramItsPackageADesktopEntryAndTheIcon) {
    for (const char* f :
         {"bin/nightshore", "share/nightshore/nightshore.pak", "share/applications/nightshore.desktop",
          "share/icons/hicolor/256x256/apps/nightshore.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ / f)) << f;
    const std::string entry = nstest::read_file(prefix_ / "share/applications/nightshore.desktop");
    EXPECT_NE(entry.find("Exec=nightshore"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=nightshore"), std::string::npos) << entry;
}

TEST_F(Installed, PlaysTheDemoWithTheSourceAndBuildOutOfReach) {
    const fs::path dir = tmp_->path() / "elsewhere";
    auto r = run_without_sources(demo_line(prefix_ / "bin/nightshore", dir, "installed"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("the run ends"), std::string::npos) << r.out;
    EXPECT_EQ(nstest::read_file(dir / "installed.trace"), reference_);
}

TEST_F(Installed, ACopiedProgramReadsThePackageBesideIt) {
    // No assets folder anywhere: only the program and its archive, in a folder of their own.
    auto r =
        run_without_sources(demo_line(program_alone("copy", true), tmp_->path() / "elsewhere", "copied"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(nstest::read_file(tmp_->path() / "elsewhere/copied.trace"), reference_);
}

TEST_F(Installed, WithoutItsPackageTheProgramSaysWhereItLooked) {
    auto r = run_without_sources("'" + program_alone("alone", false).string() + "' --headless --frames 1");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("nightshore.pak"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NS_ASSETS"), std::string::npos) << r.err;
}

TEST(Version, NamesTheProgramItsVersionAndTheCommit) {
    auto r = nstest::run_nightshore({"--version"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out_lines().size(), 1u) << r.out;
    EXPECT_EQ(r.out_lines()[0].rfind(std::string("nightshore ") + NS_PROJECT_VERSION, 0), 0u) << r.out;
    // Built from a git checkout, the commit is named; the same as the tree's.
    auto git = nstest::run_program("git", {"-C", NS_SOURCE_DIR, "rev-parse", "--short=10", "HEAD"});
    if (git.status == 0 && !git.out_lines().empty())
        EXPECT_NE(r.out.find("(commit " + git.out_lines()[0]), std::string::npos) << r.out;
    else
        EXPECT_TRUE(std::regex_match(r.out_lines()[0], std::regex(R"(nightshore [0-9.]+)"))) << r.out;
}

TEST(Version, TheSplashShowsIt) {
    nstest::TempDir dir;
    const auto script = dir.write("probe.script", "0.1 probe Version Text.text\n");
    auto r = nstest::run_nightshore({"--headless", "--script", script.string(), "--data-dir",
                                     (dir.path() / "data").string(), "--trace", (dir.path() / "t").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto probes = nstest::only(nstest::read_trace((dir.path() / "t").string()), "probe");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_TRUE(probes[0]["visible"].get<bool>());
    EXPECT_EQ(probes[0]["fields"]["Text.text"], nstest::run_nightshore({"--version"}).out_lines().at(0));
}

}  // namespace
