/*
 * Splits a console line into words in one left-to-right scan, noting where each word began, so
 * that a command can take either the unquoted words or the raw text from a given word on. Answers
 * are compared as numbers if both sides parse in full, otherwise as text. A malformed line or an
 * unknown operator throws ScriptError, while text that is no number just gives nullopt.
 */
#include "engine/console/script.hpp"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Carriage return counts as a blank, so a line with a CRLF ending leaves no stray character on its
// last word.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> ScriptLine::args() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < words.size(); ++i) out.push_back(words[i].text);
    return out;
}

std::string ScriptLine::rest(size_t i) const {
    if (i >= words.size()) return {};
    return text.substr(words[i].begin);
}

std::string ScriptLine::rest_value(size_t i) const {
    // For `say "a b"` and i = 1 this gives a b; for `say "a b" c` the quoted word is not the last,
    // so the raw text comes back with its quotes.
    if (i + 1 == words.size() && words[i].quoted) return words[i].text;
    return rest(i);
}

ScriptLine parse_script_line(std::string_view line, int number) {
    ScriptLine out;
    out.number = number;
    size_t i = 0;
    size_t end = line.size();
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size()) break;
        // The first word is the special case: `#Player` opening a line is a comment, but in `find
        // #Player # note` it is a word and the cut comes at the second '#'.
        const bool comment =
            line[i] == '#' && (out.words.empty() || i + 1 == line.size() || is_blank(line[i + 1]));
        if (comment) {
            end = i;
            break;
        }
        ScriptWord w;
        w.begin = i;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only a quote or a backslash can be escaped; before anything else the backslash
                // stays in the word, so \n remains two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                w.text += c;
            }
            if (!closed) throw ScriptError("unclosed quote");
            if (i < line.size() && !is_blank(line[i]))
                throw ScriptError("a quoted word must end at a blank");
        } else {
            while (i < line.size() && !is_blank(line[i])) w.text += line[i++];
        }
        out.words.push_back(std::move(w));
    }
    while (end > 0 && is_blank(line[end - 1])) --end;
    // Only the end is trimmed. Leading blanks stay, so each word's begin still indexes this text,
    // as rest() needs.
    out.text = std::string(line.substr(0, end));
    return out;
}

std::optional<double> parse_script_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars does not accept a leading plus sign.
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The pointer check refuses trailing text such as "3x", and isfinite refuses "inf" and "nan",
    // which from_chars would accept.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool is_comparison(std::string_view op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

bool compare_values(std::string_view lhs, std::string_view op, std::string_view rhs) {
    const auto a = parse_script_number(lhs);
    const auto b = parse_script_number(rhs);
    int order = 0;
    // "10" against "9" is greater as numbers, but "10" against "9a" falls back to text, where '1'
    // sorts before '9' and the answer is less.
    if (a && b) {
        order = *a < *b ? -1 : (*a > *b ? 1 : 0);
    } else {
        const int c = lhs.compare(rhs);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (op == "==") return order == 0;
    if (op == "!=") return order != 0;
    if (op == "<") return order < 0;
    if (op == "<=") return order <= 0;
    if (op == ">") return order > 0;
    if (op == ">=") return order >= 0;
    throw ScriptError("unknown comparison '" + std::string(op) + "'");
}

}  // namespace engine
