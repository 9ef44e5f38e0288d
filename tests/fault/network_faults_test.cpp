// The configuration fetch against a hostile server on 127.0.0.1: garbage bodies, a body cut
// short, a 50 MiB body, redirects to other schemes, and a server that accepts and never answers.
// Each ends where the fetch's failure handling says: the resource copy for a failed transfer,
// the refused document (shipped values kept, layer not initialised) for a body that does not
// parse, and for the silent server the start-up screen leaving by its own time limit while the
// frame loop keeps running.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/ads/ads_fixture.hpp"

namespace {

using namespace ads_test;
using WexAdSdk::AdIDs;
using WexAdSdk::QuorvaneAds;

/// A server whose one route is the test's own handler; a silent handler is released on close.
class HostileServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    explicit HostileServer(Handler h) : handler_(std::move(h)) {
        server_.Get(R"(/.*)",
                    [this](const httplib::Request& q, httplib::Response& r) { handler_(q, r); });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    /// Blocks the calling handler until release().
    void hold() {
        std::unique_lock lock(mutex_);
        ++held_;
        cv_.wait(lock, [this] { return released_; });
    }
    int held() {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

  private:
    Handler handler_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    int held_ = 0;
};

class HostileFetch : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        write_file(resources_dir() + "/" + kBundle + ".xml",
                   document(full_entry("resource", "http://127.0.0.1:1/unused")));
    }
    void TearDown() override {
        hostile.reset();
        engine::Http::instance().set_timeouts(engine::HttpTimeouts{});
        AdsFixture::TearDown();
    }
    /// Ships a copy whose remote address is path on the hostile server, and starts.
    void start_against(HostileServer::Handler h, bool make_component = true) {
        hostile = std::make_unique<HostileServer>(std::move(h));
        ship(document(full_entry("shipped", hostile->url("/cfg.xml"))));
        if (make_component) make_object("GameStart").add_component<GameStartScript>();
    }
    std::unique_ptr<HostileServer> hostile;
};

