/*
 * Runs a program as a child process, waits for it and returns its exit status and printed text;
 * other helpers load a trace and pick events from it. Output goes to two temporary files instead
 * of pipes, so the parent can simply wait without a full pipe stalling the child.
 */
#include "support/run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace nstest {

namespace {
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    // A final newline adds no extra line, but empty lines inside the text are kept: "a\n\nb\n"
    // gives "a", "" and "b".
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

std::vector<std::string> RunResult::err_lines() const {
    return split_lines(err);
}
std::vector<std::string> RunResult::out_lines() const {
    return split_lines(out);
}

RunResult run_nightshore(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return run_program(NS_EXE, args, env);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
    std::random_device rd;
    std::string base = "/tmp/ns-run-" + std::to_string(rd()) + std::to_string(getpid());
    std::string out_path = base + ".out", err_path = base + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // putenv keeps the pointer it is given, and the strings in `env` live until execvp. The
        // parent's environment is not touched.
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        std::string exe = program;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(exe.c_str(), argv.data());
        // Reached only when execvp fails, so a program that cannot be started reports status 127.
        _exit(127);
    }
    RunResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return r;
}

std::vector<nlohmann::json> read_trace(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    // A line that is not valid JSON, an empty one included, makes parse throw.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> only(const std::vector<nlohmann::json>& trace, const std::string& ev,
                                 const std::string& key, const nlohmann::json& value) {
    std::vector<nlohmann::json> out;
    // The events are const, so operator[] cannot add a missing key: each needs "ev", and those of
    // kind `ev` need `key` when one is given.
    for (const nlohmann::json& j : trace)
        if (j["ev"] == ev && (key.empty() || j[key] == value)) out.push_back(j);
    return out;
}

}  // namespace nstest
