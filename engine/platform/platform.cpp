/*
 * Keeps one process-wide record of settings and requests that the static methods read and write,
 * with no locking. Links run through a check, then an event, and reach a launcher or a spawned
 * process only when a window front-end is active. Folder getters work out their answer on each
 * call: an explicit override first, then a subfolder of the content folder, which itself falls
 * back to the runtime's. Resource loading and asset listing build on those getters, so they follow
 * any later change of folder.
 */
#include "engine/platform/platform.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/reachability.hpp"
#include "engine/platform/next_frame.hpp"

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;
using platform_detail::printable;

// The initialisers here are the start-of-process values, and reset_for_tests() assigns a fresh
// State, so a new field with an initialiser is reset without further code.
struct State {
    bool windowed = false;
    Platform::Launcher launcher;
    bool quit_requested = false;
    int exit_code = 0;
    bool screen_sleep_never = false;
    bool android = false;
    std::string content_dir;
    std::string streaming_dir;  // empty: CONTENT/streaming
    std::string resources_dir;  // empty: CONTENT/resources
    std::string data_dir;
};

// A function-local static is built on first use, so a call made during static initialisation still
// finds it constructed.
State& state() {
    static State s;
    return s;
}

// "data//" becomes "data", while "/" stays as it is because the last character is never removed;
// an empty string stays empty.
std::string without_trailing_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string content_dir() {
    // Before the app says otherwise, the runtime's content folder is ours too.
    const auto& own = state().content_dir;
    return own.empty() ? without_trailing_slash(runtime().content_dir()) : own;
}

// With no base the result is empty rather than "/streaming", which would name a folder at the
// filesystem root.
std::string under_content(const std::string& override_dir, const char* sub) {
    if (!override_dir.empty()) return override_dir;
    const std::string base = content_dir();
    return base.empty() ? std::string() : base + "/" + sub;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 0x7f can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Hands the link to the desktop's opener as one argument, with no shell in between. The child
// is reaped by a detached waiter so it never lingers as a zombie.
void spawn_opener(const std::vector<std::string>& args) {
    // These pointers borrow from args, so args must outlive the spawn call and hold at least the
    // program name. The closing nullptr is how the spawned side finds the end of the list.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself, which is why rc goes to
    // strerror instead of errno.
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        log_warning(std::string("open_url: cannot start ") + args[0] + ": " + std::strerror(rc));
        return;
    }
    // waitpid blocks until the opener exits, so it runs off the calling thread. pid is captured by
    // value because this function returns long before that.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

// The error_code overload turns a missing or inaccessible path into nullopt instead of an
// exception, and folders are turned away too. An empty file gives an empty string, not nullopt.
std::optional<std::string> read_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

// --- links ----------------------------------------------------------------------------------

bool Platform::is_openable_url(std::string_view url) {
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Only control bytes are rejected here; a space (0x20) and bytes from 0x80 up pass.
        if (u < 0x20 || u == 0x7f) return false;
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon + 1 == url.size()) return false;
    const std::string scheme = lower(url.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "market";
}

bool Platform::open_url(std::string_view url) {
    if (url.empty()) {
        log_warning("open_url: refused an empty link");
        return false;
    }
    if (!is_openable_url(url)) {
        log_warning("open_url: refused " + printable(url));
        return false;
    }
    const std::string link(url);
    // The event goes out before the windowed check, so a headless run reports the same accepted
    // links as a windowed one. The return value says the link was accepted, not that an opener
    // started.
    platform_event("open_url " + link);
    if (!state().windowed) return true;
    const std::vector<std::string> argv{"xdg-open", link};
    if (state().launcher) {
        state().launcher(argv);
    } else {
        spawn_opener(argv);
    }
    return true;
}

void Platform::set_windowed(bool windowed) {
    state().windowed = windowed;
}
bool Platform::windowed() {
    return state().windowed;
}
void Platform::set_launcher(Launcher launcher) {
    state().launcher = std::move(launcher);
}

// --- quitting and the screen -----------------------------------------------------------------

void Platform::quit(int code) {
    // A repeated call replaces the code and emits another event, while the flag stays up until
    // reset_for_tests().
    state().quit_requested = true;
    state().exit_code = code;
    platform_event("quit " + std::to_string(code));
}

bool Platform::quit_requested() {
    return state().quit_requested;
}
int Platform::exit_code() {
    return state().exit_code;
}

void Platform::set_screen_sleep_never() {
    state().screen_sleep_never = true;
    platform_event("screen_sleep never");
}

bool Platform::screen_sleep_never() {
    return state().screen_sleep_never;
}

// --- network and identity ----------------------------------------------------------------------

bool Platform::network_reachable() {
    // The engine:: qualifier is required: an unqualified name would find this member first and
    // recurse without end.
    return engine::network_reachable();
}
void Platform::set_android(bool android) {
    state().android = android;
}
bool Platform::is_android() {
    return state().android;
}

// --- folders -----------------------------------------------------------------------------------

void Platform::set_content_dir(const std::string& dir) {
    // An empty dir removes the override, so content_dir() goes back to the runtime's folder.
    state().content_dir = without_trailing_slash(dir);
}

void Platform::set_streaming_assets_dir(const std::string& dir) {
    state().streaming_dir = without_trailing_slash(dir);
}

std::string Platform::streaming_assets_dir() {
    return under_content(state().streaming_dir, "streaming");
}

void Platform::set_resources_dir(const std::string& dir) {
    state().resources_dir = without_trailing_slash(dir);
}

std::string Platform::resources_dir() {
    return under_content(state().resources_dir, "resources");
}

void Platform::set_persistent_data_dir(const std::string& dir) {
    state().data_dir = without_trailing_slash(dir);
}

std::string Platform::persistent_data_dir() {
    return state().data_dir;
}

std::optional<std::string> Platform::load_text_resource(std::string_view name) {
    // A resource is a bare name inside the resources folder; anything that could step out of
    // it is refused rather than resolved.
    const bool bad = name.empty() || name.find('/') != std::string_view::npos ||
                     name.find('\\') != std::string_view::npos ||
                     name.find("..") != std::string_view::npos ||
                     name.find('\0') != std::string_view::npos;
    // The test for ".." matches anywhere, so "a..b" is refused as well. The name is logged through
    // printable() because it may hold control characters.
    if (bad) {
        log_warning("load_text_resource: refused the name \"" + printable(name) + "\"");
        return std::nullopt;
    }
    const std::string dir = resources_dir();
    if (dir.empty()) return std::nullopt;
    const fs::path base = fs::path(dir) / std::string(name);
    for (const char* ext : {".xml", ".txt"}) {
        fs::path path = base;
        // += appends without a separator and keeps existing dots, so "items.v2" is tried as
        // "items.v2.xml" and then "items.v2.txt". An .xml that cannot be read falls through to the
        // .txt.
        path += ext;
        if (auto text = read_file(path)) return text;
    }
    return std::nullopt;
}

std::vector<std::string> Platform::list_streaming_assets() {
    std::vector<std::string> names;
    const std::string dir = streaming_assets_dir();
    if (dir.empty()) return names;
    std::error_code ec;
    // A missing folder sets ec in the constructor and the loop never starts; an error while
    // advancing ends the listing with the names found so far. Subfolders are not entered.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one entry whose type cannot be read from ending the whole
        // loop through ec.
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
    }
    // Directory iteration order is unspecified, so sorting is what makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void Platform::reset_for_tests() {
    state() = State{};
}

}  // namespace engine
