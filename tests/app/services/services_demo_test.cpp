// The services demo scene run by the built `ridgeline` executable on its console script, with a
// real HTTP server on 127.0.0.1: contact, trigger, ray, button, fetch and ad banner, end to end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

// Each test writes a console script into a temporary folder, runs the built game on it headless,
// and judges the run by its exit status and printed lines. The fixture supplies a private content
// copy and data folder, and `script` turns text into a finished run, so assertions read only
// captured output. Where a fetch needs a server, a `LocalServer` lives in the test process and its
// base address is put into the script before the game starts. `find_line` gives positions in the
// output, which lets the tests check order as well as presence.
const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";
const std::string kSource = RIDGELINE_SOURCE_DIR;

using GameRun = testing_support::ProcessRun;
using testing_support::lines_of;

GameRun run_game(const std::vector<std::string>& args) {
    return testing_support::run_ridgeline(args);
}

/// Index of the first line equal to want at or after from, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& want, int from = 0) {
    // A negative `from`, such as the -1 of an earlier miss, is raised to 0, so the search then
    // covers the whole output.
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)] == want) return i;
    return -1;
}

/// Answers /doc with a fixed text at once and /slow after half a second; anything else is a 404.
/// Records the paths asked for.
class LocalServer {
  public:
    LocalServer() {
        server_.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello ridgeline", "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            res.set_content("late", "text/plain");
        });
        // The logger runs once a request has been answered, so the list holds the order of
        // completion. It also sees paths without a handler, which is how a 404 gets recorded.
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            paths_.push_back(req.path);
        });
        // Kept-alive connections would hold the server's stop() until their idle time-out.
        server_.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port is already known when `base()` is
        // called. `listen_after_bind` blocks until the server stops and therefore needs its own
        // thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // Stopping makes the blocking listen call return; joining first would wait forever. The
        // join must finish before the members go, because a `std::thread` destroyed while joinable
        // ends the process.
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> paths() {
        // The logger appends from the server's threads, so the read takes the same lock and hands
        // back a copy.
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    int port_ = -1;
};

// A port nobody listens on: bound once to learn a free number, then closed.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which asks the kernel to choose a free one;
    // `getsockname` then reads back the choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` cannot loop. With
    // "@SERVER@/doc" and a 21-character address, the match is at 0 and the next search starts at
    // 21. `from` must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// A copy of the repository's content with a build list holding only the demo scene.
class ServicesDemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
        // `mkdtemp` overwrites the XXXXXX in this buffer, so the folder's real name can be read
        // only after the call.
        std::string tmpl = (fs::temp_directory_path() / "ridgeline-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        tmp = tmpl;
        content = tmp + "/content";
        fs::copy(kSource + "/content", content, fs::copy_options::recursive);
        // This replaces the list in the copy only. The temporary stream closes at the end of the
        // statement, so the file is complete before a game reads it.
        std::ofstream(content + "/build.yaml")
            << "scenes:\n  - Demo_Services: scenes/demo_services.yaml\n";
    }
    void TearDown() override { fs::remove_all(tmp); }

    // Each call overwrites the script file but keeps the same data folder, so runs within one test
    // share stored data.
    GameRun script(const std::string& text) {
        const std::string path = tmp + "/script.rsc";
        std::ofstream(path) << text;
        return run_game(
            {"--headless", "--content", content, "--data-dir", tmp + "/data", "--script", path});
    }
    std::string tmp, content;
};

