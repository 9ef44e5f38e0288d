/*
 * Turns the results of single runs into one row per difficulty and level, and renders those rows
 * in three forms. read_results_csv reads the runs of one file, which all get the difficulty passed
 * in; summarize groups runs by difficulty and level and sorts the groups. The table, the CSV text
 * and the chart take the finished rows and share small helpers for number text, colours and
 * dashes. Nothing is kept between calls. The chart relies on the row order that summarize gives,
 * since it joins its points in the order they come.
 */
#include "app/playtest/report.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace app {
namespace {

// getline gives no last part when the line ends in the separator, so that empty part is added by
// hand: "a,b," gives "a", "b" and "". An empty line gives no parts at all.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!line.empty() && line.back() == sep) parts.emplace_back();
    return parts;
}

// The whole text must be used up: "12" passes, while "12x", "12 " and "" fail. The stream is
// tested before peek, because peek on a stream already at its end sets the fail bit.
template <class T>
bool parse(const std::string& s, T& out) {
    std::istringstream in(s);
    in >> out;
    return !s.empty() && in && in.peek() == std::char_traits<char>::eof();
}

// All unknown names share the rank 3, so a sort key needs the name as well to keep two of them
// apart.
int difficulty_order(const std::string& d) {
    if (d == "Easy") return 0;
    if (d == "Medium") return 1;
    if (d == "Hard") return 2;
    return 3;
}

// A missing value prints as "-", which the table shows as it is and the CSV avoids through its own
// blank helper.
std::string number(std::optional<float> v, int decimals = 1) {
    if (!v) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(*v));
    return buf;
}

/// The value at fraction q of the sorted values, by nearest rank.
float nearest_rank(const std::vector<float>& sorted, double q) {
    // The rank counts from 1: for q = 0.1, 5 values give ceil(0.5) = 1, the smallest, and 25
    // values give ceil(2.5) = 3, the third smallest. The clamp keeps q = 0 from reaching before
    // the start. The list must not be empty, as the clamp's bounds would then cross.
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Needs a sorted list with at least one value. The middle value is taken for an odd count, the
// mean of the middle two for an even one: 2, 4, 7 gives 4 and 2, 4, 7, 9 gives 5.5.
float median(const std::vector<float>& sorted) {
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : 0.5f * (sorted[n / 2 - 1] + sorted[n / 2]);
}

/// Lines that lie on one another stay told apart by their dashes.
const char* dashes_of(const std::string& difficulty) {
    switch (difficulty_order(difficulty)) {
        case 0:
            return "none";
        case 1:
            return "8 4";
        case 2:
            return "2 3";
        default:
            return "12 3 2 3";
    }
}

const char* colour_of(const std::string& difficulty) {
    switch (difficulty_order(difficulty)) {
        case 0:
            return "#2e8b57";
        case 1:
            return "#e69500";
        case 2:
            return "#c0392b";
        default:
            return "#5b6b8c";
    }
}

}  // namespace

std::optional<std::vector<RunResult>> read_results_csv(const std::string& path,
                                                       const std::string& difficulty) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<RunResult> results;
    std::string line;
    // The header must match to the letter, so a file with other columns, or the same ones in
    // another order, is refused instead of being misread.
    if (!std::getline(in, line) || line != "level,result,cause,time_left,shots,kills")
        return std::nullopt;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto f = split(line, ',');
        RunResult r;
        r.difficulty = difficulty;
        // The cause alone may be empty, as in "3,won,,41.5,6,5", which still splits into six
        // fields. One bad line gives up the whole file, so a report is never summed from part of
        // one.
        if (f.size() != 6 || !parse(f[0], r.level) || f[1].empty() || !parse(f[3], r.time_left) ||
            !parse(f[4], r.shots) || !parse(f[5], r.kills))
            return std::nullopt;
        r.result = f[1];
        r.cause = f[2];
        results.push_back(r);
    }
    // A file with a header and no runs gives an empty list, which callers can tell from the
    // nullopt of a failed read.
    return results;
}

