#include "engine/storage/prefs.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

#include "engine/automation/trace.h"
#include "engine/core/log.h"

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

std::mutex& store_mutex() {
    static std::mutex m;
    return m;
}

Status fail_db(sqlite3* db, const std::filesystem::path& path, const std::string& what) {
    std::string msg = path.string() + ": " + what;
    if (db) msg += ": " + std::string(sqlite3_errmsg(db));
    return Status::fail(msg);
}

}  // namespace

Status Prefs::open(const std::filesystem::path& data_dir) {
    close();
    std::lock_guard lock(store_mutex());
    Store& s = store();
    auto path = data_dir / "prefs.db";
    sqlite3* db = nullptr;
    // Open without creating first, so an existing file is checked before anything is written to it.
    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Status st = fail_db(db, path, "the stored keys cannot be opened");
        sqlite3_close(db);
        return st;
    }
    sqlite3_busy_timeout(db, 2000);
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (exists) {
        // A damaged or foreign file stops the start; it is left as it is for the player to keep.
        sqlite3_stmt* check = nullptr;
        bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                  sqlite3_step(check) == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        if (!ok) {
            Status st = fail_db(db, path, "the stored keys are damaged (not a valid store)");
            sqlite3_close(db);
            return st;
        }
    }
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)")) {
        Status st = fail_db(db, path, "the stored keys cannot be prepared");
        sqlite3_close(db);
        return st;
    }
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &read, nullptr) != SQLITE_OK) {
        Status st = fail_db(db, path, "the stored keys cannot be read");
        sqlite3_close(db);
        return st;
    }
    std::map<std::string, int32_t, std::less<>> values;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(read, 0);
        if (k) values[reinterpret_cast<const char*>(k)] = static_cast<int32_t>(sqlite3_column_int64(read, 1));
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) {
        Status st = fail_db(db, path, "the stored keys cannot be read");
        sqlite3_close(db);
        return st;
    }
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK) {
        Status st = fail_db(db, path, "the stored keys cannot be written");
        sqlite3_close(db);
        return st;
    }
    s.db = db;
    s.upsert = upsert;
    s.path = path;
    s.values = std::move(values);
    return Status::ok();
}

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

bool Prefs::has_key(std::string_view key) {
    std::lock_guard lock(store_mutex());
    return store().values.count(key) > 0;
}

void Prefs::set_int(std::string_view key, int32_t value) {
    {
        std::lock_guard lock(store_mutex());
        Store& s = store();
        if (s.db) {
            sqlite3_reset(s.upsert);
            sqlite3_bind_text(s.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s.upsert, 2, value);
            if (sqlite3_step(s.upsert) != SQLITE_DONE)
                Log::error(s.path.string() + ": a stored key could not be written: " + sqlite3_errmsg(s.db));
            sqlite3_reset(s.upsert);
        }
        s.values[std::string(key)] = value;
    }
    OrderedJson j;
    j["key"] = std::string(key);
    j["value"] = value;
    Trace::event("pref", j);
}

void Prefs::reset_memory() {
    std::lock_guard lock(store_mutex());
    if (!store().db) store().values.clear();
}

}  // namespace engine
