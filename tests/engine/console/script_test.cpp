// Script text: words, quotes, comments, comparisons and the printed form of log lines.
#include <gtest/gtest.h>

#include "engine/console/console.hpp"
#include "engine/console/script.hpp"

namespace {

// Checks the text layer under the console, with no scene: splitting a line into words, taking the
// rest of a line from a given word, comparing two values, and turning a log message into lines.
// words() keeps only the text of each parsed word, so that the tables can hold plain strings.
// Malformed quotes and unknown operators must throw ScriptError.
std::vector<std::string> words(const engine::ScriptLine& l) {
    std::vector<std::string> w;
    for (auto& x : l.words) w.push_back(x.text);
    return w;
}

TEST(ScriptLine, SplitsWordsQuotesAndComments) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A # opens a comment at the start of a line, or later when a blank or the end of the line
    // follows it; otherwise, as in #Player, it begins a word.
    const Case cases[] = {
        {"", {}},
        {"   # only a comment", {}},
        {"#comment at the start of a line", {}},
        {"step 3", {"step", "3"}},
        {"  step\t3  # frames", {"step", "3"}},
        {"active #Player", {"active", "#Player"}},
        {"get #Player:Health.hp #", {"get", "#Player:Health.hp"}},
        {R"(call @A.Say "two words")", {"call", "@A.Say", "two words"}},
        {R"(call @A.Say "a \"quote\" and \\")", {"call", "@A.Say", R"(a "quote" and \)"}},
        {R"(call @A.Say "# not a comment")", {"call", "@A.Say", "# not a comment"}},
        {R"(call @A.Say "")", {"call", "@A.Say", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(words(engine::parse_script_line(c.line, 1)), c.words) << c.line;
}

TEST(ScriptLine, RestKeepsTheRawTextAndUnquotesASingleQuotedWord) {
    auto l = engine::parse_script_line(R"(set @A.Offset [1,  2, 3]   # where)", 4);
    EXPECT_EQ(l.number, 4);
    // The double blank inside the list survives, while the comment and the blanks before it go.
    EXPECT_EQ(l.rest(2), "[1,  2, 3]");
    EXPECT_EQ(l.rest(9), "");
    auto q = engine::parse_script_line(R"(expect log "Tick 1")", 1);
    EXPECT_EQ(q.rest_value(2), "Tick 1");
    // Here more than one word is left, so the quotes stay as part of the text.
    auto raw = engine::parse_script_line(R"(expect log Say: "a" b)", 1);
    EXPECT_EQ(raw.rest_value(2), R"(Say: "a" b)");
}

TEST(ScriptLine, BadQuotesAreErrors) {
    EXPECT_THROW(engine::parse_script_line(R"(call @A.Say "open)", 1), engine::ScriptError);
    // A closing quote must end its word.
    EXPECT_THROW(engine::parse_script_line(R"(call @A.Say "a"b)", 1), engine::ScriptError);
}

TEST(CompareValues, NumbersCompareAsNumbersAndTheRestAsText) {
    struct Case {
        const char* lhs;
        const char* op;
        const char* rhs;
        bool result;
    };
    // Both sides must be numbers to compare as numbers: 10 > 9 holds, but against 9x the text
    // decides, and "1" sorts before "9".
    const Case cases[] = {
        {"1", "==", "1.0", true},     {"10", ">", "9", true},      {"10", ">", "9x", false},
        {"0.5", "<=", "0.5", true},   {"-2", "<", "-1.5", true},   {"abc", "==", "abc", true},
        {"abc", "!=", "abd", true},   {"b", ">=", "a", true},      {"[1, 2]", "==", "[1, 2]", true},
        {"true", "==", "true", true}, {"1e3", "==", "1000", true}, {"", "==", "", true},
        {"nan", "==", "nan", true},  // not numbers: compared as text
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::compare_values(c.lhs, c.op, c.rhs), c.result)
            << c.lhs << " " << c.op << " " << c.rhs;
    EXPECT_THROW(engine::compare_values("1", "=", "1"), engine::ScriptError);
}

TEST(FormatLogLines, OneLinePerLineFeedWithTheLevelMark) {
    using engine::LogLevel;
    EXPECT_EQ(engine::format_log_lines(LogLevel::Info, "Tick 1"),
              (std::vector<std::string>{"Tick 1"}));
    // The final line feed ends line b and adds no empty third line; each line gets its own mark.
    EXPECT_EQ(engine::format_log_lines(LogLevel::Error, "a\nb\n"),
              (std::vector<std::string>{"[error] a", "[error] b"}));
    EXPECT_EQ(engine::format_log_lines(LogLevel::Warning, "w"),
              (std::vector<std::string>{"[warning] w"}));
    EXPECT_EQ(engine::format_log_lines(LogLevel::Info, "a\n\nb"),
              (std::vector<std::string>{"a", "", "b"}));
    // An empty message still makes one line.
    EXPECT_EQ(engine::format_log_lines(LogLevel::Info, ""), (std::vector<std::string>{""}));
}

}  // namespace
