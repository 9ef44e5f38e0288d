// The cross-promotion picture path: the input is served by a local HTTP server as all three
// pictures of an icon, which downloads them into its cache (a scratch data folder) as the game
// does. A picture the decoder accepts must be cached byte for byte; one it refuses must leave no
// file; and nothing but the three cache names may appear in the folder.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/http.hpp"
#include "engine/net/reachability.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/ads/MiniADdIcon_script.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/game_settings.hpp"
#include "game/ads/picture_decoder.hpp"

namespace {

class Server {
  public:
    Server() {
        server_.Get(R"(/.*)", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.status = 200;
            res.set_content(body_, "image/png");
        });
        // Small answers on loopback otherwise wait out the delayed acknowledgement.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void set(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::string body_;
};

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int sink = engine::add_log_sink([](engine::LogLevel, std::string_view) {});
    (void)sink;
    static Server* server = new Server;  // lives for the process; its thread never joins
    const std::filesystem::path dir = fuzz_support::scratch_dir("picture") / "data";
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The decoder alone, and its size promise.
    std::string why;
    const auto picture = WexAdSdk::decode_png(bytes, &why);
    if (picture) {
        if (picture->width <= 0 || picture->height <= 0 ||
            picture->width > WexAdSdk::kMaxPictureSide ||
            picture->height > WexAdSdk::kMaxPictureSide ||
            picture->rgba.size() != static_cast<std::size_t>(picture->width) *
                                        static_cast<std::size_t>(picture->height) * 4u)
            fuzz_support::fail("decoded picture has the wrong size");
    } else if (why.empty()) {
        fuzz_support::fail("refused picture without a reason");
    }

    // The download into the cache.
    engine::Runtime& rt = engine::Runtime::get();
    rt.reset_for_tests();
    engine::Platform::reset_for_tests();
    engine::Platform::set_launcher([](const std::vector<std::string>&) {});
    engine::Platform::set_android(true);  // the main picture's address is set on android only
    engine::set_reachability_override(true);
    engine::set_store(engine::make_memory_store());
    WexAdSdk::QuorvaneAds::reset();
    WexAdSdk::MiniADdIcon_script::reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Platform::set_persistent_data_dir(dir.string());
    game_settings() = GameSettings{"com.fuzz", "Fuzz", "", "", server->url("/icons/")};
    WexAdSdk::QuorvaneAds::arrpackages[0] = server->url("/main/pic.png");
    server->set(bytes);
    rt.hooks().after_update = [] { engine::Http::instance().poll(); };

    rt.create_object("Icon").add_component<WexAdSdk::MiniADdIcon_script>();
    // A finished fetch starts the next one in the same frame, so a frame that ends with no
    // transfer running means the download routine is over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int idle = 0;
    for (int frame = 0; frame < 3 || idle < 2; ++frame) {
        rt.step(1.0f / 60.0f);
        idle = engine::Http::instance().active_count() == 0 ? idle + 1 : 0;
        if (std::chrono::steady_clock::now() > end) fuzz_support::fail("icon download hung");
        if (idle == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
        const std::string name = entry.path().filename().string();
        if (name != "pic.png.png" && name != "pic.png.1.png" && name != "pic.png.2.png")
            fuzz_support::fail("unexpected file in the cache folder");
        if (!picture) fuzz_support::fail("a refused picture was cached");
        if (read_all(entry.path()) != bytes) fuzz_support::fail("cached bytes differ");
    }
    if (picture && files == 0) fuzz_support::fail("an accepted picture was not cached");
    engine::Http::instance().cancel_all();
    rt.reset_for_tests();
    return 0;
}
