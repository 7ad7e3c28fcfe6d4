// The stored keys: defaults, persistence across a kill, a damaged store kept aside, and the trace.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <sqlite3.h>

#include "engine/automation/trace.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "support/enginefixture.h"

namespace {

// Binary mode keeps the bytes exactly as stored, which the byte-for-byte comparison of a kept
// store needs. A file that cannot be opened reads as an empty string.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrefsTest : public ::testing::Test {
protected:
    // Closes the store even when an ASSERT leaves a test early, and before dir_ removes the
    // folder. It also runs after tests that have closed the store themselves or never got it open.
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
    // Closing and opening the same folder again makes both values come back from the stored file.
    engine::Prefs::close();
    ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 1);
    EXPECT_EQ(engine::Prefs::get_int("menusound"), -7);
}

TEST_F(PrefsTest, AWriteSurvivesAKillRightAfterIt) {
    for (int round = 0; round < 5; ++round) {
        // The parent has no store open at this point, since each round ends with close(), so no
        // SQLite connection is carried across the fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!engine::Prefs::open(dir_.path()).is_ok()) _exit(3);
            // The value changes with the round, so one left by an earlier round cannot pass: round
            // 2 must read 3, while the store still holds 2 from round 1.
            engine::Prefs::set_int("ReviveFuction", round + 1);
            // Tell the parent the call has returned, then wait to be killed.
            std::ofstream(dir_.path() / "written").put('x');
            for (;;) pause();
        }
        while (!std::filesystem::exists(dir_.path() / "written")) usleep(1000);
        // SIGKILL cannot be caught, so the child runs no close() and no destructors. What the
        // parent reads next was stored by set_int alone.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // A marker left here would make the next round kill its child before that child had
        // written anything.
        std::filesystem::remove(dir_.path() / "written");
        ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
        EXPECT_EQ(engine::Prefs::get_int("ReviveFuction"), round + 1);
        engine::Prefs::close();
    }
}

// A store made by the game with one key, then damaged as `damage` says.
std::string damaged_store(const nstest::TempDir& dir, const std::string& damage) {
    // Returns the bytes left in prefs.db, which the caller later compares with the copy kept
    // aside.
    auto file = dir.path() / "prefs.db";
    if (damage == "not a database") {
        dir.write("prefs.db", "this is not a database, it is a note" + std::string(4000, '#'));
        return read_all(file);
    }
    EXPECT_TRUE(engine::Prefs::open(dir.path()).is_ok());
    engine::Prefs::set_int("MenuSound", 1);
    engine::Prefs::close();
    std::string bytes = read_all(file);
    if (damage == "write version 3") {
        // Byte 18 of the SQLite header holds the write version.
        bytes[18] = 3;  // SQLite opens it read-only, and every check still passes
    } else if (damage == "truncated") {
        // Cuts the file inside its content but keeps the start: 8192 bytes would become 4196.
        bytes.resize(bytes.size() / 2 + 100);
    } else if (damage == "foreign table") {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // The file stays a valid SQLite database; what is wrong is its prefs table, which has no
        // key or value column.
        sqlite3_exec(db, "DROP TABLE prefs; CREATE TABLE prefs(name TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        bytes = read_all(file);
    }
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller opens the store.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return bytes;
}

TEST_F(PrefsTest, ADamagedOrUnwritableStoreIsKeptAsideAndTheGameStartsFresh) {
    for (const char* damage : {"not a database", "write version 3", "truncated", "foreign table"}) {
        SCOPED_TRACE(damage);
        // A folder for each case, so the kept file is named prefs.damaged-1.db every time.
        nstest::TempDir dir;
        const std::string before = damaged_store(dir, damage);
        std::vector<std::string> warnings;
        engine::Log::set_listener(
            [&](std::string_view, std::string_view line) { warnings.emplace_back(line); });
        engine::Status s = engine::Prefs::open(dir.path());
        // Removed before the ASSERT below, which may return from the test and end the life of the
        // vector the listener writes to.
        engine::Log::set_listener(nullptr);
        ASSERT_TRUE(s.is_ok()) << s.message();
        // Kept byte for byte under a new name; one line says so.
        EXPECT_EQ(read_all(dir.path() / "prefs.damaged-1.db"), before);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("prefs.damaged-1.db"), std::string::npos) << warnings[0];
        // Every key reads 0, and the fresh store keeps what is written.
        EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 0);
        engine::Prefs::set_int("ReviveFuction", 1);
        engine::Prefs::close();
        ASSERT_TRUE(engine::Prefs::open(dir.path()).is_ok());
        EXPECT_EQ(engine::Prefs::get_int("ReviveFuction"), 1);
        engine::Prefs::close();
    }
}

TEST_F(PrefsTest, ASecondDamagedStoreTakesTheNextName) {
    for (int round = 1; round <= 2; ++round) {
        // In round 2 this overwrites the fresh store that round 1 left behind, while
        // prefs.damaged-1.db is already taken.
        dir_.write("prefs.db", "damaged " + std::to_string(round) + std::string(2000, '#'));
        ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
        engine::Prefs::close();
    }
    EXPECT_EQ(read_all(dir_.path() / "prefs.damaged-1.db").substr(0, 9), "damaged 1");
    EXPECT_EQ(read_all(dir_.path() / "prefs.damaged-2.db").substr(0, 9), "damaged 2");
}

// The trace may report a key as written only once it is on disk: seen from another connection
// when the trace line is written.
TEST_F(PrefsTest, TheTraceReportsAKeyOnlyOnceItIsOnDisk) {
    ASSERT_TRUE(engine::Prefs::open(dir_.path()).is_ok());
    std::vector<int64_t> on_disk;
    engine::Trace::set_listener([&](const std::string& line) {
        if (line.find("\"pref\"") == std::string::npos) return;
        sqlite3* db = nullptr;
        // A separate connection sees committed data only, so a trace line sent before the commit
        // would find no row.
        sqlite3_open_v2((dir_.path() / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'GunInHand'", -1, &q, nullptr);
        // -1 stands for a missing row, which keeps it apart from a stored 0.
        on_disk.push_back(sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1);
        sqlite3_finalize(q);
        sqlite3_close(db);
    });
    engine::Prefs::set_int("GunInHand", 1);
    engine::Trace::set_listener(nullptr);
    // One entry of 1 means one trace line, sent after the write. A line sent too early would give
    // -1, and a second line a second entry.
    EXPECT_EQ(on_disk, std::vector<int64_t>{1});
}

TEST_F(PrefsTest, AnUnreadableFolderStopsTheStart) {
    // A missing folder is reported as an error, unlike a damaged file, which is replaced.
    engine::Status s = engine::Prefs::open(dir_.path() / "no" / "such" / "folder");
    EXPECT_FALSE(s.is_ok());
}

}  // namespace