std::vector<ReportRow> summarize(const std::vector<RunResult>& results) {
    struct Sums {
        ReportRow row;
        std::vector<float> won_time_left;
        int shots = 0, kills = 0;
    };
    // The key is rank, then name, then level. Walking the map therefore gives the rows in report
    // order without a separate sort.
    std::map<std::pair<std::pair<int, std::string>, int>, Sums> by;
    for (const RunResult& r : results) {
        Sums& s = by[{{difficulty_order(r.difficulty), r.difficulty}, r.level}];
        s.row.difficulty = r.difficulty;
        s.row.level = r.level;
        ++s.row.runs;
        s.shots += r.shots;
        s.kills += r.kills;
        if (r.result == "won") {
            ++s.row.wins;
            s.won_time_left.push_back(r.time_left);
        } else if (r.result == "lost" && r.cause == "time up") {
            ++s.row.time_up;
        } else if (r.result == "lost" && r.cause == "killed") {
            ++s.row.killed;
        } else if (r.result == "lost" && r.cause == "escaped") {
            ++s.row.escaped;
        } else {
            // Takes whatever is left, including a lost run whose cause is none of the three above,
            // so that wins, time_up, killed, escaped and other add up to runs.
            ++s.row.other;
        }
    }
    std::vector<ReportRow> rows;
    for (auto& [key, s] : by) {
        // Both median and nearest_rank expect sorted values. They are called only when there was a
        // win; otherwise the two optionals stay empty.
        std::sort(s.won_time_left.begin(), s.won_time_left.end());
        if (!s.won_time_left.empty()) {
            s.row.time_left_median = median(s.won_time_left);
            s.row.time_left_p10 = nearest_rank(s.won_time_left, 0.1);
        }
        // The ratio of the totals, not the mean of each run's ratio: runs of 6 shots for 3 kills
        // and 10 shots for 1 kill give 16 / 4 = 4, where the mean would be 6.
        if (s.kills > 0)
            s.row.shots_per_kill = static_cast<float>(s.shots) / static_cast<float>(s.kills);
        rows.push_back(s.row);
    }
    return rows;
}

std::vector<std::string> report_table(const std::vector<ReportRow>& rows) {
    std::vector<std::string> lines;
    // The header and the data rows go through the same format, so their columns line up. The
    // widths are minimums: a longer text pushes the rest of its line to the right.
    auto row = [&](const std::string& d, const std::string& level, const std::string& wins,
                   const std::string& pct, const std::string& median, const std::string& p10,
                   const std::string& spk, const std::string& up, const std::string& killed,
                   const std::string& escaped, const std::string& other) {
        char buf[256];
        std::snprintf(
            buf, sizeof buf, "playtest: %-10s %-5s %-7s %-5s %-16s %-13s %-14s %-7s %-6s %-7s %s",
            d.c_str(), level.c_str(), wins.c_str(), pct.c_str(), median.c_str(), p10.c_str(),
            spk.c_str(), up.c_str(), killed.c_str(), escaped.c_str(), other.c_str());
        lines.push_back(buf);
    };
    row("difficulty", "level", "wins", "won%", "time_left_median", "time_left_p10",
        "shots_per_kill", "time_up", "killed", "escaped", "other");
    for (const ReportRow& r : rows)
        row(r.difficulty, std::to_string(r.level),
            std::to_string(r.wins) + "/" + std::to_string(r.runs), number(r.win_percent(), 0),
            number(r.time_left_median), number(r.time_left_p10), number(r.shots_per_kill, 2),
            std::to_string(r.time_up), std::to_string(r.killed), std::to_string(r.escaped),
            std::to_string(r.other));
    return lines;
}

std::string report_csv(const std::vector<ReportRow>& rows) {
    std::string out =
        "difficulty,level,runs,wins,win_percent,time_left_median,time_left_p10,shots_per_kill,"
        "time_up,killed,escaped,other\n";
    // An absent value becomes an empty field here, so a numeric column holds numbers or nothing.
    auto blank = [](std::optional<float> v, int decimals) { return v ? number(v, decimals) : ""; };
    for (const ReportRow& r : rows)
        out += r.difficulty + "," + std::to_string(r.level) + "," + std::to_string(r.runs) + "," +
               std::to_string(r.wins) + "," + number(r.win_percent(), 1) + "," +
               blank(r.time_left_median, 1) + "," + blank(r.time_left_p10, 1) + "," +
               blank(r.shots_per_kill, 2) + "," + std::to_string(r.time_up) + "," +
               std::to_string(r.killed) + "," + std::to_string(r.escaped) + "," +
               std::to_string(r.other) + "\n";
    return out;
}

