#pragma once
// The text of console scripts: words of a line, comments, and comparing answers. Used by the
// console and by commands other modules add (engine/console/console.hpp).
//
// A line is words separated by blanks. A word in double quotes may hold blanks; inside quotes
// \" is a quote and \\ a backslash. A '#' starts a comment at the start of a line, or where it
// stands alone as a word or is followed by a blank ("# note"); "#Player" is a word (a tag target).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A bad script line: printed as "error: line N: what", exit status 2.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A failed expectation: printed as "error: line N: what", exit status 1; the script stops.
class ExpectationFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ScriptWord {
    std::string text;  // quotes removed
    size_t begin = 0;  // offset of the word (its opening quote) in the line
    bool quoted = false;
};

struct ScriptLine {
    int number = 0;
    std::string text;  // the line without its comment and trailing blanks
    std::vector<ScriptWord> words;

    bool empty() const { return words.empty(); }
    const std::string& command() const { return words.front().text; }
    /// The words after the command, quotes removed.
    std::vector<std::string> args() const;
    /// The raw text from word i to the end of the line ("" when there is no word i).
    std::string rest(size_t i) const;
    /// The text from word i on as a value: one quoted word gives its text without quotes,
    /// anything else the raw text.
    std::string rest_value(size_t i) const;
};

/// Splits a line into words; throws ScriptError on an unclosed quote.
ScriptLine parse_script_line(std::string_view line, int number);

/// A number written in full ("3", "-0.5", "1e3"), or nullopt.
std::optional<double> parse_script_number(std::string_view text);

/// True for == != < <= > >=.
bool is_comparison(std::string_view op);

/// lhs OP rhs: as numbers when both sides are numbers, else as text.
bool compare_values(std::string_view lhs, std::string_view op, std::string_view rhs);

}  // namespace engine
