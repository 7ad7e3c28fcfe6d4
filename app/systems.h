#pragma once
// What the application puts together around the engine core: the engine systems, the window, and the
// checks of the service inputs.

#include <filesystem>
#include <string>

#include "app/options.h"
#include "engine/core/status.h"

namespace engine {
class Engine;
struct InputConfig;
class RunRecorder;
class ScriptRunner;
}  // namespace engine

namespace app {

// Adds every engine system in frame order (input first, the renderer last); fails on bad settings data.
engine::Status install_systems(engine::Engine& engine, const Options& options);
// The player's own key bindings, <data-dir>/input.json, over `input`; a bad file is reported on standard
// error and changes nothing.
void apply_player_bindings(const std::filesystem::path& data_dir, engine::InputConfig* input);
// Checks --ads, and --settings unless `settings` is false, before the run starts.
engine::Status check_service_inputs(const Options& options, bool settings = true);
bool windowed_available();
// `recorder`, when set, records the session.
int run_windowed(engine::Engine& engine, const Options& options, engine::ScriptRunner* runner,
                 engine::RunRecorder* recorder = nullptr);
void write_final_screenshot(engine::Engine& engine, const std::string& path);

}  // namespace app
