/*
 * Passes each log line, with its level, to the registered sinks in ascending id order, on the
 * caller's thread. LogCapture is one such sink: it registers itself when built, stores texts and
 * levels in two vectors that grow together, and unregisters when destroyed.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct Sinks {
    int next_id = 1;
    std::map<int, LogSink> sinks;
};

Sinks& sinks() {
    static Sinks* s = new Sinks;  // outlives every other static (lines written at exit)
    return *s;
}

// Because the loop runs over a copy, a sink removed during a write can still get that line, and
// one added gets only later lines.
void write(LogLevel level, std::string_view text) {
    // Copy first: a sink may add or remove sinks while we write.
    auto copy = sinks().sinks;
    for (auto& [id, sink] : copy) sink(level, text);
}

}  // namespace

void debug_log(std::string_view text) {
    write(LogLevel::Info, text);
}
void log_warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void log_error(std::string_view text) {
    write(LogLevel::Error, text);
}

int add_log_sink(LogSink sink) {
    int id = sinks().next_id++;
    sinks().sinks.emplace(id, std::move(sink));
    return id;
}

void remove_log_sink(int id) {
    // Erasing an id that is not in the map does nothing.
    sinks().sinks.erase(id);
}

LogCapture::LogCapture() {
    // The sink holds this, so the capture must stay at one address while registered.
    sink_id_ = add_log_sink([this](LogLevel level, std::string_view text) {
        lines_.emplace_back(text);
        levels_.push_back(level);
    });
}

LogCapture::~LogCapture() {
    remove_log_sink(sink_id_);
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

std::vector<std::string> LogCapture::lines_at(LogLevel level) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == level) out.push_back(lines_[i]);
    return out;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == level && lines_[i] == text) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
}

}  // namespace engine
