#include "engine/storage/damagedstore.h"

#include <sqlite3.h>

#include <string_view>

namespace engine {

Status store_write_check(sqlite3* db, const char* write) {
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (!exec("BEGIN IMMEDIATE")) return Status::fail(sqlite3_errmsg(db));
    Status s = exec(write) ? Status::ok() : Status::fail(sqlite3_errmsg(db));
    // A trial that cannot be rolled back has left a write open: the store is not usable either.
    if (!exec("ROLLBACK") && s) s = Status::fail(sqlite3_errmsg(db));
    return s;
}

bool store_passes_check(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW && sqlite3_column_text(check, 0) &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    return ok;
}

Status set_aside_store(const std::filesystem::path& file, std::filesystem::path* kept) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string stem = file.stem().string(), ext = file.extension().string();
    fs::path target;
    for (int n = 1;; ++n) {
        target = file.parent_path() / (stem + ".damaged-" + std::to_string(n) + ext);
        if (!fs::exists(target, ec) && !fs::exists(target.string() + "-wal", ec)) break;
        if (n == 10000) return Status::fail(file.string() + ": too many damaged copies kept beside it");
    }
    // The journal first: a store whose main file is gone but whose journal stayed would take
    // the old journal's pages on its next open.
    for (const char* side : {"-wal", "-shm"}) {
        fs::path from = file.string() + side;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, target.string() + side, ec);
        if (ec) return Status::fail(from.string() + ": cannot be moved aside: " + ec.message());
    }
    fs::rename(file, target, ec);
    if (ec) return Status::fail(file.string() + ": cannot be moved aside: " + ec.message());
    if (kept) *kept = target;
    return Status::ok();
}

}  // namespace engine
