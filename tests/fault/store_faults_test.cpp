// The store under hostile conditions: kill -9 at random moments of a stream of writes (a cycle
// count from RIDGELINE_KILL_CYCLES, 30 by default), and a data folder that cannot be written.
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "ridgeline-fault-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

int env_count(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : otherwise;
}

int kill_cycles() {
    return env_count("RIDGELINE_KILL_CYCLES", 30);
}

std::string integrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string out = "<cannot open>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return out;
}

// The child's report of a write whose call returned.
struct Ack {
    int index;
};

// Each cycle a child opens the store and writes without end: an integer per index, a growing
// text that spills over pages, and one key that changes type. The parent kills it after a
// random pause (sometimes before the first write returns, sometimes mid-stream), then checks
// that the file opens cleanly, passes the integrity check and holds every acknowledged write.
TEST(StoreKill, EveryAcknowledgedWriteSurvivesRandomKills) {
    TempDir dir;
    const std::string path = (dir.path() / "store.sqlite").string();
    const int cycles = kill_cycles();
    std::mt19937 rng(20261223);
    std::vector<int> acked(static_cast<size_t>(cycles), -1);
    int survived = 0;

    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto s = engine::open_store_file(path);
            const std::string p = "k" + std::to_string(cycle) + "/";
            std::string text;
            for (int i = 0;; ++i) {
                s->set_int(p + std::to_string(i), i);
                text += std::to_string(i) + ",";
                if (text.size() > 6000) text.clear();
                s->set_string(p + "text", std::to_string(i) + ":" + text);
                if (i % 2)
                    s->set_int("flip", i);
                else
                    s->set_string("flip", std::to_string(i));
                const Ack a{i};
                if (write(fds[1], &a, sizeof a) != sizeof a) _exit(3);
            }
        }
        close(fds[1]);
        // 0..40 ms: a tenth of the cycles die during the open or the first write.
        const int pause_us =
            cycle % 10 == 0 ? static_cast<int>(rng() % 2000) : static_cast<int>(rng() % 40000);
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        Ack a{};
        while (read(fds[0], &a, sizeof a) == sizeof a) acked[static_cast<size_t>(cycle)] = a.index;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own";

        const bool anything_acked =
            std::any_of(acked.begin(), acked.begin() + cycle + 1, [](int a) { return a >= 0; });
        if (!anything_acked) {
            // Killed before the first write returned, so while the file was still being made:
            // there is nothing to keep, and a half-made file may be set aside on the next open.
            // Start the next cycle on a clean folder.
            for (const auto& f : fs::directory_iterator(dir.path())) fs::remove_all(f.path());
            ++survived;
            continue;
        }
        ASSERT_EQ(integrity(path), "ok");
        engine::LogCapture log;
        auto s = engine::open_store_file(path);
        ASSERT_TRUE(log.lines().empty()) << log.lines().front();
        for (int c = 0; c <= cycle; ++c) {
            const std::string p = "k" + std::to_string(c) + "/";
            const int last = acked[static_cast<size_t>(c)];
            for (int i = 0; i <= last; ++i)
                ASSERT_EQ(s->get_int(p + std::to_string(i), -1), i) << "cycle " << c;
            // The write in flight at the kill may have landed; nothing beyond it.
            EXPECT_FALSE(s->has_key(p + std::to_string(last + 2))) << "cycle " << c;
            if (last >= 0) {
                const std::string t = s->get_string(p + "text");
                const int got = std::atoi(t.c_str());
                EXPECT_TRUE(got == last || got == last + 1) << "cycle " << c << ": " << t;
            }
        }
        ++survived;
    }
    RecordProperty("kill_cycles_survived", survived);
    std::printf("kill cycles survived: %d of %d\n", survived, cycles);
}

// The data folder sits under a regular file, so nothing can be created there (as any user).
TEST(StoreUnwritable, AFolderUnderAFileKeepsValuesInMemoryWithAClearLine) {
    TempDir dir;
    const fs::path blocker = dir.path() / "not-a-folder";
    std::ofstream(blocker) << "a file";
    const std::string path = (blocker / "ridgeline" / "store.sqlite").string();

    engine::LogCapture log;
    auto s = engine::open_store_file(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find("kept in memory"), std::string::npos) << line;

    s->set_int("LevelsUnlocked", 7);
    s->set_string("Name", "x");
    s->save();
    EXPECT_EQ(s->get_int("LevelsUnlocked"), 7);
    EXPECT_EQ(s->get_string("Name"), "x");
    // The rest of the run stays quiet: one line, not one per write.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

// Two copies of the game started at the same moment on a data folder that does not exist yet
// (RIDGELINE_PAIR_STARTS pairs, 12 by default): both must use the one store file, so that
// neither falls back to memory nor sets the other's new file aside, and both values last.
TEST(StoreConcurrency, TwoGamesStartedAtOnceOnANewFolderLoseNothing) {
    const int pairs = env_count("RIDGELINE_PAIR_STARTS", 12);
    const std::string content = RIDGELINE_SOURCE_DIR "/tests/app/content";
    for (int pair = 0; pair < pairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        TempDir dir;
        const std::string data = (dir.path() / "data").string();
        std::vector<std::string> scripts;
        for (const char* key : {"First", "Second"}) {
            scripts.push_back((dir.path() / (std::string(key) + ".rsc")).string());
            std::ofstream(scripts.back()) << "store set-int " << key << " " << pair + 1 << "\n";
        }
        testing_support::ProcessRun runs[2];
        std::thread second([&] {
            runs[1] =
                testing_support::run_ridgeline({"--headless", "--offline", "--content", content,
                                                "--data-dir", data, "--script", scripts[1]});
        });
        runs[0] = testing_support::run_ridgeline({"--headless", "--offline", "--content", content,
                                                  "--data-dir", data, "--script", scripts[0]});
        second.join();
        for (const auto& r : runs) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.out.find("store:"), std::string::npos) << r.out;
        }
        engine::LogCapture log;
        auto s = engine::open_store_file(data + "/store.sqlite");
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_EQ(s->get_int("First"), pair + 1);
        EXPECT_EQ(s->get_int("Second"), pair + 1);
        for (const auto& f : fs::directory_iterator(data))
            EXPECT_EQ(f.path().filename().string().find(".corrupt-"), std::string::npos)
                << f.path();
        if (HasFailure()) break;
    }
}

}  // namespace
