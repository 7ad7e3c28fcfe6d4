// The stored keys: defaults, persistence across a kill, and refusal of a damaged store.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/storage/prefs.h"
#include "support/enginefixture.h"

namespace {

// Binary mode keeps the bytes as they are, so two readings can be compared exactly.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store is reached through static functions and so is shared by all tests of the program.
// TearDown closes it before dir_ is destroyed, so the folder is not removed under an open store.
class PrefsTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Prefs::close(); }
    nstest::TempDir dir_;
};

TEST_F(PrefsTest, UnwrittenKeysReadZeroAndWritesAreVisibleAtOnce) {
    ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 0);
    EXPECT_FALSE(engine::Prefs::has_key("MenuSound"));
    engine::Prefs::set_int("MenuSound", 1);
    engine::Prefs::set_int("menusound", -7);  // keys are case-sensitive
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 1);
    EXPECT_EQ(engine::Prefs::get_int("menusound"), -7);
    // Opening the same folder again makes the later reads depend on what the store kept, not on
    // the writes just made.
    engine::Prefs::close();
    ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 1);
    EXPECT_EQ(engine::Prefs::get_int("menusound"), -7);
}

TEST_F(PrefsTest, AWriteSurvivesAKillRightAfterIt) {
    // Each round writes a new value, 1 to 5, so a value left by the round before cannot pass for
    // the new one. The parent has the store closed at each fork, and every child opens it for
    // itself.
    for (int round = 0; round < 5; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!engine::Prefs::open(dir_.path()).is_ok()) _exit(3);
            engine::Prefs::set_int("ReviveFuction", round + 1);
            // Tell the parent the call has returned, then wait to be killed.
            std::ofstream(dir_.path() / "written").put('x');
            for (;;) pause();
        }
        while (!std::filesystem::exists(dir_.path() / "written")) usleep(1000);
        // SIGKILL cannot be caught, so the child runs no destructor and never calls close(): only
        // what set_int had already stored can survive.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before the parent opens the same store.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // A marker left behind would end the next round's wait before its child had written
        // anything.
        std::filesystem::remove(dir_.path() / "written");
        ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
        EXPECT_EQ(engine::Prefs::get_int("ReviveFuction"), round + 1);
        engine::Prefs::close();
    }
}

TEST_F(PrefsTest, ADamagedStoreStopsTheStartAndIsLeftAlone) {
    auto file =
        dir_.write("prefs.db", std::string("this is not a database, it is a note") + std::string(4000, '#'));
    // The bytes are taken before the open and compared after it, so a store that was replaced, cut
    // short or repaired would show.
    std::string before = read_all(file);
    engine::Status s = engine::Prefs::open(dir_.path());
    ASSERT_FALSE(s.is_ok());
    EXPECT_NE(s.message().find("prefs.db"), std::string::npos) << s.message();
    EXPECT_EQ(read_all(file), before);
    EXPECT_FALSE(engine::Prefs::is_open());
}

TEST_F(PrefsTest, AnUnreadableFolderStopsTheStart) {
    engine::Status s = engine::Prefs::open(dir_.path() / "no" / "such" / "folder");
    EXPECT_FALSE(s.is_ok());
}

}  // namespace
