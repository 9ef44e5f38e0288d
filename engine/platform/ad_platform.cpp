/*
 * Keeps a stand-alone ad service and analytics service in memory: calls change process-wide state
 * and emit a text event, and nothing is fetched. Ad requests are turned away until the call posted
 * by initialise has run on a later frame. From then on a full-screen ad goes from loaded to
 * showing to closed, while a banner is loaded and visible from its request until it is hidden or
 * destroyed. Each service has its own generation number, raised by its reset, so calls posted
 * before the reset do nothing when they run.
 */
#include "engine/platform/ad_platform.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/platform/next_frame.hpp"

namespace engine {
namespace {

constexpr double kNoLocation = 99999.0;

struct AdState {
    bool initialising = false;
    bool initialised = false;
    std::string config_unit;
    // Starts again at 1 after a reset, so an id kept from before one may name a different
    // receiver.
    int next_receiver = 1;
    // Ordered by id, so receivers are called in the order they registered.
    std::map<int, AdPlatform::InitialisedCallback> receivers;
    AdPlugins plugins;
    VideoNetworkConfig networks;
    std::vector<BannerState> banners;
    // Holds a unit from its request until its show. A unit can be here and showing at once if it
    // is requested again while on screen.
    std::set<std::string> interstitials_loaded;
    std::optional<std::string> interstitial_showing;
    std::set<std::string> rewarded_loaded;
    std::optional<std::string> rewarded_showing;
    std::pair<double, double> rewarded_location{kNoLocation, kNoLocation};
    // Bumped by a reset so a notification posted before it is dropped.
    int generation = 0;
};

// Built on first use, so it is ready even for code that runs during static initialisation. A reset
// assigns into the same object, so references to it stay valid.
AdState& ads() {
    static AdState s;
    return s;
}

struct AnalyticsState {
    bool collection_enabled = false;
    int generation = 0;
};

AnalyticsState& analytics() {
    static AnalyticsState s;
    return s;
}

void ad_event(const std::string& text) {
    platform_event("ad " + text);
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i];
    }
    return out;
}

// The gate in front of every ad request: the platform answers nothing before it is initialised,
// and a request without a unit has nothing to load. Emits the refusal; true when refused.
bool refused(const char* op, const std::string& unit) {
    // The order decides which reason is reported: an empty unit before initialisation gives "not
    // initialised", not "no unit".
    const char* reason = nullptr;
    if (!ads().initialised) {
        reason = "not initialised";
    } else if (unit.empty()) {
        reason = "no unit";
    }
    if (!reason) return false;
    // An empty unit leaves out its space too: show_banner with "" gives "ad ignored show_banner
    // (no unit)".
    ad_event(std::string("ignored ") + op + (unit.empty() ? "" : " " + unit) + " (" + reason + ")");
    return true;
}

// The pointer goes into the vector, so adding or removing a banner can invalidate it; use it at
// once and do not store it.
BannerState* find_banner(const std::string& unit) {
    auto& list = ads().banners;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const BannerState& b) { return b.unit == unit; });
    return it == list.end() ? nullptr : &*it;
}

// Rounds to six significant digits for the event text: 51.507351 becomes "51.5074", and 99999
// stays "99999". The stored location keeps full precision.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

const char* banner_position_name(BannerPosition p) {
    return p == BannerPosition::TopRight ? "top_right" : "top_left";
}

// --- set-up ---------------------------------------------------------------------------------

void AdPlatform::initialise(const std::string& config_unit) {
    auto& s = ads();
    if (s.initialising || s.initialised) {
        ad_event("ignored initialise " + config_unit + " (already initialised)");
        return;
    }
    // Set before the call is posted, so a second initialise in the same frame is refused and
    // cannot replace the unit or notify twice.
    s.initialising = true;
    s.config_unit = config_unit;
    ad_event("initialise " + config_unit);
    // Captured by value to compare on delivery: posted at generation 0, then a reset makes it 1,
    // and the call returns without touching the new state.
    const int generation = s.generation;
    platform_detail::post_next_frame([generation] {
        auto& st = ads();
        if (st.generation != generation) return;
        st.initialising = false;
        // Set before the receivers run, so a receiver can request ads from inside its callback.
        st.initialised = true;
        ad_event("initialised " + st.config_unit);
        // Copy: a receiver may register or drop receivers while we deliver.
        const auto receivers = st.receivers;
        // Copied as well, because a receiver that resets the platform would empty the stored
        // string while later receivers still need it.
        const std::string unit = st.config_unit;
        // One failing receiver must not keep the notification from the others.
        for (const auto& [id, callback] : receivers) {
            // Calling an empty std::function throws bad_function_call, which would be logged as a
            // receiver failure.
            if (!callback) continue;
            try {
                callback(unit);
            } catch (const std::exception& e) {
                log_error(std::string("ad initialised receiver failed: ") + e.what());
            }
        }
    });
}

