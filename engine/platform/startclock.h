#pragma once
// "StartClock": how long the start of the program took, from the process's start to the end of
// the first frame, for the opt-in report NS_STARTUP_REPORT=1 (one line on standard error).
//
// The process's start is the kernel's: the clock is read by the first code of the executable
// (before any library's or our own constructors), and the time the kernel had accounted to the
// process until then (on a core or waiting for one, /proc/self/schedstat) is taken off, which
// covers the exec and the dynamic linker's loading and relocating. Nothing blocks in that stretch
// (warm file cache), so the two add up to the wall time since the process began; the shell's fork
// before the exec (a few microseconds) is counted with it. Where the kernel gives no schedstat
// the start is the kernel's start time in clock ticks (10 ms steps), said so in the report.
//
//   StartClock::mark("assets checked");   // milliseconds since the start, kept for the report
//   StartClock::report("first frame");    // prints the line once, when the report was asked for

#include <string>

namespace engine {

class StartClock {
public:
    // Whether NS_STARTUP_REPORT asked for the report.
    static bool enabled();
    // Milliseconds from the process's start to now.
    static double since_start_ms();
    // Milliseconds from the process's start to the first code of the executable (exec and dynamic
    // linking).
    static double program_start_ms();
    // Notes a point of the start under `what` (when the report is on; a no-op otherwise).
    static void mark(const char* what);
    // The report's line: "start-up: <end> at N ms after the process started (...)".
    static std::string line(const char* end);
    // Prints line(end) on standard error, once, when the report is on.
    static void report(const char* end);
};

}  // namespace engine
