#pragma once
// The exit statuses of nightshore, so scripts can tell what stopped a run.

namespace app {

constexpr int kExitOk = 0;
// Bad input: an option, a script, a scene, a settings or ads file, the data folder, a recording.
constexpr int kExitBadInput = 2;
// A replay parted from its recording.
constexpr int kExitReplayParted = 3;
// The input was fine but the machine could not run it: no window, no graphics context.
constexpr int kExitRunFailure = 4;

}  // namespace app