bool AdPlatform::is_initialised() {
    return ads().initialised;
}
const std::string& AdPlatform::config_unit() {
    return ads().config_unit;
}

int AdPlatform::on_initialised(InitialisedCallback callback) {
    const int id = ads().next_receiver++;
    ads().receivers.emplace(id, std::move(callback));
    return id;
}

void AdPlatform::remove_on_initialised(int id) {
    ads().receivers.erase(id);
}

void AdPlatform::load_plugins(const std::vector<std::string>& banners,
                              const std::vector<std::string>& interstitials,
                              const std::vector<std::string>& rewarded) {
    // Replaces all three lists together; nothing is merged with an earlier call.
    ads().plugins = AdPlugins{banners, interstitials, rewarded};
    ad_event("load_plugins banners " + joined(banners) + " interstitials " + joined(interstitials) +
             " rewarded " + joined(rewarded));
}

const AdPlugins& AdPlatform::plugins() {
    return ads().plugins;
}

void AdPlatform::configure_video_network_a(const std::string& app_id,
                                           const std::vector<std::string>& zones) {
    ads().networks.network_a_app_id = app_id;
    ads().networks.network_a_zones = zones;
    ad_event("configure_video_network_a " + app_id + " zones " + joined(zones));
}

void AdPlatform::configure_video_network_b(const std::string& game_id) {
    ads().networks.network_b_game_id = game_id;
    ad_event("configure_video_network_b " + game_id);
}

const VideoNetworkConfig& AdPlatform::video_networks() {
    return ads().networks;
}

// --- banners --------------------------------------------------------------------------------

void AdPlatform::request_banner(const std::string& unit, BannerPosition position, int max_width,
                                int max_height) {
    if (refused("request_banner", unit)) return;
    // An existing entry is updated in place, which keeps one banner per unit and its position in
    // the list.
    BannerState* b = find_banner(unit);
    if (!b) {
        ads().banners.push_back(BannerState{unit});
        // Taken after push_back, since growth may move the elements.
        b = &ads().banners.back();
    }
    b->position = position;
    b->max_width = max_width;
    b->max_height = max_height;
    b->loaded = true;
    // A repeated request also brings back a banner that was hidden.
    b->visible = true;
    ad_event("request_banner " + unit + " " + banner_position_name(position) + " " +
             std::to_string(max_width) + "x" + std::to_string(max_height));
}

void AdPlatform::show_banner(const std::string& unit) {
    if (refused("show_banner", unit)) return;
    BannerState* b = find_banner(unit);
    if (!b) {
        ad_event("ignored show_banner " + unit + " (no banner)");
        return;
    }
    b->visible = true;
    ad_event("show_banner " + unit);
}

void AdPlatform::hide_banner(const std::string& unit) {
    if (refused("hide_banner", unit)) return;
    BannerState* b = find_banner(unit);
    if (!b) {
        ad_event("ignored hide_banner " + unit + " (no banner)");
        return;
    }
    b->visible = false;
    ad_event("hide_banner " + unit);
}

void AdPlatform::destroy_banner(const std::string& unit) {
    if (refused("destroy_banner", unit)) return;
    auto& list = ads().banners;
    const auto before = list.size();
    // The size before and after tells whether anything was removed, so no separate lookup is
    // needed.
    std::erase_if(list, [&](const BannerState& b) { return b.unit == unit; });
    if (list.size() == before) {
        ad_event("ignored destroy_banner " + unit + " (no banner)");
        return;
    }
    ad_event("destroy_banner " + unit);
}

const std::vector<BannerState>& AdPlatform::banners() {
    // This is the live list, so a caller that requests or destroys banners while iterating over it
    // must take a copy first.
    return ads().banners;
}

std::optional<BannerState> AdPlatform::banner(const std::string& unit) {
    const BannerState* b = find_banner(unit);
    return b ? std::optional<BannerState>(*b) : std::nullopt;
}

// --- interstitials --------------------------------------------------------------------------

void AdPlatform::request_interstitial(const std::string& unit) {
    if (refused("request_interstitial", unit)) return;
    ads().interstitials_loaded.insert(unit);
    ad_event("request_interstitial " + unit);
}

bool AdPlatform::interstitial_loaded(const std::string& unit) {
    return ads().interstitials_loaded.count(unit) > 0;
}

