// Components for the services demo scene (content/scenes/demo_services.yaml): each one puts an
// engine service to work and says what happened on the debug log, so that a console script can
// follow a contact, a trigger, a ray, a button, an HTTP GET and an ad banner from the outside.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/console/console.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/net/http.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/ad_platform.hpp"

namespace demo {
namespace {

std::string name_of(const engine::ObjectRef& ref) {
    const engine::Object* o = ref.get();
    return o ? o->name() : std::string("(gone)");
}

}  // namespace

/// Says which object its own object touched, once per new contact.
class ContactReporter : public engine::Component {
    ENGINE_COMPONENT(ContactReporter)
  public:
    int Contacts = 0;

    static void describe(engine::TypeBuilder<ContactReporter>& t) {
        t.field("Contacts", &ContactReporter::Contacts);
    }

  protected:
    void on_collision_enter(const engine::Collision& c) override {
        ++Contacts;
        engine::debug_log("contact: " + object().name() + " with " + name_of(c.other));
    }
};
ENGINE_REGISTER_COMPONENT(ContactReporter)

/// Follows what passes through its trigger: the entry, every step spent inside (numbered from
/// 1 per visit), and the exit.
class TriggerReporter : public engine::Component {
    ENGINE_COMPONENT(TriggerReporter)
  public:
    int Enters = 0;
    int Stays = 0;  // steps inside during the last visit
    int Exits = 0;

    static void describe(engine::TypeBuilder<TriggerReporter>& t) {
        t.field("Enters", &TriggerReporter::Enters);
        t.field("Stays", &TriggerReporter::Stays);
        t.field("Exits", &TriggerReporter::Exits);
    }

  protected:
    void on_trigger_enter(engine::Collider& other) override {
        ++Enters;
        Stays = 0;
        engine::debug_log("trigger enter: " + other.object().name() + " in " + object().name());
    }
    void on_trigger_stay(engine::Collider& other) override {
        ++Stays;
        engine::debug_log("trigger stay " + std::to_string(Stays) + ": " + other.object().name());
    }
    void on_trigger_exit(engine::Collider& other) override {
        ++Exits;
        engine::debug_log("trigger exit: " + other.object().name() + " from " + object().name());
    }
};
ENGINE_REGISTER_COMPONENT(TriggerReporter)

/// Casts a ray along its object's forward axis on demand and names the nearest collider.
class RayProber : public engine::Component {
    ENGINE_COMPONENT(RayProber)
  public:
    float MaxDistance = 100.0f;
    std::string LastHit;  // name of the object last found, empty after a miss

    static void describe(engine::TypeBuilder<RayProber>& t) {
        t.field("MaxDistance", &RayProber::MaxDistance);
        t.field("LastHit", &RayProber::LastHit);
        t.op("Probe", &RayProber::Probe);
    }

    void Probe() {
        const auto hit =
            engine::Physics::raycast(object().position(), object().forward(), MaxDistance);
        if (!hit) {
            LastHit.clear();
            engine::debug_log("probe: nothing ahead");
            return;
        }
        LastHit = name_of(hit->object);
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.2f", static_cast<double>(hit->distance));
        engine::debug_log("probe: nearest is " + LastHit + " at " + distance);
    }
};
ENGINE_REGISTER_COMPONENT(RayProber)

/// The operation a button of the demo is bound to.
class ButtonTarget : public engine::Component {
    ENGINE_COMPONENT(ButtonTarget)
  public:
    int Presses = 0;

    static void describe(engine::TypeBuilder<ButtonTarget>& t) {
        t.field("Presses", &ButtonTarget::Presses);
        t.op("Ping", &ButtonTarget::Ping);
    }

    void Ping() {
        ++Presses;
        engine::debug_log("button pressed (" + std::to_string(Presses) + ")");
    }
};
ENGINE_REGISTER_COMPONENT(ButtonTarget)

/// Fetches Url inside a routine: the frame loop goes on while the request runs, and the routine
/// picks the answer up on the first frame after it came.
class Fetcher : public engine::Component {
    ENGINE_COMPONENT(Fetcher)
  public:
    std::string Url;
    int Bytes = 0;      // body size of the last successful fetch
    int Completed = 0;  // fetches that ended, either way
    bool Busy = false;  // a fetch is under way

    static void describe(engine::TypeBuilder<Fetcher>& t) {
        t.field("Url", &Fetcher::Url);
        t.field("Bytes", &Fetcher::Bytes);
        t.field("Completed", &Fetcher::Completed);
        t.field("Busy", &Fetcher::Busy);
        t.op("Fetch", &Fetcher::Fetch);
    }

