#pragma once
// The ad unit identifiers and remote switches of the configuration document, process-wide.
// An unset field (std::nullopt) differs from an empty one: the start-up screen and the ad
// bootstrap test for a value that is neither.
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

/// Thrown by AdIDs::load_settings when the settings file or its pass phrase is unusable.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AdIDs {
  public:
    AdIDs() = delete;
    using Text = std::optional<std::string>;

    static inline Text AdmobBannerID;
    static inline Text AdmobInterID;
    static inline Text LeadboltAppTrackerID;
    static inline Text HeyZapPublisherKey;
    static inline Text FlurryID;
    static inline Text PackageName;
    static inline Text GoogleAnalyticsID;
    static inline Text AppName;
    static inline Text AppBundleID;
    static inline Text UnityAdID;
    static inline Text StartAppID;
    // Pass phrase of the shipped copy; a build setting (load_settings). Never logged or shown.
    static inline std::string Cipher_Passwords;
    static inline Text ShowNewVersionDialog;
    static inline Text ShowMiniAdIconOnGameStart;
    static inline Text LoadingWaitTimeOnGameStart;
    static inline Text ForceDownloadNewGameOnCancelButtonClick;
    static inline Text EnableDelayForbuttonsOnDialogs;
    static inline Text EnableDelayForLevelSelectionLoadingPanel;
    static inline Text ShowBigBannerOnGameStart;
    static inline Text ShowBigBannerOnMainMenu;
    static inline Text AdMobAppID;
    static inline std::string _bannerAdUnitId;
    static inline std::string _bannerAdUnit2Id;
    static inline std::string _BigBannerAdUnitId;
    static inline std::string _interstitialOnSelectionId;
    static inline std::string _interstitialOnGpEndId;
    static inline std::string _interstitialOnExit;
    static inline std::string _VideoOnRewardId;
    static inline std::string _NativeAdID;
    static inline std::string _AdcolonyAppID_Android;
    static inline std::string _AdcolonyBannerID;
    static inline std::string _AdcolonyInterstitialID;
    static inline std::string _AdcolonyRewardedVideoID;
    static inline std::string _LevelSelectionId;
    static inline std::string _ModeSelectionId;
    static inline std::string _SingleVSMultiplayerId;
    static inline std::string _SnapAndroidAppID;

    /// Reads the build setting "cipher_pass_phrase" (16 ASCII letters and digits) from the YAML
    /// settings file into Cipher_Passwords; throws SettingsError without echoing the value.
    /// label names the file in errors ("FILE:LINE: what"; the path when empty).
    static void load_settings(const std::string& path, const std::string& label = "");
    /// The settings file as a map; throws SettingsError "FILE:LINE: what" (label names it).
    static engine::Data read_settings(const std::string& path, const std::string& label);
    /// The text under key of the settings; throws SettingsError at the line when it is not one.
    static std::string settings_text(const engine::Data& root, const char* key);
    /// True when text is a usable pass phrase: exactly 16 ASCII letters and digits.
    static bool is_valid_pass_phrase(const std::string& text);
    /// The console view: every field but the pass phrase.
    static void describe(engine::TypeBuilder<AdIDs>& t);
    /// Back to the defaults, the pass phrase included (tests only).
    static void reset();
};

}  // namespace WexAdSdk
