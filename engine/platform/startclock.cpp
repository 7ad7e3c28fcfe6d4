#include "engine/platform/startclock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr int kMaxMarks = 8;

struct Mark {
    const char* what;
    double ms;
};

struct State {
    bool enabled = false;
    bool from_ticks = false;  // the start is the kernel's start time, in clock ticks
    bool reported = false;
    double start_ms = 0;    // the process's start on the monotonic clock
    double program_ms = 0;  // the first code of the executable, on the same clock
    Mark marks[kMaxMarks]{};
    int mark_count = 0;
};

constinit State g;

double clock_ms(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A small /proc file whole, or empty.
bool read_small(const char* path, char* buf, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = read(fd, buf, size - 1);
    close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    return true;
}

// Nanoseconds the kernel has accounted to this (still the only) thread: on a core plus waiting
// for one.
bool accounted_ms(double* ms) {
    char buf[128];
    if (!read_small("/proc/self/schedstat", buf, sizeof buf)) return false;
    char* end = nullptr;
    const unsigned long long run = std::strtoull(buf, &end, 10);
    if (end == buf) return false;
    char* rest = end;
    const unsigned long long wait = std::strtoull(rest, &end, 10);
    if (end == rest || run == 0) return false;  // a kernel that keeps no such account
    *ms = static_cast<double>(run + wait) / 1e6;
    return true;
}

// The kernel's start time of the process (field 22 of /proc/self/stat, clock ticks since boot),
// as milliseconds before now on the monotonic clock.
bool ticks_age_ms(double* ms) {
    char buf[1024];
    if (!read_small("/proc/self/stat", buf, sizeof buf)) return false;
    const char* p = std::strrchr(buf, ')');  // the command's name may hold spaces
    if (!p) return false;
    for (int field = 2; field < 22 && p; ++field) p = std::strchr(p + 1, ' ');
    if (!p) return false;
    const double ticks = static_cast<double>(std::strtoull(p + 1, nullptr, 10));
    const double start = ticks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    *ms = clock_ms(CLOCK_BOOTTIME) - start;
    return true;
}

bool asked(char** envp) {
    static constexpr char kName[] = "NS_STARTUP_REPORT=";
    for (char** e = envp; e && *e; ++e) {
        if (std::strncmp(*e, kName, sizeof kName - 1) != 0) continue;
        const char* value = *e + sizeof kName - 1;
        return *value && std::strcmp(value, "0") != 0;
    }
    return false;
}

// Runs before every constructor, the libraries' too: the earliest point the program controls.
void at_program_start(int, char**, char** envp) {
    g.program_ms = clock_ms(CLOCK_MONOTONIC);
    g.start_ms = g.program_ms;
    g.enabled = asked(envp);
    if (!g.enabled) return;
    double age = 0;
    if (accounted_ms(&age)) {
        g.start_ms = g.program_ms - age;
    } else if (ticks_age_ms(&age)) {
        g.start_ms = g.program_ms - age;
        g.from_ticks = true;
    }
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const g_at_program_start)(int, char**,
                                                                               char**) = &at_program_start;

}  // namespace

bool StartClock::enabled() {
    return g.enabled;
}

double StartClock::since_start_ms() {
    return clock_ms(CLOCK_MONOTONIC) - g.start_ms;
}

double StartClock::program_start_ms() {
    return g.program_ms - g.start_ms;
}

void StartClock::mark(const char* what) {
    if (!g.enabled || g.mark_count == kMaxMarks) return;
    g.marks[g.mark_count++] = {what, since_start_ms()};
}

std::string StartClock::line(const char* end) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "start-up: %s at %.1f ms after the process started (", end,
                  since_start_ms());
    std::string out = buf;
    std::snprintf(buf, sizeof buf, "program code from %.1f ms", program_start_ms());
    out += buf;
    for (int i = 0; i < g.mark_count; ++i) {
        std::snprintf(buf, sizeof buf, ", %s at %.1f ms", g.marks[i].what, g.marks[i].ms);
        out += buf;
    }
    if (g.from_ticks) out += "; the start from the kernel's clock ticks, to 10 ms";
    return out + ")";
}

void StartClock::report(const char* end) {
    if (!g.enabled || g.reported) return;
    g.reported = true;
    const std::string text = line(end) + "\n";
    std::fputs(text.c_str(), stderr);
}

}  // namespace engine
