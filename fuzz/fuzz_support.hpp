#pragma once
// Shared by the fuzz targets: a scratch folder of the process's own, and small file helpers.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz_support {

/// A folder for this fuzzing process alone (under TMPDIR), made on first use.
inline const std::filesystem::path& scratch_dir(std::string_view target) {
    static const std::filesystem::path dir = [target] {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path p =
            std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
            ("ridgeline-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A fault the target itself detected: abort so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz_support
