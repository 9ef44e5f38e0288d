#pragma once
// The game's own local ad platform and analytics service: no network, no tracking. They keep
// the state a front-end draws (banners, a closable full-screen interstitial, a rewarded video)
// and report every call as a platform event ("ad ...", "analytics ..."). Notifications (the
// initialised notification, the analytics check) arrive on the frame after the call, on the
// main thread, so a receiver registered right after the call is never missed.
//
// Until initialise() has completed, every ad request (banner, interstitial, rewarded, report)
// is ignored and reported as "ad ignored OPERATION UNIT (not initialised)". Set-up calls
// (initialise, load_plugins, configure_video_network_*, on_initialised) are always taken.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// The fixed screen anchors a banner can take.
enum class BannerPosition { TopLeft, TopRight };

/// "top_left" / "top_right".
const char* banner_position_name(BannerPosition p);

/// One banner as the front-end draws it.
struct BannerState {
    std::string unit;
    BannerPosition position = BannerPosition::TopLeft;
    int max_width = 0;   // pixels
    int max_height = 0;  // pixels
    bool loaded = false;
    bool visible = false;
};

/// The mediation plug-ins asked for by load_plugins, in the order given.
struct AdPlugins {
    std::vector<std::string> banners;
    std::vector<std::string> interstitials;
    std::vector<std::string> rewarded;
};

/// Settings of the two mediated video networks, as last configured.
struct VideoNetworkConfig {
    std::string network_a_app_id;
    std::vector<std::string> network_a_zones;
    std::string network_b_game_id;
};

class AdPlatform {
  public:
    using InitialisedCallback = std::function<void(const std::string& unit)>;

    // --- set-up --------------------------------------------------------------------------
    /// Starts initialisation with the manager's unit: emits "ad initialise UNIT"; on the next
    /// frame the platform is initialised ("ad initialised UNIT") and the receivers are called.
    /// A second call while initialising or initialised is ignored.
    static void initialise(const std::string& config_unit);
    /// True once initialisation has completed (the frame after initialise()).
    static bool is_initialised();
    /// The unit initialise() was given (empty before).
    static const std::string& config_unit();
    /// Registers a receiver of the initialised notification; returns an id for
    /// remove_on_initialised. A receiver registered after the notification is not called.
    static int on_initialised(InitialisedCallback callback);
    /// Drops a receiver registered by on_initialised.
    static void remove_on_initialised(int id);
    /// Loads the mediation plug-ins for the given units (stored; emits "ad load_plugins ...").
    static void load_plugins(const std::vector<std::string>& banners,
                             const std::vector<std::string>& interstitials,
                             const std::vector<std::string>& rewarded);
    static const AdPlugins& plugins();
    /// First mediated video network: application id and zone ids (stored, emitted).
    static void configure_video_network_a(const std::string& app_id,
                                          const std::vector<std::string>& zones);
    /// Second mediated video network: game id (stored, emitted).
    static void configure_video_network_b(const std::string& game_id);
    static const VideoNetworkConfig& video_networks();

    // --- banners -------------------------------------------------------------------------
    /// Requests a banner for unit at a screen anchor with a maximum size in pixels: it is
    /// loaded and visible at once ("ad request_banner UNIT top_left 320x50"). A second request
    /// for the same unit replaces the first.
    static void request_banner(const std::string& unit, BannerPosition position, int max_width,
                               int max_height);
    /// Makes the banner of unit visible; ignored for a unit never requested.
    static void show_banner(const std::string& unit);
    /// Makes the banner of unit invisible; it stays loaded.
    static void hide_banner(const std::string& unit);
    /// Removes the banner of unit.
    static void destroy_banner(const std::string& unit);
    /// Every banner, in the order first requested.
    static const std::vector<BannerState>& banners();
    /// The banner of unit, or nullopt.
    static std::optional<BannerState> banner(const std::string& unit);

    // --- interstitials -------------------------------------------------------------------
    /// Loads an interstitial for unit ("ad request_interstitial UNIT").
    static void request_interstitial(const std::string& unit);
    /// True when an interstitial for unit is loaded and not yet shown.
    static bool interstitial_loaded(const std::string& unit);
    /// Shows the loaded interstitial of unit full-screen (it replaces one already showing);
    /// showing consumes it. Without a loaded one nothing is shown ("ad ignored ... (not
    /// loaded)"). Returns true when shown.
    static bool show_interstitial(const std::string& unit);
    /// Closes the interstitial showing, if any (the front-end's close control).
    static void close_interstitial();
    /// The unit of the interstitial showing, or nullopt.
    static std::optional<std::string> interstitial_showing();

    // --- rewarded video ------------------------------------------------------------------
    /// Loads a rewarded video for unit; latitude/longitude 99999 mean no location. The
    /// location is kept only as last_rewarded_location() and goes nowhere.
    static void request_rewarded(const std::string& unit, double latitude, double longitude);
    /// True when a rewarded video for unit is loaded and not yet shown.
    static bool rewarded_loaded(const std::string& unit);
    /// Shows the loaded rewarded video of unit (consumes it); without one nothing is shown.
    /// Returns true when shown.
    static bool show_rewarded(const std::string& unit);
    /// Closes the rewarded video showing, if any.
    static void close_rewarded();
    /// The unit of the rewarded video showing, or nullopt.
    static std::optional<std::string> rewarded_showing();
    /// Latitude and longitude of the last rewarded request ({99999, 99999} before any).
    static std::pair<double, double> last_rewarded_location();

    // --- other ---------------------------------------------------------------------------
    /// Reports an application open ("ad report_application_open").
    static void report_application_open();

    /// Back to the start-of-process state (drops pending notifications); for tests.
    static void reset_for_tests();
};

/// The local analytics service: it only records its switches.
class Analytics {
  public:
    /// Checks the service's dependencies ("analytics check_dependencies"); done is called on
    /// the next frame ("analytics dependencies available").
    static void check_dependencies(std::function<void()> done);
    /// Switches collection on or off ("analytics collection on|off").
    static void set_collection_enabled(bool enabled);
    static bool collection_enabled();
    /// Back to the start-of-process state; for tests.
    static void reset_for_tests();
};

}  // namespace engine
