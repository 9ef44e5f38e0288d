#include "tests/support/game_process.hpp"

#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string_view>

extern char** environ;

namespace testing_support {
namespace {

std::string name_of(const std::string& kv) {
    return kv.substr(0, kv.find('=') + 1);
}

std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        bool changed = false;
        for (const auto& c : changes) changed = changed || name_of(c) == name_of(kv);
        if (!changed) env.push_back(kv);
    }
    for (const auto& c : changes)
        if (c.back() != '=') env.push_back(c);
    return env;
}

}  // namespace

ProcessRun run_process(const std::vector<std::string>& argv_in, const std::string& stdin_file,
                       const std::vector<std::string>& env_changes, bool quiet_stderr) {
    std::vector<std::string> env_s = environment_with(env_changes);
    std::vector<std::string> argv_s = argv_in;
    std::vector<char*> envp, argv;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (argv_s.empty() || pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, stdin_file.empty() ? "/dev/null" : stdin_file.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    if (quiet_stderr) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    ProcessRun r;
    if (rc != 0) {
        close(fds[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return r;
}

std::string ridgeline_binary() {
#ifdef RIDGELINE_BINARY_DIR
    return RIDGELINE_BINARY_DIR "/app/ridgeline";
#else
    return "ridgeline";
#endif
}

ProcessRun run_ridgeline(const std::vector<std::string>& args, const std::string& stdin_file) {
    std::vector<std::string> argv{ridgeline_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, stdin_file);
}

std::vector<std::string> window_leak_check_prefix() {
    // This test program is built as the game is: its own sanitizer runtime names the file.
    std::string runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libasan.so") == std::string_view::npos) return 0;
            *static_cast<std::string*>(out) = std::string(name);
            return 1;
        },
        &runtime);
    if (runtime.empty()) return {};
    const std::filesystem::path driver =
        std::filesystem::path(runtime).parent_path() / "dri" / "swrast_dri.so";
    if (!std::filesystem::exists(driver)) return {};
    return {"env", "LD_PRELOAD=" + runtime + " " + driver.string()};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

bool has_line(const std::string& out, const std::string& line) {
    for (const auto& l : lines_of(out))
        if (l == line) return true;
    return false;
}

}  // namespace testing_support