    void Fetch() {
        engine::debug_log("fetching " + Url);
        Busy = true;
        start_routine(await_reply(engine::Http::instance().get(Url)));
    }

  private:
    engine::Routine await_reply(std::shared_ptr<engine::HttpRequest> request) {
        auto w = engine::wait_until([request] { return request->done(); });
        co_await w;
        Busy = false;
        ++Completed;
        if (request->failed()) {
            engine::debug_log("fetch failed: " + request->error());
        } else {
            Bytes = static_cast<int>(request->body().size());
            engine::debug_log("fetched " + std::to_string(Bytes) + " bytes");
        }
    }
};
ENGINE_REGISTER_COMPONENT(Fetcher)

/// Brings the local ad platform up when it starts and puts a banner on the screen once the
/// platform is initialised; HideBanner/ShowBanner toggle it.
class AdDemo : public engine::Component {
    ENGINE_COMPONENT(AdDemo)
  public:
    std::string ConfigUnit = "demo-config";
    std::string BannerUnit = "demo-banner";
    bool TopRight = false;
    int MaxWidth = 320;
    int MaxHeight = 50;

    static void describe(engine::TypeBuilder<AdDemo>& t) {
        t.field("ConfigUnit", &AdDemo::ConfigUnit);
        t.field("BannerUnit", &AdDemo::BannerUnit);
        t.field("TopRight", &AdDemo::TopRight);
        t.field("MaxWidth", &AdDemo::MaxWidth);
        t.field("MaxHeight", &AdDemo::MaxHeight);
        t.op("ShowBanner", &AdDemo::ShowBanner);
        t.op("HideBanner", &AdDemo::HideBanner);
    }

    void ShowBanner() {
        engine::AdPlatform::show_banner(BannerUnit);
        report();
    }
    void HideBanner() {
        engine::AdPlatform::hide_banner(BannerUnit);
        report();
    }

  protected:
    void on_start() override {
        // Another part of the game may have brought the platform up already; its notification
        // is then over and would never reach a receiver registered now.
        if (engine::AdPlatform::is_initialised()) {
            ready();
            return;
        }
        engine::Ref<AdDemo> self(this);
        receiver_ = engine::AdPlatform::on_initialised([self](const std::string&) {
            if (AdDemo* d = self.get()) d->ready();
        });
        engine::AdPlatform::initialise(ConfigUnit);
    }
    void on_destroy() override {
        if (receiver_ >= 0) engine::AdPlatform::remove_on_initialised(receiver_);
        receiver_ = -1;
    }

  private:
    void ready() {
        engine::debug_log("ads ready");
        engine::AdPlatform::request_banner(
            BannerUnit,
            TopRight ? engine::BannerPosition::TopRight : engine::BannerPosition::TopLeft, MaxWidth,
            MaxHeight);
        report();
    }
    void report() {
        const auto banner = engine::AdPlatform::banner(BannerUnit);
        if (!banner) {
            engine::debug_log("banner " + BannerUnit + ": none");
            return;
        }
        engine::debug_log("banner " + BannerUnit + ": " + (banner->visible ? "shown" : "hidden"));
    }

    int receiver_ = -1;
};
ENGINE_REGISTER_COMPONENT(AdDemo)

namespace {

// Headless frames run far faster than real time, so a script that fetches from a server must
// give the network real time to answer: `wait-http SECONDS` waits (frames stand still) until
// no transfer is running, and is an error when some still are after SECONDS.
void wait_http(const engine::Console::Args& args, std::ostream&, int) {
    if (args.size() != 1) throw engine::ScriptError("wait-http needs a number of seconds");
    double seconds = 0.0;
    try {
        size_t used = 0;
        seconds = std::stod(args[0], &used);
        if (used != args[0].size() || !(seconds >= 0.0)) throw std::invalid_argument("");
    } catch (const std::exception&) {
        throw engine::ScriptError("wait-http needs a number of seconds, got '" + args[0] + "'");
    }
    engine::Http& http = engine::Http::instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        http.poll();
        if (http.active_count() == 0) return;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    throw engine::ScriptError(std::to_string(http.active_count()) +
                              " HTTP transfer(s) still running after " + args[0] + " s");
}

const bool kRegistered = [] {
    engine::Console::add_command("wait-http", wait_http);
    return true;
}();

}  // namespace
}  // namespace demo
