#include "app/common/game_session.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/install/build_info.hpp"
#include "app/install/install_layout.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_settings.hpp"
#include "engine/console/console.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_file.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/http.hpp"
#include "engine/net/reachability.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "frontend/audio_output.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/game_settings.hpp"
#include "game/controls/player_settings.hpp"
#include "game/objectives/game_random.hpp"

namespace app {
namespace {

std::string utc_timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

/// The user's cache folder for the game: $XDG_CACHE_HOME/ridgeline, else ~/.cache/ridgeline
/// (a relative path in either is ignored, as the XDG rules say); "" when there is none.
std::string cache_dir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/ridgeline";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/ridgeline";
    return "";
}

}  // namespace

GameSession::GameSession(std::ostream& out) : out_(out) {
    log_sink_ = engine::add_log_sink([this](engine::LogLevel level, std::string_view text) {
        for (const std::string& line : engine::format_log_lines(level, text)) {
            out_ << "log: " << line << "\n";
            write_log_file(line);
        }
        out_.flush();
    });
    platform_sink_ = engine::add_platform_sink([this](std::string_view event) {
        out_ << "platform: " << event << "\n" << std::flush;
    });
}

GameSession::~GameSession() {
    // The game's objects go now, while everything they may call on their way out still exists
    // (the process-wide tables are torn down in no fixed order after main returns).
    for (engine::Object* o : engine::runtime().roots()) o->set_survives_load(false);
    engine::runtime().clear_scene();
    finish_recording();
    engine::remove_log_sink(log_sink_);
    engine::remove_platform_sink(platform_sink_);
    engine::runtime().hooks().after_update = nullptr;
}

void GameSession::finish_recording() {
    if (!recorder_) return;
    engine::runtime().hooks().render = nullptr;
    std::string why;
    if (!recorder_->write_wav(record_path_, why) ||
        !recorder_->write_cues(record_path_ + ".cues", why))
        out_ << "error: " << why << "\n";
    else
        out_ << "platform: recorded " << recorder_->seconds() << " s of sound to " << record_path_
             << "\n";
    out_ << std::flush;
    recorder_.reset();
}

void GameSession::write_log_file(const std::string& line) {
    if (log_file_) log_file_->write_line(utc_timestamp() + " " + line);
}

std::optional<int> GameSession::start(const AppOptions& o) {
    // The data folder: the store and the log file live there, and a run's first log line names
    // the build. When the folder cannot be made (an unwritable home, say) the game still plays
    // on a store in memory, and one line says so.
    data_dir_ = engine::resolve_data_dir(o.data_dir);
    std::error_code ec;
    std::filesystem::create_directories(data_dir_, ec);
    if (ec) {
        engine::log_warning("cannot create the data folder " + data_dir_ + " (" + ec.message() +
                            "): progress is kept in memory for this run only, with no log file");
        engine::set_store(engine::make_memory_store());
    } else {
        log_file_ = std::make_unique<engine::LogFile>(data_dir_ + "/ridgeline.log");
        write_log_file(version_line("ridgeline"));
        engine::set_store(engine::open_store_file(data_dir_ + "/store.sqlite"));
    }
    engine::load_audio_volumes(engine::store());

    // The player's settings (controls, keys, the window) as the last run left them.
    load_player_settings(engine::store());

    engine::set_offline(o.offline);
    if (o.seed) {
        std::srand(static_cast<unsigned>(*o.seed));
        GameRandom::set_seed(static_cast<std::uint32_t>(*o.seed));
    }

    engine::Platform::set_android(o.platform == "android");
    engine::Platform::set_content_dir(o.content_dir);
    // The shipped (encrypted) copies are build products: with the source tree's content folder,
    // and no streaming folder inside it, they come from the build tree.
    if (!std::filesystem::is_directory(o.content_dir + "/streaming"))
        if (const std::string shipped = build_streaming_dir_for(o.content_dir); !shipped.empty())
            engine::Platform::set_streaming_assets_dir(shipped);
    engine::Platform::set_persistent_data_dir(data_dir_);

    try {
        engine::runtime().set_content_dir(o.content_dir);
        // The content check's result and the parsed files are kept between launches.
        const std::string cache = cache_dir();
        engine::runtime().set_content_cache(cache.empty() ? "" : cache + "/content");
        engine::runtime().validate_content();
    } catch (const engine::ContentError& e) {
        out_ << "error: " << e.what() << "\n" << std::flush;
        write_log_file(std::string("[error] ") + e.what());
        return engine::kConsoleBadInput;
    }
    // The game's build settings (application identifier, links, the shipped copy's pass phrase).
    try {
        load_game_settings(o.content_dir + "/config/settings.yaml", "content/config/settings.yaml");
    } catch (const std::exception& e) {
        out_ << "error: " << e.what() << "\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    engine::runtime().hooks().after_update = [] { engine::Http::instance().poll(); };
    engine::Physics::install();
    if (!o.record_audio.empty()) {
        std::string why;
        recorder_ = frontend::AudioRecorder::open(why);
        if (!recorder_) {
            out_ << "error: cannot record sound: " << why << "\n" << std::flush;
            return engine::kConsoleBadInput;
        }
        record_path_ = o.record_audio;
        // Each frame's sound, as long as the frame took in real time.
        engine::runtime().hooks().render = [rec = recorder_.get()] {
            engine::audio_frame(engine::runtime().real_time());
            rec->advance(engine::runtime().unscaled_delta_time());
        };
    }
    return std::nullopt;
}

}  // namespace app
