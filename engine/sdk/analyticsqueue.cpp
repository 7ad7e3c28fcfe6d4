/*
 * Stores events as rows of a SQLite table ordered by id, with a small table of counters beside it.
 * open has open_file check the file, set the journal and try out the needed statements, and
 * replaces an existing file that fails any of this. append inserts and trims in one transaction; a
 * reader takes a batch with oldest and, when done with it, passes its last id to remove_through.
 * While the queue is closed those three fail, and the two counting methods return 0.
 */
#include "engine/sdk/analyticsqueue.h"

#include <sqlite3.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/storage/damagedstore.h"

namespace engine {

namespace {

// AUTOINCREMENT keeps ids growing even after the newest rows are deleted, where a plain key could
// hand out an old number again. remove_through relies on that, as it deletes by comparing ids.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, session TEXT NOT NULL, seq INTEGER NOT NULL,"
    " time_ms INTEGER NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, status TEXT, score INTEGER);"
    "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);";

// Covers the insert, trim, counter and read statements. The zero limits make the delete and the
// select touch no rows, and value = value leaves an existing counter alone, yet SQLite still has
// to find every table and column named.
constexpr const char* kTrialWrite =
    "INSERT INTO events(session, seq, time_ms, kind, name, status, score) VALUES('', 0, 0, '', '', NULL, "
    "NULL);"
    "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT 0);"
    "INSERT INTO counters(name, value) VALUES('dropped', 0) ON CONFLICT(name) DO UPDATE SET value = value;"
    "SELECT id, session, seq, time_ms, kind, name, status, score FROM events LIMIT 0;";

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Null on failure. The reason stays on the connection, so callers build their message with fail
// before they use it for anything else.
Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
    return Stmt(s);
}

// SQLITE_TRANSIENT makes SQLite copy the text, so v may go away before the step. Parameters count
// from 1, while the columns in column_text count from 0.
void bind_text(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its byte count, since fetching may convert the value. NULL comes back
// as an empty string, so a caller that must tell them apart checks the column type first.
std::string column_text(sqlite3_stmt* s, int i) {
    const auto* p = sqlite3_column_text(s, i);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, i)))
             : std::string();
}

}  // namespace

AnalyticsQueue::~AnalyticsQueue() {
    close();
}

// Can be called repeatedly: the null db_ makes the next call do nothing, and it is also what
// is_open looks at.
void AnalyticsQueue::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Reads the connection's latest error, so it has to come before close or another statement.
Status AnalyticsQueue::fail(const std::string& what) {
    return Status::fail(file_.string() + ": " + what + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : ""));
}

Status AnalyticsQueue::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return Status::ok();
    std::string msg = err ? err : "failed";
    // sqlite3_exec allocates the message with SQLite's own allocator, so it is copied first and
    // then freed with sqlite3_free.
    sqlite3_free(err);
    return Status::fail(file_.string() + ": " + msg);
}

Status AnalyticsQueue::open(const std::filesystem::path& file) {
    close();
    file_ = file;
    std::error_code ec;
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return Status::fail(file.parent_path().string() + ": " + ec.message());
    // Asked before open_file, which creates a missing file. Only a file that was there before is
    // worth setting aside; a new one that fails is reported as it is.
    const bool existed = std::filesystem::exists(file, ec);
    Status s = open_file();
    if (s || !existed) return s;
    // A damaged queue, or one SQLite opens read-only, would lose every event: it is kept under a
    // new name and a fresh queue takes its place.
    std::filesystem::path kept;
    if (Status aside = set_aside_store(file, &kept); !aside)
        return Status::fail(s.message() + "; " + aside.message());
    Log::warning(s.message() + "; kept as " + kept.filename().string() + ", starting an empty queue");
    // Tried once only: if the fresh file fails too, the caller gets that error.
    return open_file();
}

Status AnalyticsQueue::open_file() {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually gives back a handle even when opening fails. It holds the message and
        // must still be closed, in that order.
        Status s = fail("cannot be opened");
        close();
        return s;
    }
    // The game thread and the sender write to the same file. A lock held by one makes the other
    // wait up to 5000 ms instead of failing at once; it is set first so that the steps below have
    // it too.
    sqlite3_busy_timeout(db_, 5000);
    // Each step runs only if the ones before it passed, and the check precedes the first statement
    // that may change the file.
    Status s = store_passes_check(db_) ? Status::ok() : fail("is damaged (not a valid queue)");
    // WAL lets the sender read while append writes. FULL syncs the journal at every commit; with
    // NORMAL the latest commits could be lost in a power cut.
    if (s) s = exec("PRAGMA journal_mode=WAL;");
    if (s) s = exec("PRAGMA synchronous=FULL;");
    if (s) s = exec(kSchema);
    // A file SQLite opens read-only, or whose tables are not ours, passes the check; only the
    // writes the queue makes tell.
    if (s) s = store_write_check(db_, kTrialWrite).prefixed(file_.string() + ": cannot be written: ");
    // Closing on failure means is_open is true only for a queue that passed all the steps.
    if (!s) close();
    return s;
}

