// The analytics queue's file found damaged or unwritable at start, and the trace's promise that a
// reported event is in the queue.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "engine/automation/trace.h"
#include "engine/core/log.h"
#include "engine/sdk/analytics.h"
#include "support/enginefixture.h"

namespace {

using engine::Analytics;
using engine::AnalyticsQueue;

// Binary mode and the whole file, because the result is compared byte for byte. A file that cannot
// be opened gives an empty string.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses a connection of its own, so it sees only committed rows. If the table or file is missing,
// the statement stays null, the step does not return a row and the result is -1, distinct from an
// empty table's 0.
int64_t rows_on_disk(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &q, nullptr);
    int64_t n = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
    sqlite3_finalize(q);
    sqlite3_close(db);
    return n;
}

// Session and sequence are the same for each event made here, so the count of five below also
// shows that the queue does not merge events with equal numbers.
engine::AnalyticsEvent event(const std::string& name) {
    engine::AnalyticsEvent e;
    e.session = "s";
    e.sequence = 1;
    e.kind = "design";
    e.name = name;
    return e;
}

TEST(AnalyticsQueueDamaged, ADamagedOrUnwritableQueueIsKeptAsideAndAFreshOneTakesEveryEvent) {
    for (const char* damage : {"not a database", "write version 3", "foreign table"}) {
        SCOPED_TRACE(damage);
        nstest::TempDir dir;
        const auto file = dir.path() / Analytics::kQueueFile;
        {
            // The inner scope closes the queue before its file is read, so that SQLite has moved a
            // write-ahead log's content into the main file.
            AnalyticsQueue q;
            ASSERT_TRUE(q.open(file));
            ASSERT_TRUE(q.append(event("Old"), 100));
        }
        std::string bytes = read_all(file);
        if (std::string(damage) == "not a database") {
            bytes = "a note, not a queue" + std::string(3000, '#');
        } else if (std::string(damage) == "write version 3") {
            bytes[18] = 3;  // SQLite opens it read-only and its checks pass
        } else {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            // The file stays a sound database and still has a table called events, but with other
            // columns: only a look at the table's shape, or a failed insert, can tell.
            sqlite3_exec(db, "DROP TABLE events; CREATE TABLE events(id INTEGER PRIMARY KEY, note TEXT)",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // Read again after closing, as these are the bytes the kept file must match.
            bytes = read_all(file);
        }
        // Side files left from the old database could be replayed over the damaged bytes at the
        // next open and undo the damage.
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        std::vector<std::string> warnings;
        engine::Log::set_listener([&](std::string_view, std::string_view l) { warnings.emplace_back(l); });
        AnalyticsQueue q;
        engine::Status s = q.open(file);
        // The listener refers to a local vector, so it is removed before the ASSERTs, which may
        // leave the function early.
        engine::Log::set_listener(nullptr);
        // Damage is not an error for the caller: open succeeds with a new queue and one warning
        // that names the kept file.
        ASSERT_TRUE(s) << s.message();
        ASSERT_EQ(warnings.size(), 1u);
        const auto kept = dir.path() / "analytics.damaged-1.db";
        EXPECT_NE(warnings[0].find(kept.filename().string()), std::string::npos) << warnings[0];
        EXPECT_EQ(read_all(kept), bytes);
        // Every event given to the fresh queue is there.
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(q.append(event("New"), 100));
        // Five, not six: the event Old stays in the file set aside.
        EXPECT_EQ(q.count(), 5);
    }
}

class AnalyticsTrace : public nstest::EngineFixture {};

// Seen from another connection at the moment the trace line is written, the event is on disk.
TEST_F(AnalyticsTrace, AnEventIsTracedOnlyOnceTheQueueHoldsIt) {
    nstest::TempDir dir;
    engine::AnalyticsOptions o;
    o.data_dir = dir.path();
    Analytics an(o);
    ASSERT_TRUE(an.initialize());
    std::vector<int64_t> on_disk;
    // The count is taken while the trace line is being written. Were the line written before the
    // commit, the first count would be 0 instead of 1.
    engine::Trace::set_listener([&](const std::string& line) {
        if (line.find("\"analytics\"") != std::string::npos)
            on_disk.push_back(rows_on_disk(dir.path() / Analytics::kQueueFile));
    });
    an.design_event("First");
    an.progression_event(engine::ProgressionStatus::Start, "Level");
    engine::Trace::set_listener(nullptr);
    EXPECT_EQ(on_disk, (std::vector<int64_t>{1, 2}));
}

}  // namespace
