#pragma once
// What the SQLite files of the game (the stored keys, the analytics queue) do with a file that is
// damaged or cannot be written: it is moved aside under a new name, never deleted, and a fresh one
// takes its place. A file SQLite opens read-only (a changed header byte, a read-only mode) passes
// its integrity checks, so writability is found by trying a write.

#include <filesystem>
#include <string>

#include "engine/core/status.h"

struct sqlite3;

namespace engine {

// Ok when the database takes `write`, the statements the store will use (made inside a
// transaction that is rolled back, so nothing changes), else SQLite's reason ("attempt to write a
// readonly database", "table events has no column named seq").
Status store_write_check(sqlite3* db, const char* write);
// Whether SQLite's own check finds the database sound.
bool store_passes_check(sqlite3* db);
// Moves `file` (and its -wal and -shm files) to STEM.damaged-N.EXT, the first N free; `kept`
// receives the new name. Fails, moving nothing more, when the folder does not allow it.
Status set_aside_store(const std::filesystem::path& file, std::filesystem::path* kept);

}  // namespace engine
