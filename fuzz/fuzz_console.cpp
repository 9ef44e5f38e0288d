// Console scripts, read and checked but never run: a line that can never be valid is put after
// the input, so the console checks every line of the script and then refuses it before running
// the first one. Each line is also split on its own, and its words written back in quotes must
// split into the same words again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/console/console.hpp"
#include "engine/console/script.hpp"
#include "engine/core/data.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

std::string quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void check_line(std::string_view text, int number) {
    engine::ScriptLine line;
    try {
        line = engine::parse_script_line(text, number);
    } catch (const engine::ScriptError&) {
        return;
    }
    if (line.number != number) fuzz_support::fail("line number lost");
    for (std::size_t i = 0; i < line.words.size(); ++i) {
        (void)line.rest(i);
        (void)line.rest_value(i);
        if (line.words[i].begin >= text.size()) fuzz_support::fail("word starts past the line");
    }
    (void)line.rest(line.words.size());
    // Written back in quotes, the words split the same way (a word of blanks only or one with
    // a line feed cannot be written on one line, and a leading '#' word reads as a comment).
    std::string again;
    bool writable = true;
    for (const auto& w : line.words) {
        for (char c : w.text) writable = writable && c != '\n' && c != '\r';
        if (!again.empty()) again += ' ';
        again += quoted(w.text);
    }
    if (writable) {
        const engine::ScriptLine back = engine::parse_script_line(again, number);
        if (back.words.size() != line.words.size()) fuzz_support::fail("quoted words re-split");
        for (std::size_t i = 0; i < back.words.size(); ++i)
            if (back.words[i].text != line.words[i].text) fuzz_support::fail("quoted word changed");
    }
    // An expectation's comparison and a `set` value are read as the console reads them.
    if (line.words.size() >= 4 && line.command() == "expect") {
        for (std::size_t i = 2; i + 1 < line.words.size(); ++i) {
            if (!engine::is_comparison(line.words[i].text)) continue;
            const bool r = engine::compare_values(line.words[i - 1].text, line.words[i].text,
                                                  line.words[i + 1].text);
            const std::string& op = line.words[i].text;
            const char* opposite = op == "=="   ? "!="
                                   : op == "!=" ? "=="
                                   : op == "<"  ? ">="
                                   : op == ">=" ? "<"
                                   : op == ">"  ? "<="
                                                : ">";
            const bool inverse =
                engine::compare_values(line.words[i - 1].text, opposite, line.words[i + 1].text);
            if (r == inverse) fuzz_support::fail("a comparison and its inverse agree");
            break;
        }
    }
    if (line.words.size() >= 3 && line.command() == "set") {
        try {
            (void)engine::Data::parse_text(line.rest_value(2), "value");
        } catch (const engine::ContentError&) {
        }
    }
    for (const auto& w : line.words) (void)engine::parse_script_number(w.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int sink = engine::add_log_sink([](engine::LogLevel, std::string_view) {});
    (void)sink;
    const std::string script(reinterpret_cast<const char*>(data), size);

    int number = 0;
    std::size_t start = 0;
    while (start <= script.size()) {
        const std::size_t nl = script.find('\n', start);
        const std::string_view line =
            std::string_view(script).substr(start, nl == std::string::npos ? nl : nl - start);
        check_line(line, ++number);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }

    engine::Runtime& rt = engine::Runtime::get();
    const long frames = rt.frame_count();
    std::ostringstream out;
    engine::Console console(out, 1.0f / 60.0f);
    std::istringstream in(script + "\n%%never-a-command%%\n");
    const int status = console.run_script(in);
    if (status != engine::kConsoleBadInput) fuzz_support::fail("a refused script reported success");
    if (rt.frame_count() != frames) fuzz_support::fail("checking a script ran frames");
    if (out.str().rfind("error: line ", 0) != 0) fuzz_support::fail("refusal without a line");
    return 0;
}
