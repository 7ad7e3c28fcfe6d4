// The level's baked navigation mesh as the game meets it: the committed file matches the level (so
// the level loads it without a word), and a damaged one costs one line and a bake, not the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

size_t lines_naming_the_file(const nstest::RunResult& r) {
    size_t n = 0;
    for (const std::string& l : r.err_lines()) n += l.find("nav/GamePlay.nav") != std::string::npos;
    return n;
}

TEST(NavFileRun, TheLevelLoadsItsBakedMeshQuietlyAndADamagedOneCostsOneLine) {
    nstest::TempDir data;
    const std::vector<std::string> args = {"--headless", "--frames",   "1",
                                           "--scene",    "GamePlay",   "--settings",
                                           "none",       "--data-dir", data.path().string()};
    // Re-run tools/levelgen/build.sh after changing the level when this fails.
    const nstest::RunResult committed = nstest::run_nightshore(args);
    EXPECT_EQ(committed.status, 0) << committed.err;
    EXPECT_EQ(lines_naming_the_file(committed), 0u) << committed.err;

    // The bundled assets with the mesh file cut short.
    nstest::TempDir dir;
    const fs::path bundled = fs::path(NS_SOURCE_DIR) / "assets", root = dir.path() / "assets";
    fs::create_directories(root / "nav");
    // The folder walk lists real folders: the scenes and templates are copied, the rest linked.
    for (const auto& e : fs::directory_iterator(bundled)) {
        const fs::path name = e.path().filename();
        if (name == "scenes" || name == "templates")
            fs::copy(e.path(), root / name, fs::copy_options::recursive);
        else if (name != "nav")
            fs::create_directory_symlink(e.path(), root / name);
    }
    const std::string whole = nstest::read_file(bundled / "nav/GamePlay.nav");
    ASSERT_GT(whole.size(), 100u);
    std::ofstream(root / "nav/GamePlay.nav", std::ios::binary) << whole.substr(0, whole.size() / 3);
    const nstest::RunResult damaged = nstest::run_nightshore(args, {"NS_ASSETS=" + root.string()});
    EXPECT_EQ(damaged.status, 0) << damaged.err;
    EXPECT_EQ(lines_naming_the_file(damaged), 1u) << damaged.err;
}

}  // namespace
