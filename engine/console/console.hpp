#pragma once
// The headless console: runs scripts of one command a line against the loaded game, for tests
// and automation. README.md ("Console") documents the commands and their output.
//
// The console writes "value: " answers and "error: line N: " failures to its stream; the
// program around it prints the "log: " and "platform: " lines through the log and platform
// sinks (format_log_lines gives the log form, so both agree).
//
// Other modules add commands at start-up:
//
//   engine::Console::add_command("hits", [](const engine::Console::Args& args,
//                                           std::ostream& out, int line) {
//       if (args.size() != 1) throw engine::ScriptError("hits needs a target");
//       out << "value: hits " << args[0] << " = " << count_hits(args[0]) << "\n";
//   });
//
// A handler gets the words after the command name (quotes removed), the output stream and the
// script line number. It reports a bad line by throwing ScriptError (the console prints
// "error: line N: " and the message, exit status 2) and a failed check by throwing
// ExpectationFailed (exit status 1); any other exception also counts as a bad line. The script
// stops at either. A query (add_query) answers with a value instead: the console prints it as
// "value: NAME ARGS = VALUE", and `expect NAME ARGS OP VALUE` compares it.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console/script.hpp"
#include "engine/core/log.hpp"

namespace engine {

class Component;
class Object;
struct TypeInfo;

/// Exit statuses of a console run.
enum ConsoleStatus : int {
    kConsoleOk = 0,            // every command ran (or `quit`)
    kConsoleExpectFailed = 1,  // an expectation failed; the script stopped there
    kConsoleBadInput = 2,      // a bad script line, option or content file
};

/// The printed form of a log line, one entry per line of text: "text", "[warning] text",
/// "[error] text" (without the "log: " prefix).
std::vector<std::string> format_log_lines(LogLevel level, std::string_view text);

class Console {
  public:
    using Args = std::vector<std::string>;
    using Handler = std::function<void(const Args& args, std::ostream& out, int line)>;
    using Query = std::function<std::string(const Args& args, int line)>;

    /// A console writing to out; each frame it runs is frame_time seconds of real time.
    Console(std::ostream& out, float frame_time);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Reads the whole script, checks every line's syntax, then runs it line by line; returns
    /// a ConsoleStatus (or the game's own exit code when it quits during the script).
    int run_script(std::istream& in);
    /// Runs one command line (numbered line for messages); returns a ConsoleStatus, and sets
    /// finished() after `quit` or when the game quit.
    int run_line(std::string_view line, int number);
    /// True once `quit` ran or the game asked to quit.
    bool finished() const { return finished_; }

    /// Runs one frame; false when the game has asked to quit (see set_quit_check).
    bool step_frame();
    /// Tells the console how to see that the game asked to quit: check returns its exit code
    /// then. Frames stop, and the script ends with that code.
    void set_quit_check(std::function<std::optional<int>()> check);
    /// The exit code the game asked for, once it quit.
    std::optional<int> quit_code() const { return quit_code_; }

    /// True while a `skip` command runs its frames: they run as `step` runs them, and a window
    /// leaves them undrawn (scripts and tests reach a late moment of a level cheaply).
    static bool skipping_frames();

    /// Registers a command for every console; a later registration of a name replaces it
    /// (a built-in command cannot be replaced).
    static void add_command(std::string name, Handler handler);
    /// Registers a query for every console; usable alone and after `expect`.
    static void add_query(std::string name, Query query);

    // --- helpers for commands ------------------------------------------------------------
    /// A component or static holder named by a target (`@Class`, `PATH:Class`, `#Tag:Class`,
    /// `StaticClass`); component is nullptr for a static holder. Throws ScriptError.
    struct Target {
        const TypeInfo* type = nullptr;
        Component* component = nullptr;
    };
    static Target resolve_target(std::string_view target);
    /// The object named by `PATH` or `#Tag` (inactive ones too); throws ScriptError.
    static Object& resolve_object(std::string_view target);

  private:
    void check_syntax(const ScriptLine& line) const;
    void execute(const ScriptLine& line);
    std::string query(const ScriptLine& line, size_t first, size_t count, std::string& label);
    void expect(const ScriptLine& line);
    void run_frames(int n);
    void run_seconds(double seconds);

    std::ostream& out_;
    float frame_time_;
    int sink_id_ = 0;
    std::vector<std::string> recent_log_;  // printed log lines since the last `expect log`
    std::function<std::optional<int>()> quit_check_;
    std::optional<int> quit_code_;
    bool finished_ = false;
};

}  // namespace engine
