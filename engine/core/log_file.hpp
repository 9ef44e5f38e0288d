#pragma once
// The log file of the data folder: lines appended, and the file turned over before it grows past
// a size, so that a few files of bounded size are kept (ridgeline.log, ridgeline.log.1, ...,
// oldest last). The turn depends on sizes only, never on what the lines say.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class LogFile {
  public:
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{1} << 20;  // 1 MiB a file
    static constexpr int kDefaultKeep = 3;  // older files beside the current one

    /// Appends to the file at path (created when missing). Nothing is written when it cannot
    /// be opened; is_open() says so.
    explicit LogFile(std::string path, std::size_t max_bytes = kDefaultMaxBytes,
                     int keep = kDefaultKeep);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool is_open() const { return file_ != nullptr; }
    /// Writes text and a line feed, flushed. When that would take the file past max_bytes, the
    /// files are turned over first (path.keep is dropped, path.N becomes path.N+1, path becomes
    /// path.1) and the line starts a new file. A line longer than max_bytes is cut to fit.
    void write_line(std::string_view text);

  private:
    void open();
    void turn_over();

    std::string path_;
    std::size_t max_bytes_;
    int keep_;
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace engine
