/*
 * Settles which folder a running executable reads its content from. content_search gathers the
 * facts, from the system and the build's macros; find_content_dir and searched_folders then apply
 * the same helpers to them, so an error names the folders that were tried. build_streaming_dir_for
 * stands apart and reads the macros itself.
 */
#include "app/install/install_layout.hpp"

#include <filesystem>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

bool holds_content(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "build.yaml", ec);
}

// True when file is somewhere under dir, both taken with their links resolved.
bool lies_inside(const fs::path& file, const fs::path& dir) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(dir, ec);
    if (ec || d.empty()) return false;
    auto fi = f.begin();
    // Compares whole names, not text: /w/build-old/game is not inside /w/build, because build-old
    // differs from build.
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue;  // the empty name after a trailing slash
        if (fi == f.end() || *fi != *di) return false;
    }
    return fi != f.end();
}

fs::path installed_dir(const ContentSearch& s) {
    // With no executable path the result would be relative to the working directory. Otherwise
    // /opt/g/bin/game and ../share/ridgeline give /opt/g/share/ridgeline.
    if (s.executable.empty() || s.installed.empty()) return {};
    return (fs::path(s.executable).parent_path() / s.installed).lexically_normal();
}

bool may_use_sources(const ContentSearch& s) {
    return !s.build_dir.empty() && !s.source_content.empty() &&
           lies_inside(s.executable, s.build_dir);
}

}  // namespace

ContentSearch content_search(const std::string& installed) {
    ContentSearch s;
    std::error_code ec;
    s.executable = fs::read_symlink("/proc/self/exe", ec).string();
    s.installed = installed;
#ifdef RIDGELINE_BUILD_DIR
    s.build_dir = RIDGELINE_BUILD_DIR;
    s.source_content = RIDGELINE_SOURCE_CONTENT_DIR;
#endif
    return s;
}

std::string find_content_dir(const ContentSearch& s) {
    if (const fs::path dir = installed_dir(s); !dir.empty() && holds_content(dir))
        return dir.string();
    if (may_use_sources(s) && holds_content(s.source_content)) return s.source_content;
    return "";
}

std::string searched_folders(const ContentSearch& s) {
    std::string text = installed_dir(s).string();
    if (may_use_sources(s)) text += (text.empty() ? "" : ", then ") + s.source_content;
    return text.empty() ? "nowhere (the executable's own path is unknown)" : text;
}

std::string build_streaming_dir_for(const std::string& content_dir) {
#ifdef RIDGELINE_BUILD_DIR
    std::error_code ec;
    const fs::path shipped = fs::path(RIDGELINE_BUILD_DIR) / "content" / "streaming";
    // Asks the file system whether both are one folder, so a link or another spelling of the path
    // matches too.
    if (fs::equivalent(content_dir, RIDGELINE_SOURCE_CONTENT_DIR, ec) &&
        fs::is_directory(shipped, ec))
        return shipped.string();
#else
    (void)content_dir;
#endif
    return "";
}

}  // namespace app