TEST_F(ServicesDemoTest, TheDemoScriptFollowsEveryServiceToItsLogLine) {
    LocalServer server;
    std::ifstream in(kSource + "/tests/app/services/services_demo.rsc");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // Without the placeholder the replacement would silently do nothing and the script would never
    // be pointed at the local server.
    ASSERT_NE(text.str().find("@SERVER@"), std::string::npos);

    const GameRun r = script(replace_all(text.str(), "@SERVER@", server.base()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/slow", "/doc", "/missing"}));

    const auto lines = lines_of(r.out);
    // The ad platform's own events, in the order the demo caused them.
    int at = 0;
    for (const char* event :
         {"platform: ad initialise demo-config", "platform: ad initialised demo-config",
          "platform: ad request_banner demo-banner top_left 320x50",
          "platform: ad hide_banner demo-banner", "platform: ad show_banner demo-banner"}) {
        // Each search starts where the previous event was found, so an event that appears only
        // earlier in the output counts as missing.
        at = find_line(lines, event, at);
        ASSERT_GE(at, 0) << event << " (in this order)\n" << r.out;
    }

    // The trigger: one entry, the steps inside numbered 1..N without a gap, one exit, and the
    // ball reaches the crate only after leaving the gate.
    const int enter = find_line(lines, "log: trigger enter: Ball in Gate");
    const int exit = find_line(lines, "log: trigger exit: Ball from Gate");
    const int contact = find_line(lines, "log: contact: Ball with Crate");
    ASSERT_GE(enter, 0) << r.out;
    ASSERT_GT(exit, enter) << r.out;
    ASSERT_GT(contact, exit) << r.out;
    int stays = 0;
    for (int i = enter + 1; i < exit; ++i) {
        const std::string& l = lines[static_cast<size_t>(i)];
        // Other output may fall between entry and exit; only trigger lines take part in the
        // numbering.
        if (l.rfind("log: trigger", 0) != 0) continue;
        ++stays;
        EXPECT_EQ(l, "log: trigger stay " + std::to_string(stays) + ": Ball");
    }
    // At least two stays are needed for the numbering to be seen to advance.
    EXPECT_GE(stays, 2);
    EXPECT_GE(find_line(lines, "value: @TriggerReporter.Stays = " + std::to_string(stays)), 0)
        << r.out;
    int reports = 0;
    for (const auto& l : lines)
        if (l.rfind("log: trigger", 0) == 0) ++reports;
    // The two extra lines are the entry and the exit: with 3 stays, exactly 5 trigger lines may
    // exist in the whole output.
    EXPECT_EQ(reports, stays + 2) << "trigger lines outside the one visit\n" << r.out;
}

TEST_F(ServicesDemoTest, AFetchThatCannotReachItsServerReportsTheFailure) {
    struct Case {
        std::string url;
        std::string log_prefix;
    };
    // The refused connection is matched only up to the general prefix, leaving the reason open,
    // while the unsupported scheme is matched with its reason.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closed_port()) + "/doc", "log: fetch failed: "},
        {"file:///etc/hostname", "log: fetch failed: unsupported scheme: file"},
    };
    for (const Case& c : cases) {
        const GameRun r = script("scene Demo_Services\nset @Fetcher.Url " + c.url +
                                 "\ncall @Fetcher.Fetch\nwait-http 20\nstep\n"
                                 "expect get @Fetcher.Completed == 1\n"
                                 "expect get @Fetcher.Bytes == 0\n");
        // Status 0 goes with the script's own expectations: a failed fetch still counts as
        // completed, with zero bytes.
        EXPECT_EQ(r.status, 0) << c.url << "\n" << r.out;
        const auto lines = lines_of(r.out);
        const bool failed = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(c.log_prefix, 0) == 0;
        });
        EXPECT_TRUE(failed) << c.log_prefix << "\n" << r.out;
        EXPECT_EQ(r.out.find("log: fetched"), std::string::npos) << r.out;
    }
}

TEST_F(ServicesDemoTest, WaitHttpGivesUpOnAnAnswerThatTakesTooLong) {
    LocalServer server;
    const GameRun r = script("scene Demo_Services\nset @Fetcher.Url " + server.base() +
                             "/slow\ncall @Fetcher.Fetch\nwait-http 0.1\nstep\n");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("error: line 4: 1 HTTP transfer(s) still running after 0.1 s"),
              std::string::npos)
        << r.out;

    const GameRun bad = script("wait-http soon\n");
    EXPECT_EQ(bad.status, 2) << bad.out;
    // Matching at position 0 requires the error to be the very first output.
    EXPECT_EQ(bad.out.rfind("error: line 1: wait-http needs a number of seconds, got 'soon'", 0),
              0u)
        << bad.out;
}

}  // namespace
