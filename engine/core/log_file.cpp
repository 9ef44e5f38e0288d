/*
 * Appends lines to a file while counting its bytes, and shifts the numbered files along before a
 * line would pass the limit. If an open fails, file_ stays null and later lines are dropped.
 */
#include "engine/core/log_file.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace engine {

LogFile::LogFile(std::string path, std::size_t max_bytes, int keep)
    : path_(std::move(path)),
      max_bytes_(max_bytes < 2 ? 2 : max_bytes),
      keep_(keep < 0 ? 0 : keep) {
    open();
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

void LogFile::open() {
    file_ = std::fopen(path_.c_str(), "ae");
    if (!file_) return;
    struct stat st {};
    size_ = ::fstat(fileno(file_), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

void LogFile::turn_over() {
    std::fclose(file_);
    file_ = nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto numbered = [this](int n) { return path_ + "." + std::to_string(n); };
    if (keep_ == 0) {
        fs::remove(path_, ec);
    } else {
        fs::remove(numbered(keep_), ec);
        // Goes from the oldest down so that each target name is already free: with keep 3, .2
        // becomes .3 before .1 becomes .2.
        for (int n = keep_ - 1; n >= 1; --n) fs::rename(numbered(n), numbered(n + 1), ec);
        fs::rename(path_, numbered(1), ec);
    }
    open();
}

void LogFile::write_line(std::string_view text) {
    if (!file_) return;
    if (text.size() + 1 > max_bytes_) text = text.substr(0, max_bytes_ - 1);
    if (size_ > 0 && size_ + text.size() + 1 > max_bytes_) {
        turn_over();
        if (!file_) return;
    }
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += text.size() + 1;
}

}  // namespace engine