Status AnalyticsQueue::append(const AnalyticsEvent& e, size_t bound, int64_t* dropped) {
    if (dropped) *dropped = 0;
    if (!db_) return Status::fail("the analytics queue is not open");
    // IMMEDIATE takes the write lock now, so a wait for the other connection happens before any
    // change, and the row count used by the trim cannot shift under it.
    Status s = exec("BEGIN IMMEDIATE;");
    if (!s) return s;
    // A write that failed is undone; if even that fails, the queue's transaction is still open
    // and the caller hears of both.
    auto rollback = [&](Status st) {
        if (Status undone = exec("ROLLBACK;"); !undone)
            return Status::fail(st.message() + "; " + undone.message());
        return st;
    };
    auto ins = prepare(db_,
                       "INSERT INTO events(session, seq, time_ms, kind, name, status, score)"
                       " VALUES(?, ?, ?, ?, ?, ?, ?);");
    if (!ins) return rollback(fail("cannot add an event"));
    bind_text(ins.get(), 1, e.session);
    sqlite3_bind_int64(ins.get(), 2, e.sequence);
    sqlite3_bind_int64(ins.get(), 3, e.time_ms);
    bind_text(ins.get(), 4, e.kind);
    bind_text(ins.get(), 5, e.name);
    if (e.status)
        bind_text(ins.get(), 6, *e.status);
    else
        sqlite3_bind_null(ins.get(), 6);
    if (e.score)
        sqlite3_bind_int64(ins.get(), 7, *e.score);
    else
        sqlite3_bind_null(ins.get(), 7);
    if (sqlite3_step(ins.get()) != SQLITE_DONE) return rollback(fail("cannot add an event"));

    // With a bound of 3 and 4 rows the limit is 1 and the oldest row goes; with 2 rows it would be
    // -1, which SQLite reads as no limit, so max keeps it at 0 and nothing is deleted. A bound of
    // 0 removes the new event as well.
    auto trim = prepare(db_,
                        "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT"
                        " max(0, (SELECT COUNT(*) FROM events) - ?));");
    if (!trim) return rollback(fail("cannot trim the queue"));
    sqlite3_bind_int64(trim.get(), 1, static_cast<sqlite3_int64>(bound));
    if (sqlite3_step(trim.get()) != SQLITE_DONE) return rollback(fail("cannot trim the queue"));
    // Counts the rows of the latest statement, so it has to be read before the counter is written.
    int64_t gone = sqlite3_changes(db_);
    if (gone > 0) {
        // The first drop inserts the row, later ones add to it: a stored 5 and 2 more give 7.
        // Being in the same transaction, the total cannot differ from what was deleted.
        auto count = prepare(db_,
                             "INSERT INTO counters(name, value) VALUES('dropped', ?)"
                             " ON CONFLICT(name) DO UPDATE SET value = value + excluded.value;");
        if (!count) return rollback(fail("cannot count dropped events"));
        sqlite3_bind_int64(count.get(), 1, gone);
        if (sqlite3_step(count.get()) != SQLITE_DONE) return rollback(fail("cannot count dropped events"));
    }
    s = exec("COMMIT;");
    // A commit that fails can leave the transaction open, which would make the next BEGIN fail.
    if (!s) return rollback(s);
    // Set only after the commit, so a failed append reports 0 dropped.
    if (dropped) *dropped = gone;
    return Status::ok();
}

// out is emptied first and again after a read error, so the caller never gets part of a batch
// along with a failure.
Status AnalyticsQueue::oldest(size_t limit, std::vector<QueuedEvent>* out) {
    out->clear();
    if (!db_) return Status::fail("the analytics queue is not open");
    auto q = prepare(db_,
                     "SELECT id, session, seq, time_ms, kind, name, status, score FROM events"
                     " ORDER BY id LIMIT ?;");
    if (!q) return fail("cannot read the queue");
    sqlite3_bind_int64(q.get(), 1, static_cast<sqlite3_int64>(limit));
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        QueuedEvent qe;
        qe.id = sqlite3_column_int64(q.get(), 0);
        qe.event.session = column_text(q.get(), 1);
        qe.event.sequence = sqlite3_column_int64(q.get(), 2);
        qe.event.time_ms = sqlite3_column_int64(q.get(), 3);
        qe.event.kind = column_text(q.get(), 4);
        qe.event.name = column_text(q.get(), 5);
        // Left unset for NULL, so that an absent status is not turned into an empty one.
        if (sqlite3_column_type(q.get(), 6) != SQLITE_NULL) qe.event.status = column_text(q.get(), 6);
        if (sqlite3_column_type(q.get(), 7) != SQLITE_NULL) qe.event.score = sqlite3_column_int64(q.get(), 7);
        out->push_back(std::move(qe));
    }
    if (rc != SQLITE_DONE) {
        out->clear();
        return fail("cannot read the queue");
    }
    return Status::ok();
}

// Rows appended since the batch was read have larger ids and stay. Rows trimmed in the meantime
// simply do not match, which is no error.
Status AnalyticsQueue::remove_through(int64_t last_id) {
    if (!db_) return Status::fail("the analytics queue is not open");
    auto q = prepare(db_, "DELETE FROM events WHERE id <= ?;");
    if (!q) return fail("cannot remove sent events");
    sqlite3_bind_int64(q.get(), 1, last_id);
    if (sqlite3_step(q.get()) != SQLITE_DONE) return fail("cannot remove sent events");
    return Status::ok();
}

// A failed query also gives 0, so 0 does not prove that the queue is empty.
int64_t AnalyticsQueue::count() {
    if (!db_) return 0;
    auto q = prepare(db_, "SELECT COUNT(*) FROM events;");
    return q && sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

// Kept in the file, so it spans sessions, unlike the count in Analytics. There may be no row
// before the first drop, which reads as 0.
int64_t AnalyticsQueue::dropped_total() {
    if (!db_) return 0;
    auto q = prepare(db_, "SELECT value FROM counters WHERE name = 'dropped';");
    return q && sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

}  // namespace engine
