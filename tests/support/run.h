#pragma once
// Runs the nightshore executable and collects what it printed.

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

}  // namespace nstest
