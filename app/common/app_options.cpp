/*
 * Declares the command line with CLI11, parses it straight into AppOptions, then checks what the
 * parser cannot express. Options whose text needs converting, or whose absence must stay visible,
 * go through locals and are copied over after the parse. The later steps depend on order: the
 * content folder must be settled before the skill name can be looked up in it, and the playtest
 * defaults come after the checks on the user's own choices. A failed check prints its message to
 * standard output and returns at once, so the options may then be only partly filled.
 */
#include "app/common/app_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/autopilot/skill.hpp"
#include "app/install/build_info.hpp"
#include "app/install/install_layout.hpp"
#include "engine/console/console.hpp"

namespace app {

std::optional<int> parse_app_options(int argc, char** argv, AppOptions& o) {
    CLI::App cli{"Ridgeline: a 3D hunting and sniper game", "ridgeline"};
    const ContentSearch search = content_search(RIDGELINE_INSTALLED_CONTENT);
    // Filled before the parse so that the help shows the folder found as the default and --content
    // simply overwrites it.
    o.content_dir = find_content_dir(search);
    // A local, because o.seed must stay empty when no seed is given; it is copied after the parse.
    std::uint64_t seed = 0;
    cli.set_version_flag("--version", version_line("ridgeline"));
    cli.add_flag("--headless", o.headless, "Run without a window (the console)");
    cli.add_option("--script", o.script, "Console script to run (- for standard input)");
    // The option pointers kept here and below are asked for count() after the parse, which tells a
    // value the user typed from an untouched default.
    auto* content_opt =
        cli.add_option("--content", o.content_dir, "Content folder")->capture_default_str();
    cli.add_option("--data-dir", o.data_dir,
                   "Data folder for the store and the log (default $XDG_DATA_HOME/ridgeline)");
    auto* dt_opt =
        cli.add_option("--dt", o.dt,
                       "Fixed real frame time, in seconds (in a window: frames as fast as they "
                       "are drawn, each this long)")
            ->capture_default_str();
    cli.add_flag("--paced", o.paced,
                 "In a window with --dt: never run ahead of the wall clock (a slow machine plays "
                 "slower, in the same steps)");
    cli.add_flag("--offline", o.offline, "Act as if the network were unreachable");
    // IsMember matches the text exactly, so a value in other letter case is an error.
    cli.add_option("--platform", o.platform, "Platform identity")
        ->check(CLI::IsMember({"desktop", "android"}))
        ->capture_default_str();
    auto* seed_opt = cli.add_option("--seed", seed, "Seed of the game's random numbers");
    cli.add_option("--record-audio", o.record_audio,
                   "Record the sound of a headless run (the autopilot too) as a WAV file")
        ->type_name("FILE");
    std::string levels;
    cli.add_flag("--autoplay", o.autoplay, "Play the levels by autopilot and print the results");
    auto* levels_opt = cli.add_option("--levels", levels, "Levels the autopilot plays: A-B or A");
    auto* difficulty_opt =
        cli.add_option("--difficulty", o.difficulty,
                       "Difficulty the autopilot picks in the menu (the report: only this one)")
            ->check(CLI::IsMember({"Easy", "Medium", "Hard"}))
            ->capture_default_str();
    cli.add_option("--results", o.results_file,
                   "Also write the autopilot's results to this file, as CSV");
    cli.add_flag("--playtest", o.playtest,
                 "Play every level --runs times on each difficulty with the --skill autopilot "
                 "and report how often it wins (table, CSV and SVG chart in the data folder)");
    cli.add_option("--runs", o.playtest_runs, "Runs of each level and difficulty for --playtest")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    // The range starts at 1, so 0 cannot be typed and stays free to mean one job per core.
    cli.add_option("--jobs", o.jobs, "Games played at once for --playtest (default: one per core)")
        ->check(CLI::Range(1, 1024));
    auto* skill_opt =
        cli.add_option("--skill", o.skill,
                       "How well the autopilot plays: perfect (the machine's aim) or a skill of "
                       "content/skills (novice, casual, expert: a person's limits)")
            ->capture_default_str();
    // No default is captured: an empty string means that the mode picks its own way of playing.
    cli.add_option("--input", o.input,
                   "How the autopilot plays: direct (headless default), window (mouse and key "
                   "events in the window, the default without --headless), keyboard (the menus "
                   "with keys alone) or gamepad (a virtual gamepad alone)")
        ->check(CLI::IsMember({"direct", "window", "keyboard", "gamepad"}));
    cli.add_option("--replay", o.replay_file,
                   "Play back a level recorded in the data folder's replays/ (headless or in the "
                   "window) and say whether it ends as it did")
        ->type_name("FILE");
    std::string size;
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window full-screen");
    auto* size_opt = cli.add_option("--size", size, "Window size WIDTHxHEIGHT (default 1280x720)");
    // Takes two values, a frame and a path, and may be repeated; each pair adds one entry to the
    // list.
    cli.add_option("--screenshot", o.screenshots,
                   "Save frame FRAME (counted from 1) of the window as a PNG file at PATH")
        ->type_name("FRAME PATH");
    cli.add_option("--draw-every", o.draw_every,
                   "In a window: draw one frame in N; the others run, read the devices and are "
                   "left undrawn (a long run through the window's input, cheaply)")
        ->check(CLI::PositiveNumber);
    // Only a positive N is accepted, so 0 keeps meaning that nothing is printed.
    cli.add_option(
           "--describe-screen", o.describe_every,
           "Every N frames, print what the window shows (controls, texts, enemies in sight)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--quality", o.quality,
                   "Graphics quality, kept for later runs: low, medium or high")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    cli.add_option("--bench-frames", o.bench_frames,
                   "Time N frames in the window, print where the time went, then end")
        ->check(CLI::PositiveNumber);
    // CLI11 reports help and version by exception too, and both types derive from ParseError. They
    // must be caught first, or --help would end as a bad option.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return engine::kConsoleOk;
    } catch (const CLI::CallForVersion& e) {
        // The exception's text is the version line set above.
        std::cout << e.what() << "\n";
        return engine::kConsoleOk;
    } catch (const CLI::ParseError& e) {
        std::cout << "error: " << e.what() << "\n";
        return engine::kConsoleBadInput;
    }
    // Only a failed search ends here; a folder named by the user is not questioned at this point.
    if (o.content_dir.empty() && !content_opt->count()) {
        std::cout << "error: cannot find the game's content: looked in " << searched_folders(search)
                  << "; name it with --content DIR\n";
        return engine::kConsoleBadInput;
    }
    // The names come from the content folder, so this check can run only once that folder is
    // known, and it cannot be a fixed IsMember list like the ones above.
    if (const auto skills = skill_names(o.content_dir);
        std::find(skills.begin(), skills.end(), o.skill) == skills.end()) {
        std::string known;
        // Joins the names with commas for the message, with no comma before the first.
        for (const std::string& s : skills) known += (known.empty() ? "" : ", ") + s;
        std::cout << "error: --skill: no skill named '" << o.skill << "' (there are " << known
                  << ")\n";
        return engine::kConsoleBadInput;
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negatives; isfinite then refuses infinity.
    if (!(o.dt > 0.0f) || !std::isfinite(o.dt)) {
        std::cout << "error: --dt must be a positive number of seconds\n";
        return engine::kConsoleBadInput;
    }
    if (size_opt->count()) {
        const auto x = size.find('x');
        // Zero marks a size that could not be read. Each failure below ends with it, and the range
        // check turns it into the one error message.
        int w = 0, h = 0;
        try {
            if (x != std::string::npos) {
                size_t used_w = 0, used_h = 0;
                w = std::stoi(size.substr(0, x), &used_w);
                h = std::stoi(size.substr(x + 1), &used_h);
                // stoi stops at the first character that is no digit, so the counts of characters
                // used must cover both sides of the x. In "1280x720" they are 4 and 3, as
                // required; in "1280x720p" the second is 3 where 4 is needed, and the size is
                // refused.
                if (used_w != x || used_h != size.size() - x - 1) w = h = 0;
            }
        } catch (const std::logic_error&) {
            // stoi throws invalid_argument for text without a number and out_of_range for one too
            // large for int; both are logic errors.
            w = h = 0;
        }
        if (w < 64 || h < 64 || w > 16384 || h > 16384) {
            std::cout << "error: --size must be WIDTHxHEIGHT, each 64 to 16384 pixels\n";
            return engine::kConsoleBadInput;
        }
        o.window_width = w;
        o.window_height = h;
        // Tells a typed 1280x720 from the same default, which gives way to the player's settings.
        o.window_size_given = true;
    }
    // The parser has checked only that the frame is a number; frames count from 1, so 0 could
    // never come up.
    for (const auto& [frame, path] : o.screenshots)
        if (frame < 1 || path.empty()) {
            std::cout << "error: --screenshot needs a frame from 1 and a file path\n";
            return engine::kConsoleBadInput;
        }
    // Giving --dt is what counts, not its value: typing the default 1/60 fixes the window's frame
    // time too.
    o.fixed_dt = dt_opt->count() > 0;
    // Headless play accepts only "direct" or no --input, which leaves the choice to the mode.
    if (o.headless && !o.input.empty() && o.input != "direct") {
        std::cout << "error: --input " << o.input << " plays in the window: leave out --headless\n";
        return engine::kConsoleBadInput;
    }
    if (!o.record_audio.empty() && !o.headless) {
        // A window plays to the sound card; a recording is made without one.
        std::cout << "error: --record-audio needs --headless\n";
        return engine::kConsoleBadInput;
    }
    // Without --seed the optional stays empty, so a given seed of 0 remains distinct from none.
    if (seed_opt->count()) o.seed = seed;
    if (o.playtest) {
        o.headless = true;  // the games of the report are played without a window
        // Left empty, the list means all three difficulties, so the default "Medium" must not slip
        // in unasked.
        if (difficulty_opt->count()) o.playtest_difficulties = {o.difficulty};
        // The report is about people: its default player is the casual one.
        if (!skill_opt->count()) o.skill = "casual";
    }
    if (levels_opt->count()) {
        const auto dash = levels.find('-');
        // -1 marks a range that could not be read, as 0 does for the size.
        int a = -1, b = -1;
        try {
            size_t used_a = 0, used_b = 0;
            // Without a dash, find returns npos and substr takes the whole text, so "5" gives a =
            // b = 5. "3-7" gives 3 and 7, while "-1" leaves an empty first part, for which stoi
            // throws.
            const std::string first = levels.substr(0, dash);
            a = std::stoi(first, &used_a);
            b = a;
            if (dash != std::string::npos) b = std::stoi(levels.substr(dash + 1), &used_b);
            // As with the size, leftover characters on either side spoil the range: "3-7b" uses 1
            // character of 2 and is refused.
            if (used_a != first.size() ||
                (dash != std::string::npos && used_b != levels.size() - dash - 1))
                a = -1;
        } catch (const std::logic_error&) {
            a = -1;
        }
        // Also refuses a reversed range such as 7-3. Whether the game has that many levels is not
        // checked here.
        if (a < 0 || b < a) {
            std::cout << "error: --levels must be A-B (0 <= A <= B) or A\n";
            return engine::kConsoleBadInput;
        }
        // Without --levels the defaults 0 and -1 stand, meaning from the first level to the last.
        o.autoplay_first = a;
        o.autoplay_last = b;
    }
    return std::nullopt;
}

}  // namespace app
