#pragma once
// Reading a whole file that content, settings or a tool names. Only regular files are read, so
// a FIFO never blocks the reader and a device (a link to /dev/zero) is never drained, and a
// size limit stops a huge file before it is held in memory.
#include <cstddef>
#include <string>

namespace engine {

/// The limit read_regular_file applies unless told otherwise: 16 MiB.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

struct FileRead {
    bool ok = false;
    std::string bytes;  // the whole file when ok
    std::string error;  // why not ("not a regular file", "larger than 16 MiB", "No such file...")
};

/// Reads the file at path (a link is followed) when it is a regular file of at most max_bytes.
[[nodiscard]] FileRead read_regular_file(const std::string& path,
                                         std::size_t max_bytes = kMaxFileBytes);

}  // namespace engine
