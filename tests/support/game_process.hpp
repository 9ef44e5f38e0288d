#pragma once
// Runs a program (the built game, or a tool) as a child process and keeps what it printed.
#include <string>
#include <vector>

namespace testing_support {

struct ProcessRun {
    int status = -1;  // exit status; 128 + signal when killed; -1 when it could not start
    std::string out;  // standard output
};

/// Runs argv (argv[0] looked up on PATH when it has no slash) with standard input from
/// stdin_file ("" for /dev/null). env_changes holds "NAME=VALUE" to set and "NAME=" to unset.
/// Standard error goes to /dev/null when quiet_stderr, else it stays the test's.
ProcessRun run_process(const std::vector<std::string>& argv, const std::string& stdin_file = "",
                       const std::vector<std::string>& env_changes = {}, bool quiet_stderr = false);
/// The built `ridgeline` executable.
std::string ridgeline_binary();
/// Runs the built `ridgeline` with args.
ProcessRun run_ridgeline(const std::vector<std::string>& args, const std::string& stdin_file = "");
/// What goes before the game's executable in a command run under a virtual display, so that
/// the leak check of a sanitized build can judge the run: "env LD_PRELOAD=<sanitizer runtime>
/// <Mesa's software GL driver>". Loaded from the start, the driver is never unloaded, so the
/// memory its globals hold is not reported as leaked (loading and keeping it from inside the
/// game instead trips the leak checker's scan of dynamic thread-local storage). Empty in an
/// unsanitized build, or when the driver is not where Debian puts it.
std::vector<std::string> window_leak_check_prefix();
/// The lines of a text.
std::vector<std::string> lines_of(const std::string& text);
/// True when some line of out equals line.
bool has_line(const std::string& out, const std::string& line);

}  // namespace testing_support
