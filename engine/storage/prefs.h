#pragma once
// The persistent store of 32-bit integers by key, in <data folder>/prefs.db (SQLite).
//
// A key never written reads 0. A write is on disk when set_int returns (each write is its own
// transaction with a full sync), so a process killed right after it loses nothing, and one killed
// during it leaves the old or the new value. An unreadable or corrupt store makes open() fail with a
// message that names the file; the store is never overwritten silently. Until open() is called the
// store lives in memory only (tests).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

class Prefs {
public:
    static Status open(const std::filesystem::path& data_dir);
    static void close();
    static bool is_open();
    static std::filesystem::path file();

    static int32_t get_int(std::string_view key, int32_t fallback = 0);
    // Writes and syncs; also writes the trace event {"ev":"pref","key":...,"value":...}.
    static void set_int(std::string_view key, int32_t value);
    static bool has_key(std::string_view key);
    // Every key written, with its value (a recording keeps them).
    static std::map<std::string, int32_t> all();
    // Forgets everything kept in memory (the file is untouched); tests.
    static void reset_memory();
};

}  // namespace engine
