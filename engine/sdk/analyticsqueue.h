#pragma once
// The analytics queue on disk (SQLite, WAL journal, synchronous=FULL): an appended event is on disk
// when append returns, so a killed game loses none. Each thread that uses the queue opens its own
// AnalyticsQueue on the same file; the game thread appends, the sender reads and removes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/status.h"

struct sqlite3;

namespace engine {

struct AnalyticsEvent {
    std::string session;   // the run that sent it
    int64_t sequence = 0;  // 1, 2, ... within its session
    int64_t time_ms = 0;   // wall-clock milliseconds since 1970 (kept out of the trace)
    std::string kind;      // "design" or "progression"
    std::string name;
    std::optional<std::string> status;  // progression: "start", "complete" or "fail"
    std::optional<int64_t> score;
};

struct QueuedEvent {
    int64_t id = 0;  // grows with each append; the oldest event has the smallest
    AnalyticsEvent event;
};

class AnalyticsQueue {
public:
    AnalyticsQueue() = default;
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // Opens the queue file, creating it (and its folder) when missing. A file that is damaged or
    // cannot be written (a write is tried) is moved aside under a new name, with a warning, and a
    // fresh queue is made.
    Status open(const std::filesystem::path& file);
    bool is_open() const { return db_ != nullptr; }
    void close();

    // Appends an event, then drops the oldest until at most `bound` remain, in one transaction.
    // `dropped` receives how many were dropped.
    Status append(const AnalyticsEvent& event, size_t bound, int64_t* dropped = nullptr);
    // The `limit` oldest events, oldest first.
    Status oldest(size_t limit, std::vector<QueuedEvent>* out);
    // Removes every event with an id up to `last_id`.
    Status remove_through(int64_t last_id);
    int64_t count();
    // Events dropped past the bound since the file was made.
    int64_t dropped_total();

private:
    Status open_file();
    Status exec(const char* sql);
    Status fail(const std::string& what);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

}  // namespace engine
