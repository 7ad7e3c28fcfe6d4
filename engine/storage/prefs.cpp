#include "engine/storage/prefs.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

#include "engine/automation/trace.h"
#include "engine/core/log.h"
#include "engine/storage/damagedstore.h"

namespace engine {

namespace {

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::filesystem::path path;
    std::map<std::string, int32_t, std::less<>> values;  // everything, read once at open
};

Store& store() {
    static Store s;
    return s;
}

// Kept outside Store because close() assigns a fresh Store over the old one, and a mutex cannot be
// assigned.
std::mutex& store_mutex() {
    static std::mutex m;
    return m;
}

// Call it before closing `db`: the error text is read from that handle. A null handle just leaves
// the SQLite part out.
Status fail_db(sqlite3* db, const std::filesystem::path& path, const std::string& what) {
    std::string msg = path.string() + ": " + what;
    if (db) msg += ": " + std::string(sqlite3_errmsg(db));
    return Status::fail(msg);
}

}  // namespace

namespace {

constexpr const char* kTrialWrite =
    "INSERT INTO prefs(key, value) VALUES('', 0) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Opens (or makes) the store file and reads it. `damaged` tells an existing file that cannot
// serve as the store (corrupt, foreign, read-only) from a folder that cannot hold one.
Status open_store(const std::filesystem::path& path, Store* out, bool* damaged) {
    *damaged = false;
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    sqlite3* db = nullptr;
    auto fail = [&](const std::string& what) {
        Status st = fail_db(db, path, what);
        sqlite3_close(db);
        *damaged = exists;
        return st;
    };
    // Open without creating first, so an existing file is checked before anything is written to it.
    int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK)
        return fail("the stored keys cannot be opened");
    sqlite3_busy_timeout(db, 2000);
    if (exists && !store_passes_check(db)) return fail("the stored keys are damaged (not a valid store)");
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"))
        return fail("the stored keys cannot be prepared");
    // A file SQLite opens read-only, or whose table is not ours, passes the check; only a write tells.
    if (Status why = store_write_check(db, kTrialWrite); !why) {
        sqlite3_close(db);
        db = nullptr;
        return fail("the stored keys cannot be written: " + why.message());
    }
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &read, nullptr) != SQLITE_OK)
        return fail("the stored keys cannot be read");
    std::map<std::string, int32_t, std::less<>> values;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(read, 0);
        if (k) values[reinterpret_cast<const char*>(k)] = static_cast<int32_t>(sqlite3_column_int64(read, 1));
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) return fail("the stored keys cannot be read");
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK)
        return fail("the stored keys cannot be written");
    out->db = db;
    out->upsert = upsert;
    out->path = path;
    out->values = std::move(values);
    return Status::ok();
}

}  // namespace

Status Prefs::open(const std::filesystem::path& data_dir) {
    close();
    std::lock_guard lock(store_mutex());
    auto path = data_dir / "prefs.db";
    bool damaged = false;
    Status st = open_store(path, &store(), &damaged);
    if (st || !damaged) return st;
    // A damaged store does not keep the game from starting: it is kept for the player under a
    // new name and the game starts with every key at 0.
    std::filesystem::path kept;
    if (Status aside = set_aside_store(path, &kept); !aside)
        return Status::fail(st.message() + "; " + aside.message());
    Log::warning(st.message() + "; kept as " + kept.filename().string() + ", starting with every key at 0");
    return open_store(path, &store(), &damaged);
}

// Can be called repeatedly or without an open store. The statement goes before its connection, and
// the values in memory are dropped too.
void Prefs::close() {
    std::lock_guard lock(store_mutex());
    Store& s = store();
    if (s.upsert) sqlite3_finalize(s.upsert);
    if (s.db) sqlite3_close(s.db);
    s = Store();
}

bool Prefs::is_open() {
    return store().db != nullptr;
}
std::filesystem::path Prefs::file() {
    return store().path;
}

int32_t Prefs::get_int(std::string_view key, int32_t fallback) {
    std::lock_guard lock(store_mutex());
    auto& v = store().values;
    auto it = v.find(key);
    return it == v.end() ? fallback : it->second;
}

std::map<std::string, int32_t> Prefs::all() {
    std::lock_guard lock(store_mutex());
    return {store().values.begin(), store().values.end()};
}

// Tells a stored 0 from a key that was never written, which get_int with its default fallback
// cannot.
bool Prefs::has_key(std::string_view key) {
    std::lock_guard lock(store_mutex());
    return store().values.count(key) > 0;
}

void Prefs::set_int(std::string_view key, int32_t value) {
    std::string error;
    {
        std::lock_guard lock(store_mutex());
        Store& s = store();
        if (s.db) {
            sqlite3_reset(s.upsert);
            sqlite3_bind_text(s.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s.upsert, 2, value);
            const bool written = sqlite3_step(s.upsert) == SQLITE_DONE;
            if (!written)
                error = s.path.string() + ": a stored key could not be written: " + sqlite3_errmsg(s.db);
            sqlite3_reset(s.upsert);
        }
        s.values[std::string(key)] = value;
    }
    // The trace reports a key as written only once it is on disk.
    if (!error.empty()) {
        Log::error(error);
        return;
    }
    OrderedJson j;
    j["key"] = std::string(key);
    j["value"] = value;
    Trace::event("pref", j);
}

// Does nothing while a database is open, as the map must keep matching the file.
void Prefs::reset_memory() {
    std::lock_guard lock(store_mutex());
    if (!store().db) store().values.clear();
}

}  // namespace engine
