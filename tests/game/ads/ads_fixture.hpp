/*
 * Puts the engine and the ad layer's static state into a known condition around each test, and
 * gives the test a folder tree and an HTTP server of its own. SetUp clears surviving objects and
 * statics first, and only then installs the memory store, the folders, the game settings and the
 * pass phrase. A test builds a document from an entry, stores it encrypted with ship() or serves
 * it from the local server, then advances frames with run_until() or settle(). Those frames also
 * poll the web client, and platform events collect in a list until TearDown removes the sink.
 */
#pragma once
// Shared set-up of the ad-layer tests: a clean runtime, platform and ad layer; folders of their
// own for streaming assets, resources, persistent data and a small content build; a local HTTP
// server on 127.0.0.1; and configuration documents built from a complete entry.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/net/http.hpp"
#include "engine/net/reachability.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/ads/GameStartScript.hpp"
#include "game/ads/MiniADdIcon2_script.hpp"
#include "game/ads/MiniADdIcon3_script.hpp"
#include "game/ads/MiniADdIcon4_script.hpp"
#include "game/ads/MiniADdIcon5_script.hpp"
#include "game/ads/MiniADdIcon_script.hpp"
#include "game/ads/NativeAdScene.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/StringCipher.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/ad_statics.hpp"
#include "game/ads/game_settings.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace ads_test {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Used on both sides: ship() encrypts with it, and SetUp stores it in AdIDs::Cipher_Passwords, so
// the two must stay the same phrase.
inline constexpr const char* kPassPhrase = "Tq8Wo5Iz4Wz8Cb7H";
// Goes into the game settings and is also the base of the default file name in ship(), which is
// com.test.sniper.xml.
inline constexpr const char* kBundle = "com.test.sniper";

/// A complete "IDs" entry; units are prefix + "-banner" and so on.
inline Attrs full_entry(const std::string& prefix, const std::string& xml_url) {
    using WexAdSdk::QuorvaneAds;
    // decryptID undoes itself, so applying it to a plain value gives the scrambled form that a
    // reader turns back. A value needs at least five characters or the result is empty;
    // "-startapp" alone has nine, so any prefix will do.
    return {{"AdmobBanner", QuorvaneAds::decryptID("banner-01")},
            {"AdmobInter", QuorvaneAds::decryptID("inter-001")},
            {"LeadboltAppTrackerID", QuorvaneAds::decryptID("leadbolt-1")},
            {"HeyZapPublisherKey", QuorvaneAds::decryptID("heyzap-1")},
            {"GoogleAnalyticsID", QuorvaneAds::decryptID("analytics")},
            {"StartApp", QuorvaneAds::decryptID(prefix + "-startapp")},
            {"BackFillEnabled", "true"},
            {"PackageA", "http://h/a.png"},
            {"PackageB", "http://h/b.png"},
            {"PackageC", "http://h/c.png"},
            {"PackageD", "http://h/d.png"},
            {"PackageE", ""},
            {"UnityAdID", prefix + "-game"},
            {"ShowNewVersionDialog", "0"},
            {"ShowMiniAdIconOnGameStart", "1"},
            {"LoadingWaitTimeOnGameStart", "3"},
            {"ForceDownloadNewGameOnCancelButtonClick", "0"},
            {"EnableDelayForbuttonsOnDialogs", "1"},
            {"EnableDelayForLevelSelectionLoadingPanel", "0"},
            {"ShowBigBannerOnGameStart", "1"},
            {"ShowBigBannerOnMainMenu", "0"},
            {"_bannerAdUnitId", prefix + "-banner"},
            {"_bannerAdUnit2Id", prefix + "-banner2"},
            {"_BigBannerAdUnitId", prefix + "-big"},
            {"_interstitialOnSelectionId", prefix + "-sel"},
            {"_interstitialOnGpEndId", prefix + "-end"},
            {"_interstitialOnExit", prefix + "-exit"},
            {"_VideoOnRewardId", prefix + "-video"},
            {"_NativeAdID", prefix + "-native"},
            {"AdcolonyAppID_Android", prefix + "-ac-app"},
            {"AdcolonyBannerID", prefix + "-ac-z1"},
            {"AdcolonyInterstitialID", prefix + "-ac-z2"},
            {"AdcolonyRewardedVideoID", prefix + "-ac-z3"},
            {"_LevelSelectionId", prefix + "-level"},
            {"_ModeSelectionId", prefix + "-mode"},
            {"_SingleVSMultiplayerId", prefix + "-players"},
            {"xmlURL", xml_url}};
}

// Works on a copy, so the caller's entry stays unchanged. A known name gets its new value in
// place, and an unknown one is added at the end; no name is doubled, which XML would reject.
inline Attrs with(Attrs a, const std::string& name, const std::string& value) {
    for (auto& [k, v] : a) {
        if (k == name) {
            v = value;
            return a;
        }
    }
    a.emplace_back(name, value);
    return a;
}

// Values are written without escaping, so the caller must pass text that is already valid inside a
// double-quoted XML attribute.
inline std::string document(const Attrs& a) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n  <IDs";
    for (const auto& [k, v] : a) s += " " + k + "=\"" + v + "\"";
    return s + "/>\n</Config>\n";
}