bool AdPlatform::show_interstitial(const std::string& unit) {
    if (refused("show_interstitial", unit)) return false;
    // Tests and consumes in one step, as erase returns 1 or 0. After two requests for one unit,
    // the first show succeeds and the second reports "not loaded", because the set holds the unit
    // once.
    if (ads().interstitials_loaded.erase(unit) == 0) {
        ad_event("ignored show_interstitial " + unit + " (not loaded)");
        return false;
    }
    // Overwrites a unit already showing without a close event for it.
    ads().interstitial_showing = unit;
    ad_event("show_interstitial " + unit);
    return true;
}

void AdPlatform::close_interstitial() {
    auto& showing = ads().interstitial_showing;
    if (!showing) return;
    // Emitted before the reset because showing refers to the stored optional, whose text is gone
    // afterwards.
    ad_event("close_interstitial " + *showing);
    showing.reset();
}

std::optional<std::string> AdPlatform::interstitial_showing() {
    return ads().interstitial_showing;
}

// --- rewarded video -------------------------------------------------------------------------

void AdPlatform::request_rewarded(const std::string& unit, double latitude, double longitude) {
    if (refused("request_rewarded", unit)) return;
    ads().rewarded_loaded.insert(unit);
    // One pair serves all units, so the latest accepted request wins; a refused one has already
    // returned and leaves it unchanged.
    ads().rewarded_location = {latitude, longitude};
    ad_event("request_rewarded " + unit + " " + number(latitude) + "," + number(longitude));
}

bool AdPlatform::rewarded_loaded(const std::string& unit) {
    return ads().rewarded_loaded.count(unit) > 0;
}

bool AdPlatform::show_rewarded(const std::string& unit) {
    if (refused("show_rewarded", unit)) return false;
    // Rewarded videos have their own loaded set and showing slot, so one may be showing together
    // with an interstitial.
    if (ads().rewarded_loaded.erase(unit) == 0) {
        ad_event("ignored show_rewarded " + unit + " (not loaded)");
        return false;
    }
    ads().rewarded_showing = unit;
    ad_event("show_rewarded " + unit);
    return true;
}

void AdPlatform::close_rewarded() {
    auto& showing = ads().rewarded_showing;
    if (!showing) return;
    ad_event("close_rewarded " + *showing);
    showing.reset();
}

std::optional<std::string> AdPlatform::rewarded_showing() {
    return ads().rewarded_showing;
}

std::pair<double, double> AdPlatform::last_rewarded_location() {
    return ads().rewarded_location;
}

// --- other ----------------------------------------------------------------------------------

void AdPlatform::report_application_open() {
    // Checked here and not through refused(), which would turn every report away with "no unit"
    // since there is no unit to pass.
    if (!ads().initialised) {
        ad_event("ignored report_application_open (not initialised)");
        return;
    }
    ad_event("report_application_open");
}

void AdPlatform::reset_for_tests() {
    // Read before the state is replaced, because the fresh AdState starts at 0 and would match
    // calls posted at generation 0. Receivers, banners and settings are dropped with the old
    // state.
    const int generation = ads().generation + 1;
    ads() = AdState{};
    ads().generation = generation;
}

// --- analytics ------------------------------------------------------------------------------

void Analytics::check_dependencies(std::function<void()> done) {
    platform_event("analytics check_dependencies");
    const int generation = analytics().generation;
    // Compared with the analytics generation alone, so an ad reset does not cancel a pending
    // check. An exception from done is caught and logged by the next-frame queue.
    platform_detail::post_next_frame([generation, done = std::move(done)] {
        if (analytics().generation != generation) return;
        platform_event("analytics dependencies available");
        if (done) done();
    });
}

void Analytics::set_collection_enabled(bool enabled) {
    analytics().collection_enabled = enabled;
    platform_event(std::string("analytics collection ") + (enabled ? "on" : "off"));
}

bool Analytics::collection_enabled() {
    return analytics().collection_enabled;
}

void Analytics::reset_for_tests() {
    // Carried over the wipe as in the ad reset; collection goes back to off.
    const int generation = analytics().generation + 1;
    analytics() = AnalyticsState{};
    analytics().generation = generation;
}

// The console closes a full-screen ad as a person does with its close control:
// `call AdPlatform.close_interstitial`, `call AdPlatform.close_rewarded`.
namespace {
struct AdPlatformConsole {
    static void describe(TypeBuilder<AdPlatformConsole>& t) {
        t.static_op("close_interstitial", &AdPlatform::close_interstitial);
        t.static_op("close_rewarded", &AdPlatform::close_rewarded);
    }
};
// Defined for its initialiser, which registers the console type during static initialisation,
// without a set-up call.
const TypeInfo& registered_ad_platform =
    TypeRegistry::global().add_static<AdPlatformConsole>("AdPlatform");
}  // namespace

}  // namespace engine
