#pragma once
// Runs the nightshore executable and collects what it printed; reads the trace it wrote.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nstest {

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
    std::vector<std::string> err_lines() const;
    std::vector<std::string> out_lines() const;
};

// `args` are passed as they are (no shell). `env` entries "NAME=value" are added to the environment.
RunResult run_nightshore(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// The same for any program (a path, or a name looked up in PATH).
RunResult run_program(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

// The events of a trace file, one per line.
std::vector<nlohmann::json> read_trace(const std::string& path);
// The events of kind `ev`; with `key`, only those whose `key` equals `value`.
std::vector<nlohmann::json> only(const std::vector<nlohmann::json>& trace, const std::string& ev,
                                 const std::string& key = "", const nlohmann::json& value = nullptr);

}  // namespace nstest