std::string report_svg(const std::vector<ReportRow>& rows, const std::string& title) {
    // The plot: levels across, wins (percent of the runs) up, a legend on the right.
    constexpr float kWidth = 760, kHeight = 420;
    constexpr float kLeft = 64, kRight = 150, kTop = 56, kBottom = 54;
    // The margins leave a plot of 546 by 310 units.
    constexpr float kPlotW = kWidth - kLeft - kRight, kPlotH = kHeight - kTop - kBottom;
    int max_level = 0;
    std::vector<std::string> difficulties;
    for (const ReportRow& r : rows) {
        max_level = std::max(max_level, r.level);
        if (std::find(difficulties.begin(), difficulties.end(), r.difficulty) == difficulties.end())
            difficulties.push_back(r.difficulty);
    }
    // Levels count from 0, so there are max_level + 1 slots and each point sits in the middle of
    // its own. With a highest level of 9 a slot is 54.6 wide and level 0 lies at 64 + 27.3 = 91.3.
    // Without rows there is still one slot, which avoids a division by zero.
    const float step = kPlotW / static_cast<float>(max_level + 1);
    auto x_of = [&](int level) { return kLeft + (static_cast<float>(level) + 0.5f) * step; };
    // SVG's y grows downwards, so the percentage is turned over: 100 % lies at 56, 50 % at 211 and
    // 0 % at 366.
    auto y_of = [&](float pct) { return kTop + kPlotH * (1.0f - pct / 100.0f); };
    auto fmt = [](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
        return std::string(buf);
    };

    pugi::xml_document doc;
    pugi::xml_node svg = doc.append_child("svg");
    svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
    svg.append_attribute("width") = fmt(kWidth).c_str();
    svg.append_attribute("height") = fmt(kHeight).c_str();
    svg.append_attribute("viewBox") = ("0 0 " + fmt(kWidth) + " " + fmt(kHeight)).c_str();
    svg.append_attribute("font-family") = "DejaVu Sans, sans-serif";
    svg.append_attribute("font-size") = "12";
    auto add = [](pugi::xml_node parent, const char* name,
                  std::initializer_list<std::pair<const char*, std::string>> attrs) {
        pugi::xml_node n = parent.append_child(name);
        for (const auto& [k, v] : attrs) n.append_attribute(k) = v.c_str();
        return n;
    };
    auto text = [&](float x, float y, const std::string& s, const char* anchor = "middle",
                    const char* size = "12") {
        add(svg, "text",
            {{"x", fmt(x)}, {"y", fmt(y)}, {"text-anchor", anchor}, {"font-size", size}})
            .text()
            .set(s.c_str());
    };
    add(svg, "rect", {{"width", fmt(kWidth)}, {"height", fmt(kHeight)}, {"fill", "#ffffff"}});
    text(kWidth / 2, 28, title, "middle", "15");
    for (int pct = 0; pct <= 100; pct += 25) {
        const float y = y_of(static_cast<float>(pct));
        add(svg, "line",
            {{"x1", fmt(kLeft)},
             {"y1", fmt(y)},
             {"x2", fmt(kLeft + kPlotW)},
             {"y2", fmt(y)},
             {"stroke", pct == 0 ? "#444444" : "#dddddd"}});
        // The y of SVG text is its baseline; the 4 units down bring the label's middle close to
        // its grid line.
        text(kLeft - 8, y + 4, std::to_string(pct) + "%", "end");
    }
    for (int level = 0; level <= max_level; ++level)
        text(x_of(level), kTop + kPlotH + 18, std::to_string(level));
    text(kLeft + kPlotW / 2, kHeight - 12, "level");
    // The transforms apply from right to left: the text is first turned about its own origin, then
    // moved to the middle of the plot's height.
    pugi::xml_node ylabel =
        add(svg, "text",
            {{"transform", "translate(16," + fmt(kTop + kPlotH / 2) + ") rotate(-90)"},
             {"text-anchor", "middle"}});
    ylabel.text().set("wins (% of runs)");

    for (size_t i = 0; i < difficulties.size(); ++i) {
        const std::string& d = difficulties[i];
        std::string points;
        // The circles have no fill of their own and inherit the group's.
        pugi::xml_node group = add(svg, "g", {{"fill", colour_of(d)}});
        for (const ReportRow& r : rows) {
            if (r.difficulty != d) continue;
            const std::string px = fmt(x_of(r.level)), py = fmt(y_of(r.win_percent()));
            points += (points.empty() ? "" : " ") + px + "," + py;
            add(group, "circle", {{"cx", px}, {"cy", py}, {"r", "3.5"}});
        }
        // Without fill "none" the area under the line would be painted black, SVG's default. A
        // difficulty with a single level has one point and so no visible line, and its circle
        // alone marks it.
        add(svg, "polyline",
            {{"points", points},
             {"fill", "none"},
             {"stroke", colour_of(d)},
             {"stroke-dasharray", dashes_of(d)},
             {"stroke-width", "2"}});
        // Each legend entry lies 22 units below the one before, starting at y = 66, in the margin
        // right of the plot.
        const float ly = kTop + 10 + 22 * static_cast<float>(i);
        const float lx = kLeft + kPlotW + 20;
        add(svg, "line",
            {{"x1", fmt(lx)},
             {"y1", fmt(ly)},
             {"x2", fmt(lx + 24)},
             {"y2", fmt(ly)},
             {"stroke", colour_of(d)},
             {"stroke-dasharray", dashes_of(d)},
             {"stroke-width", "2"}});
        text(lx + 32, ly + 4, d, "start");
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

}  // namespace app