// Creates missing parent folders and replaces an earlier file. Binary mode matters for encrypted
// bytes, and the temporary stream is closed at the end of the statement, so the file can be read
// on return.
inline void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// A GET server on 127.0.0.1 whose answers the test sets per path; counts the requests.
class LocalServer {
  public:
    // Returns only when the server is running, so a test can use url() straight away.
    LocalServer() {
        // Runs on a server thread while the test thread calls set() and hits(), hence the lock
        // around both maps.
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Counted before the route is looked up, so requests answered with 404 are included.
            ++hits_[req.path];
            auto it = routes_.find(req.path);
            if (it == routes_.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/octet-stream");
        });
        // One request per connection: no idle connection keeps a server worker occupied when the
        // destructor stops the server.
        server_.set_keep_alive_max_count(1);
        // The system picks a free port, so test processes running side by side do not collide.
        // Binding comes before the thread starts because url() needs the number.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return, which lets join() finish; destroying a thread that
    // is still joinable would end the process.
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    // May be called while the server runs; the next request for the path gets the new answer.
    void set(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex_);
        routes_[path] = {status, std::move(body)};
    }
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        // Asking about a path that was never requested adds a zero entry, which does not change
        // total_hits().
        return hits_[path];
    }
    int total_hits() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& [p, c] : hits_) n += c;
        return n;
    }
    // The path must begin with a slash, as it directly follows the port number.
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> routes_;
    std::map<std::string, int> hits_;
};

class AdsFixture : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        // Has to precede the base set-up, whose runtime reset keeps objects still marked by an
        // earlier test.
        drop_survivors();
        RuntimeFixture::SetUp();
        reset_statics();
        // A new store in memory for each test, so values written by one are not seen by the next.
        engine::set_store(engine::make_memory_store());
        // The frame loop of the app polls the web client; the tests' runtime does it here.
        rt().hooks().after_update = [] { engine::Http::instance().poll(); };
        root_ = std::filesystem::path(RIDGELINE_BINARY_DIR) / "test_game_ads_tmp" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears files left by an earlier run of the same test before the folders are made again.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(streaming_dir());
        std::filesystem::create_directories(resources_dir());
        std::filesystem::create_directories(data_dir());
        engine::Platform::set_streaming_assets_dir(streaming_dir());
        engine::Platform::set_resources_dir(resources_dir());
        engine::Platform::set_persistent_data_dir(data_dir());
        // The server is a member and already listening before SetUp, so its port is known here.
        // Only the icon address leads to it.
        game_settings() = GameSettings{kBundle, "Test Sniper", "http://127.0.0.1:1/privacy",
                                       "http://127.0.0.1:1/store", server.url("/moreadicons/")};
        WexAdSdk::AdIDs::Cipher_Passwords = kPassPhrase;
        // Zero means no sink. This matters when a test calls SetUp again by itself: with the old
        // sink still in place, each event would be recorded twice.
        if (event_sink_) engine::remove_platform_sink(event_sink_);
        events.clear();
        log.clear();
        // The sink holds a pointer to this fixture, so TearDown must remove it before the object
        // is destroyed. The view is copied into a string.
        event_sink_ =
            engine::add_platform_sink([this](std::string_view e) { events.emplace_back(e); });
    }
    void TearDown() override {
        engine::remove_platform_sink(event_sink_);
        event_sink_ = 0;
        // Transfers are cancelled while the runtime and the statics they may refer to are still in
        // place.
        engine::Http::instance().cancel_all();
        reset_statics();
        drop_survivors();
        RuntimeFixture::TearDown();
    }

    // The start-up component keeps its object through scene loads, and a runtime reset keeps
    // such objects too: unmark them so that the reset removes them.
    void drop_survivors() {
        for (engine::Object* o : rt().roots()) o->set_survives_load(false);
    }

    static void reset_statics() {
        reset_ad_statics();
        engine::Platform::reset_for_tests();
        engine::AdPlatform::reset_for_tests();
        engine::Analytics::reset_for_tests();
        // Fixes reachability to true, so results do not depend on the network of the machine.
        engine::set_reachability_override(true);
    }

    std::string streaming_dir() const { return (root_ / "streaming").string(); }
    std::string resources_dir() const { return (root_ / "resources").string(); }
    std::string data_dir() const { return (root_ / "data").string(); }
    std::string root_dir() const { return root_.string(); }

    /// Encrypts doc into the streaming assets as the shipped copy named name.
    void ship(const std::string& doc, const std::string& name = std::string(kBundle) + ".xml") {
        write_file(streaming_dir() + "/" + name, WexAdSdk::StringCipher::Encrypt(doc, kPassPhrase));
    }

    /// Steps frames (with a short real pause each, for the server thread) until pred holds or
    /// ten seconds of wall time pass; returns pred().
    bool run_until(const std::function<bool()>& pred, float dt = 1.0f / 60.0f) {
        // The limit is real time, while dt is only the simulated length of a frame; a large dt
        // passes long game waits quickly. The condition is checked before the first step, so one
        // that already holds costs no frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            step(1, dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked again after the loop, so a condition met by the last step still counts. pred is
        // therefore called repeatedly and should not change anything.
        return pred();
    }

    /// Steps frames until no transfer is running (and then one more).
    void settle() {
        // Returns at once if no transfer has been started yet, so the step that starts one must
        // come first. A time-out is not reported here; two frames follow in either case.
        run_until([] { return engine::Http::instance().active_count() == 0; });
        step(2);
    }

    int count_events(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, so this tests for a prefix and does
        // not search the whole event.
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    LocalServer server;
    std::vector<std::string> events;

  private:
    std::filesystem::path root_;
    int event_sink_ = 0;
};

}  // namespace ads_test
