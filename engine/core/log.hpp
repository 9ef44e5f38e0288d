#pragma once
// The debug log: one call writes one line; sinks (console, file, test capture) receive it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

/// Writes one debug log line (the game's own behaviour lines) to every sink.
void debug_log(std::string_view text);
/// Writes a warning line to every sink.
void log_warning(std::string_view text);
/// Writes an error line (engine diagnostics: a failed callback, a bad file) to every sink.
void log_error(std::string_view text);

/// Adds a sink; returns an id for remove_log_sink.
int add_log_sink(LogSink sink);
/// Removes a sink added by add_log_sink.
void remove_log_sink(int id);

/// Collects every line written while it lives, with its level; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line written since construction (or the last clear), in order, whatever its level.
    const std::vector<std::string>& lines() const { return lines_; }
    /// The lines written at level, in order.
    std::vector<std::string> lines_at(LogLevel level) const;
    /// True when some line equals text exactly.
    bool contains(std::string_view text) const;
    /// True when some line written at level equals text exactly.
    bool contains(LogLevel level, std::string_view text) const;
    /// Number of lines equal to text.
    int count(std::string_view text) const;
    void clear() {
        lines_.clear();
        levels_.clear();
    }

  private:
    int sink_id_ = 0;
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;  // the level of each line of lines_
};

}  // namespace engine
