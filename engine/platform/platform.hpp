#pragma once
// The device side the game leans on: links, quitting, the screen's sleep, reachability, the
// platform's identity and its folders. Process-wide state; the app sets it up from its command
// line, the game only reads it. Every call is for the main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Platform {
  public:
    /// Receives the argument vector of a link hand-off ({"xdg-open", url}); replaces the real
    /// process launch (tests, or a front-end with its own opener).
    using Launcher = std::function<void(const std::vector<std::string>& argv)>;

    // --- links -----------------------------------------------------------------------------
    /// Opens an external link. Only http, https and market links are opened: they emit
    /// "open_url URL" and, with a window front-end, go to xdg-open as one argument (no shell).
    /// An empty link, another scheme or a link with control characters is refused with a
    /// warning line and emits nothing. Returns true when the link was accepted.
    static bool open_url(std::string_view url);
    /// True for a link open_url accepts (scheme http, https or market, no control characters).
    static bool is_openable_url(std::string_view url);
    /// Marks a window front-end as active: accepted links are then really handed to xdg-open.
    static void set_windowed(bool windowed);
    static bool windowed();
    /// Replaces the xdg-open launch; nullptr restores the real posix_spawnp launch.
    static void set_launcher(Launcher launcher);

    // --- quitting and the screen -------------------------------------------------------------
    /// Asks the app to end with code: emits "quit CODE"; the frame loop reads quit_requested().
    static void quit(int code = 0);
    /// True once quit() has been called.
    static bool quit_requested();
    /// The code of the last quit() call (0 before any).
    static int exit_code();
    /// Keeps the screen awake for the rest of the run: emits "screen_sleep never".
    static void set_screen_sleep_never();
    /// True once set_screen_sleep_never() has been called.
    static bool screen_sleep_never();

    // --- network and identity ----------------------------------------------------------------
    /// Whether the network can be reached at all (false when started --offline).
    static bool network_reachable();
    /// Sets the platform identity (the app's --platform); desktop by default.
    static void set_android(bool android);
    /// True when the game runs as the android platform.
    static bool is_android();

    // --- folders -----------------------------------------------------------------------------
    /// Sets the content folder: streaming assets default to CONTENT/streaming and text
    /// resources to CONTENT/resources.
    static void set_content_dir(const std::string& dir);
    /// Overrides the streaming-assets folder (the build writes the shipped copies elsewhere).
    static void set_streaming_assets_dir(const std::string& dir);
    /// The folder of the game's streaming assets (no trailing slash).
    static std::string streaming_assets_dir();
    /// Overrides the text-resources folder.
    static void set_resources_dir(const std::string& dir);
    /// The folder of the game's text resources (no trailing slash).
    static std::string resources_dir();
    /// Sets the folder for files the game writes (the app's --data-dir).
    static void set_persistent_data_dir(const std::string& dir);
    /// The folder for files the game writes (no trailing slash; empty until set).
    static std::string persistent_data_dir();
    /// The text of resource name: resources_dir()/name.xml, else name.txt. A name with '/',
    /// '\\', "..", a NUL or an empty name is refused with a warning line; nullopt when refused
    /// or when neither file can be read.
    static std::optional<std::string> load_text_resource(std::string_view name);
    /// File names (not paths) of the regular files in streaming_assets_dir(), sorted; empty
    /// when the folder does not exist.
    static std::vector<std::string> list_streaming_assets();

    /// Back to the start-of-process state (flags, folders, launcher, identity); for tests.
    static void reset_for_tests();
};

}  // namespace engine
