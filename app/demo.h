#pragma once
// The story of a run, told from its trace as the run goes: the scenes that load, each dialog line once it
// is typed, the markers and panels that come up, the carried items, the advertisements, the revive, and the
// moment time stops at the end. `nightshore --demo` prints it on standard output.

#include <cstdio>
#include <string>

namespace app {

// Starts telling: from now on every trace event of the run reaches the story (through the trace's
// listener), which writes its lines to `out`.
void start_demo_report(std::FILE* out = stdout);
// Writes what is still pending (a dialog line being typed) and stops telling.
void end_demo_report();

// Turns trace events into story lines.
class DemoStory {
public:
    // Takes one trace line (JSON) and returns what to print now: zero or more lines, each ending in "\n".
    std::string take(const std::string& trace_line);
    // The dialog line still being typed, if any, and what happened while it was.
    std::string flush();

private:
    std::string typing_;       // the dialog text typed so far
    double typing_since_ = 0;  // when its first character came
    std::string held_;         // story lines of events during the typing
};

}  // namespace app
