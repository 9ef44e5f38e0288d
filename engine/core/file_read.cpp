#include "engine/core/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

std::string size_text(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileRead read_regular_file(const std::string& path, std::size_t max_bytes) {
    FileRead r;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer;
    // the type is then checked on what was opened, not on the name (which may change).
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        r.error = std::strerror(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return r;
    }
    const std::string too_large = "larger than " + size_text(max_bytes);
    if (static_cast<std::size_t>(st.st_size) > max_bytes) {
        r.error = too_large;
        return r;
    }
    // The file may still grow while it is read: read up to one byte past the limit.
    r.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == r.bytes.size()) {
            if (r.bytes.size() > max_bytes) {
                r.bytes.clear();
                r.error = too_large;
                return r;
            }
            r.bytes.resize(std::min(max_bytes + 1, have + 4096));
        }
        const ssize_t n = ::read(f.fd, r.bytes.data() + have, r.bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.bytes.clear();
            r.error = std::strerror(errno);
            return r;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    r.bytes.resize(have);
    if (have > max_bytes) {
        r.bytes.clear();
        r.error = too_large;
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace engine
