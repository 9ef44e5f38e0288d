// The difficulty report: its sums (wins, time left when won, shots per kill, failures by cause)
// from a small set of results, and one short run of the built game that prints the table and
// writes it as CSV and as an SVG chart into the data folder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/playtest/report.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;
using app::ReportRow;
using app::RunResult;

RunResult run(const char* difficulty, int level, const char* result, const char* cause, float left,
              int shots, int kills) {
    return {difficulty, level, result, cause, left, shots, kills};
}

TEST(PlaytestReport, SumsEachDifficultyAndLevel) {
    // Level 2 on Hard, ten runs: seven won with these times left, and one failure of each kind.
    std::vector<RunResult> results;
    const float won_left[] = {30, 10, 50, 20, 40, 60, 70};
    for (float left : won_left) results.push_back(run("Hard", 2, "won", "", left, 3, 2));
    results.push_back(run("Hard", 2, "lost", "time up", 0, 5, 1));
    results.push_back(run("Hard", 2, "lost", "killed", 12, 4, 1));
    results.push_back(run("Hard", 2, "lost", "escaped", 20, 2, 0));
    // And one Easy run of level 0, listed after them: Easy comes first, whatever the order.
    results.push_back(run("Easy", 0, "timeout", "", 0, 0, 0));

    const std::vector<ReportRow> rows = app::summarize(results);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].difficulty, "Easy");
    EXPECT_EQ(rows[0].other, 1);
    EXPECT_FALSE(rows[0].time_left_median) << "no run won";
    EXPECT_FALSE(rows[0].shots_per_kill) << "no kill";
    const ReportRow& hard = rows[1];
    EXPECT_EQ(hard.runs, 10);
    EXPECT_EQ(hard.wins, 7);
    EXPECT_FLOAT_EQ(hard.win_percent(), 70.0f);
    EXPECT_FLOAT_EQ(*hard.time_left_median, 40.0f) << "of the runs won only";
    EXPECT_FLOAT_EQ(*hard.time_left_p10, 10.0f) << "nearest rank of seven";
    EXPECT_FLOAT_EQ(*hard.shots_per_kill, (7 * 3 + 5 + 4 + 2) / 16.0f);
    EXPECT_EQ(hard.time_up, 1);
    EXPECT_EQ(hard.killed, 1);
    EXPECT_EQ(hard.escaped, 1);
    EXPECT_EQ(hard.other, 0);
    EXPECT_EQ(
        app::report_csv(rows),
        "difficulty,level,runs,wins,win_percent,time_left_median,time_left_p10,shots_per_kill,"
        "time_up,killed,escaped,other\n"
        "Easy,0,1,0,0.0,,,,0,0,0,1\n"
        "Hard,2,10,7,70.0,40.0,10.0,2.00,1,1,1,0\n");
}

TEST(PlaytestRun, AShortRunPrintsTheTableAndWritesItsCsvAndChart) {
    const fs::path data =
        fs::temp_directory_path() / ("ridgeline-playtest-" + std::to_string(getpid()));
    fs::remove_all(data);
    const auto r =
        testing_support::run_ridgeline({"--headless", "--playtest", "--runs", "2", "--levels",
                                        "0-1", "--jobs", "2", "--data-dir", data.string()});
    ASSERT_EQ(r.status, 0) << r.out;
    // A line per difficulty and level, after the header: three difficulties, two levels.
    std::vector<std::vector<std::string>> rows;
    for (const std::string& l : testing_support::lines_of(r.out)) {
        std::istringstream words(l);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.size() == 12 && w[0] == "playtest:") rows.push_back(w);
    }
    ASSERT_EQ(rows.size(), 7u) << r.out;
    EXPECT_EQ(rows[0][1], "difficulty");
    EXPECT_EQ(rows[1][1], "Easy");
    EXPECT_EQ(rows[6][1], "Hard");
    EXPECT_EQ(rows[6][2], "1");
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][3].substr(rows[i][3].find('/')), "/2") << r.out;
    EXPECT_NE(r.out.find("skill casual"), std::string::npos)
        << "the report's player is the casual one";

    std::ifstream csv(data / "playtest.csv");
    std::string header, line;
    std::getline(csv, header);
    int lines = 0;
    while (std::getline(csv, line)) ++lines;
    EXPECT_EQ(header.rfind("difficulty,level,runs,wins,", 0), 0u);
    EXPECT_EQ(lines, 6);
    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_file((data / "playtest.svg").c_str()));
    EXPECT_EQ(svg.select_nodes("//polyline").size(), 3u) << "one line per difficulty";
    EXPECT_EQ(svg.select_nodes("//circle").size(), 6u);
    // The runs' own folders are gone; the report stays.
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().rfind("playtest-runs", 0), std::string::npos);
    fs::remove_all(data);
}

}  // namespace