std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A transfer that fails in any of these ways takes the resource copy.
TEST_F(HostileFetch, FailedTransfersFallBackToTheResourceCopy) {
    struct Case {
        const char* what;
        HostileServer::Handler handler;
    };
    const std::vector<Case> cases = {
        {"a body cut short (the length promised is never sent)",
         [](const httplib::Request&, httplib::Response& res) {
             const std::string doc = document(full_entry("remote", "http://h/x"));
             res.set_content_provider(doc.size() * 2, "text/xml",
                                      [doc](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;  // hang up mid-body
                                          sink.write(doc.data(), doc.size() / 2);
                                          return true;
                                      });
         }},
        {"a 50 MiB body",
         [](const httplib::Request&, httplib::Response& res) {
             std::string big = document(full_entry("remote", "http://h/x"));
             big.resize(50u * 1024u * 1024u, ' ');
             res.set_content(big, "text/xml");
         }},
        {"a redirect to file://",
         [](const httplib::Request&, httplib::Response& res) {
             res.set_redirect("file:///etc/passwd");
         }},
        {"a redirect to another scheme",
         [](const httplib::Request&, httplib::Response& res) {
             res.set_redirect("gopher://127.0.0.1:70/1");
         }},
        {"garbage with an error status",
         [](const httplib::Request&, httplib::Response& res) {
             res.status = 502;
             res.set_content(garbage(4096, 1), "text/html");
         }},
        // Timed out: the transfer's own limits are shortened here from their 30 s.
        {"a server that accepts and never answers",
         [this](const httplib::Request&, httplib::Response&) { hostile->hold(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        engine::Http::instance().set_timeouts({.total_seconds = 1, .low_speed_seconds = 1});
        start_against(c.handler);
        ASSERT_TRUE(run_until([] { return QuorvaneAds::quorvaneAdsSdk_initialized; }));
        EXPECT_EQ(AdIDs::_bannerAdUnitId, "resource-banner");
        EXPECT_EQ(engine::store().get_string("StartAppID"), "resource-startapp");
        EXPECT_FALSE(engine::Http::instance().active_count());
        TearDown();
    }
}

// A body that arrives whole but is no document is refused: the shipped values stay, the
// resource copy is not tried and the layer stays uninitialised, with the failure on the log.
TEST_F(HostileFetch, GarbageBodiesAreRefusedAndTheShippedValuesStay) {
    allow_error_lines("GameStart:GameStartScript: routine ended: ");
    const std::vector<std::pair<const char*, std::string>> bodies = {
        {"random bytes", garbage(3000, 7)},
        {"a document cut inside a tag",
         document(full_entry("remote", "http://h/x")).substr(0, 300)},
        {"an entry missing its identifiers", "<Config><IDs PackageA=\"x\"/></Config>"},
        {"nested entities",
         "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><Config><IDs AdmobBanner=\"&b;\"/>"
         "</Config>"},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM "
         "\"file:///etc/passwd\">]><Config><IDs AdmobBanner=\"&x;\"/></Config>"},
    };
    for (const auto& [what, body] : bodies) {
        SCOPED_TRACE(what);
        SetUp();
        const std::string b = body;
        start_against([b](const httplib::Request&, httplib::Response& res) {
            res.set_content(b, "text/xml");
        });
        ASSERT_TRUE(run_until([] { return QuorvaneAds::isDataRead; }));
        settle();
        EXPECT_FALSE(QuorvaneAds::quorvaneAdsSdk_initialized);
        EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");
        EXPECT_FALSE(engine::store().has_key("StartAppID"));
        const bool logged = std::any_of(log.lines().begin(), log.lines().end(), [](auto& l) {
            return l.find("GameStartScript") != std::string::npos ||
                   l.find("configuration document") != std::string::npos;
        });
        EXPECT_TRUE(logged) << "no failure line";
        for (const auto& l : log.lines()) EXPECT_EQ(l.find("root:"), std::string::npos) << l;
        TearDown();
    }
}

struct FrameTimes {
    std::vector<double> ms;
    double longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double median() const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// The real start-up scene against a server that accepts and never answers: the screen leaves
// by its time limit, the fetch is still waiting, and the frames go on. The frame times are
// printed beside those of a start whose server answers at once.
class SilentServerStartup : public HostileFetch {
  protected:
    FrameTimes run_startup(double sim_seconds, bool* left) {
        rt().set_content_dir(testing_support::source_dir() + "/content");
        rt().load_scene_now("Startup");
        FrameTimes t;
        const double end = rt().real_time() + sim_seconds;
        *left = false;
        while (rt().real_time() < end) {
            const auto a = std::chrono::steady_clock::now();
            rt().step(1.0f / 60.0f);
            const auto b = std::chrono::steady_clock::now();
            t.ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            if (rt().scene_name() != "Startup") {
                *left = true;
                break;
            }
        }
        return t;
    }
};

TEST_F(SilentServerStartup, StartupLeavesByItsTimeLimitWhileTheFetchWaits) {
    HostileServer* server = nullptr;
    // The scene's own start-up component does the work.
    start_against([&server](const httplib::Request&, httplib::Response&) { server->hold(); },
                  false);
    server = hostile.get();
    bool left = false;
    const FrameTimes silent = run_startup(45.0, &left);
    EXPECT_TRUE(left) << "the start-up screen never left";
    EXPECT_LE(rt().real_time(), 42.0);  // 41 s at the latest
    // Headless frames outrun the wall clock: give the request (real) time to reach the server.
    for (int i = 0; i < 500 && server->held() == 0; ++i) {
        engine::Http::instance().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server->held(), 1);
    EXPECT_FALSE(QuorvaneAds::quorvaneAdsSdk_initialized);
    EXPECT_EQ(engine::Http::instance().active_count(), 1u) << "the fetch should still wait";
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");
    // More frames in the next scene, the fetch still hanging.
    for (int i = 0; i < 60; ++i) step();
    EXPECT_EQ(engine::Http::instance().active_count(), 1u);
    server->release();

    TearDown();
    SetUp();
    start_against(
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content(document(full_entry("remote", "http://h/x")), "text/xml");
        },
        false);
    bool left_normal = false;
    const FrameTimes normal = run_startup(45.0, &left_normal);
    EXPECT_TRUE(left_normal);
    std::printf(
        "silent server: %zu frames, left after %.2f s of game time, longest frame %.2f ms, "
        "median %.3f ms\nanswering server: %zu frames, longest frame %.2f ms, median "
        "%.3f ms\n",
        silent.ms.size(), silent.ms.size() / 60.0, silent.longest(), silent.median(),
        normal.ms.size(), normal.longest(), normal.median());
    RecordProperty("silent_longest_frame_ms", std::to_string(silent.longest()));
    RecordProperty("normal_longest_frame_ms", std::to_string(normal.longest()));
}

}  // namespace
