#pragma once
// The difficulty report: the results of many autopilot runs, summed up per difficulty and level
// (wins, time left when won, shots per kill, failures by cause), printed as a table, written as
// CSV and drawn as an SVG chart of the wins by level, one line per difficulty.
#include <optional>
#include <string>
#include <vector>

namespace app {

/// One level played once, as the autopilot's results file has it.
struct RunResult {
    std::string difficulty;
    int level = 0;
    std::string result;  // "won", "lost", "timeout", "locked", "absent"
    std::string cause;   // for "lost": "time up", "killed" or "escaped"
    float time_left = 0.0f;
    int shots = 0;
    int kills = 0;
};

/// Reads an autopilot results file (write_results_csv) played on difficulty; nullopt when it
/// cannot be read or a line is malformed.
std::optional<std::vector<RunResult>> read_results_csv(const std::string& path,
                                                       const std::string& difficulty);

/// The sums for one difficulty and level.
struct ReportRow {
    std::string difficulty;
    int level = 0;
    int runs = 0;
    int wins = 0;
    std::optional<float> time_left_median;  // of the runs won
    std::optional<float> time_left_p10;     // the 10th percentile (nearest rank) of those
    std::optional<float> shots_per_kill;    // over every run; none without a kill
    int time_up = 0;
    int killed = 0;
    int escaped = 0;
    int other = 0;  // neither won nor lost: the autopilot ran out of its frame budget
    float win_percent() const {
        return runs ? 100.0f * static_cast<float>(wins) / static_cast<float>(runs) : 0.0f;
    }
};

/// The rows, by difficulty (Easy, Medium, Hard, in that order; others after) and level.
std::vector<ReportRow> summarize(const std::vector<RunResult>& results);

/// The table lines ("playtest: " prefix, header first).
std::vector<std::string> report_table(const std::vector<ReportRow>& rows);
/// The same table as CSV text, with a header line.
std::string report_csv(const std::vector<ReportRow>& rows);
/// The chart of the wins (percent of the runs) by level, one line per difficulty, as an SVG
/// document; title goes above it.
std::string report_svg(const std::vector<ReportRow>& rows, const std::string& title);

}  // namespace app
