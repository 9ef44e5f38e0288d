#pragma once
// Start-up shared by every front-end of the game: the output and log-file sinks, the store,
// the network switch, the platform identity and folders, and the content check.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/common/app_options.hpp"
#include "engine/core/log_file.hpp"

namespace frontend {
class AudioRecorder;
}

namespace app {

class GameSession {
  public:
    /// Log lines ("log: ...") and platform events ("platform: ...") go to out from now on.
    explicit GameSession(std::ostream& out);
    /// Destroys every object of the game (their on_destroy steps run), writes the sound
    /// recording if one was asked for, then removes the sinks and the frame hooks it added.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Opens the data folder's store and log file, applies the options and checks the whole
    /// content folder, and starts the sound recording (--record-audio). Returns nullopt when the
    /// game may run, else the exit status (2 after "error: content/FILE.yaml:LINE: ..." for a
    /// bad content file, or when the recording cannot start).
    std::optional<int> start(const AppOptions& options);

    const std::string& data_dir() const { return data_dir_; }

  private:
    void write_log_file(const std::string& line);
    void finish_recording();

    std::ostream& out_;
    std::unique_ptr<engine::LogFile> log_file_;  // ridgeline.log, turned over at 1 MiB
    std::string data_dir_;
    int log_sink_ = 0;
    int platform_sink_ = 0;
    std::unique_ptr<frontend::AudioRecorder> recorder_;
    std::string record_path_;
};

}  // namespace app
