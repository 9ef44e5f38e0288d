// The data folder's log file: a few files of bounded size, turned over by size alone.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log_file.hpp"

namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ridgeline-logfile-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "ridgeline.log").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string text(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(LogFileTest, KeepsAFewFilesOfBoundedSizeNewestFirst) {
    {
        engine::LogFile log(path_, 100, 2);
        ASSERT_TRUE(log.is_open());
        // 10 lines of 20 bytes (with the line feed) a run: each file takes 5.
        for (int run = 0; run < 3; ++run) {
            for (int i = 0; i < 10; ++i) {
                std::string line = "run " + std::to_string(run) + " line " + std::to_string(i);
                line.resize(19, '.');
                log.write_line(line);
            }
        }
    }
    EXPECT_EQ(files(),
              (std::vector<std::string>{"ridgeline.log", "ridgeline.log.1", "ridgeline.log.2"}));
    for (const auto& f : files()) EXPECT_LE(fs::file_size(dir_ / f), 100u) << f;
    // The last lines are in the current file, the ones before them in .1, then .2; older ones
    // are gone.
    EXPECT_EQ(text(path_).substr(0, 12), "run 2 line 5");
    EXPECT_EQ(text(path_ + ".1").substr(0, 12), "run 2 line 0");
    EXPECT_EQ(text(path_ + ".2").substr(0, 12), "run 1 line 5");
}

TEST_F(LogFileTest, AFileAlreadyTooLargeIsTurnedOverAtTheNextLineAndLongLinesAreCut) {
    std::ofstream(path_) << std::string(500, 'o') << "\n";  // left by an older run
    engine::LogFile log(path_, 100, 1);
    log.write_line("version line");
    EXPECT_EQ(text(path_), "version line\n");
    EXPECT_EQ(fs::file_size(path_ + ".1"), 501u);
    log.write_line(std::string(300, 'x'));
    EXPECT_EQ(text(path_), std::string(99, 'x') + "\n");
    EXPECT_EQ(text(path_ + ".1"), "version line\n");
    // Appending across runs: a new LogFile continues the current file.
    engine::LogFile again(path_, 1000, 1);
    again.write_line("next run");
    EXPECT_EQ(text(path_), std::string(99, 'x') + "\nnext run\n");
}

}  // namespace
