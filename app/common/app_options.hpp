#pragma once
// The game executable's command-line options, shared by the headless runner and the window.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    std::string script;       // a console script file, "-" for standard input, "" for none
    std::string content_dir;  // the content folder (default: the installed one, see install_layout)
    std::string data_dir;     // "" means the default data folder
    float dt = 1.0f / 60.0f;  // fixed real frame time of a headless run, seconds
    bool fixed_dt = false;    // --dt was given: the window runs on it too, not the wall clock
    bool paced = false;       // the window's fixed frames never run ahead of the wall clock
    bool offline = false;
    std::string platform = "desktop";  // desktop or android
    std::optional<std::uint64_t> seed;
    // Records the game's sound (OpenAL's loopback device, no sound card) as a WAV file, with
    // FILE.cues listing every sound as it began; headless runs only (the autopilot too).
    std::string record_audio;

    // The autopilot (--autoplay): plays the chosen levels through the on-screen buttons and the
    // player's inputs, then prints a table of the results.
    bool autoplay = false;
    int autoplay_first = 0;  // first level index to play
    int autoplay_last = -1;  // last level index (-1: the game's last level)
    std::string difficulty = "Medium";
    // "perfect" (the machine's aim) or a skill of content/skills: a person's limits.
    std::string skill = "perfect";
    std::string results_file;  // "" or a file the results are also written to, as CSV

    // The difficulty report (--playtest): every level played runs times by the skill on each
    // difficulty (difficulties empty: all three), by jobs processes at once (0: one per core).
    bool playtest = false;
    int playtest_runs = 10;
    std::vector<std::string> playtest_difficulties;
    int jobs = 0;
    // How the autopilot plays: "direct" (buttons pressed, the player's inputs set; headless),
    // "window" (mouse and key events at the window's pixels), "keyboard" (the menus with keys
    // alone, the play as "window") or "gamepad" (everything with a virtual gamepad). "" means
    // the mode's own.
    std::string input;

    // A replay to play back (--replay FILE), headless or in the window.
    std::string replay_file;

    // The window (ignored with --headless).
    bool fullscreen = false;
    int window_width = 1280;
    int window_height = 720;
    bool window_size_given = false;  // --size was given (else the player's settings say)
    std::vector<std::pair<int, std::string>> screenshots;  // (frame from 1, PNG path)
    int bench_frames = 0;                                  // > 0: time that many frames, then end
    int describe_every = 0;  // > 0: print what the window shows every that many frames
    int draw_every = 1;      // the window draws one frame in this many (the others run undrawn)
    std::string quality;     // low, medium or high: saved as the graphics preset ("" keeps it)
};

/// Parses the command line into options. Returns nullopt to go on, or the exit status to end
/// with at once (0 after --help or --version, 2 after a bad option or no content folder found,
/// printed as "error: ...").
std::optional<int> parse_app_options(int argc, char** argv, AppOptions& options);

}  // namespace app
