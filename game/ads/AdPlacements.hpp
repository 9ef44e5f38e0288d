/*
 * Declares the shared state and the operations through which the game reaches ads. The members are
 * inline statics, so the whole process has one set of flags and unit ids. The ids start empty and
 * most are filled by ensure_snapshot, which runs inside the operations, so reading a field
 * directly before any operation gives an empty string.
 */
#pragma once
// The game's static ad wrapper: every other subsystem names an ad operation of AdPlacements,
// never the platform. The unit fields are snapshotted from AdIDs at the first operation call.
#include <string>

#include "engine/core/type_registry.hpp"

// The game's own corner type, which keeps the engine's banner type out of this header.
enum class AdPosition { TopLeft, TopRight };

class AdPlacements {
  public:
    AdPlacements() = delete;

    // Each flag is set by the first call of its init function and makes later ones return early.
    // In this class only reset puts them back to false.
    static inline bool bannerInit = false;
    static inline bool banner2Init = false;
    static inline bool BigbannerInit = false;
    static inline std::string _bannerAdUnitId;
    static inline std::string _bannerAdUnitId2;
    static inline std::string _BigBannerAdUnitId;
    // Not copied from AdIDs; getAdPosition compares against it first.
    static inline std::string _interstitialOnStartId;
    static inline std::string _interstitialOnSelectionId;
    static inline std::string _interstitialOnGpEndId;
    static inline std::string _interstitialOnExit;
    static inline std::string _AdcolonyAppID_Android;
    static inline std::string _AdcolonyBannerID;
    static inline std::string _AdcolonyInterstitialID;
    static inline std::string _AdcolonyRewardedVideoID;
    static inline std::string _LevelSelectionId;
    static inline std::string _ModeSelectionId;
    static inline std::string _SingleVSMultiplayerId;
    static inline std::string _SnapAndroidAppID;
    // Also outside the snapshot, so it stays empty until assigned directly.
    static inline std::string _interstitialOnPause;
    static inline std::string _VideoOnRewardId;
    static inline std::string _NativeAdID;
    static inline std::string _UnityAdID;
    // showRewardVideo skips the unit with this id; the snapshot does not set it.
    static inline std::string _HeyZappVideoRewardId;
    static inline std::string _interstitialOnExtra1, _interstitialOnExtra2, _interstitialOnExtra3,
        _interstitialOnExtra4, _interstitialOnDefault;
    // Codes are text, not numbers; getAdPosition returns the first six, "0" to "5".
    static inline std::string _locDefault = "0", _locMainMenuScene = "1", _locSelectionScene = "2",
                              _locGameOver = "3", _locGamePause = "4", _locGameExit = "5",
                              _locExtra1 = "6", _locExtra2 = "7", _locExtra3 = "8",
                              _locExtra4 = "9";

    static void initBanner(const std::string& AdUnitID, AdPosition position);
    static void initBanner2(const std::string& AdUnitID, AdPosition position);
    static void initBigBanner(const std::string& AdUnitID, AdPosition position);
    static void showBanner();
    static void hideBanner();
    static void showBanner2();
    static void hideBanner2();
    static void showBigBanner();
    static void hideBigBanner();
    static void destroyBanner();
    static void destroyBigBanner();
    static void loadAd(const std::string& AdUnitID);
    static void showAd(const std::string& AdUnitID);
    static void loadRewardedVideo(const std::string& AdUnitID);
    static void ShowRewardedVideo(const std::string& AdUnitID);
    static void showRewardVideo(const std::string& AdUnitID);
    static void reportApplicationOpen();
    static std::string getAdPosition(const std::string& AdUnitID);
    // These calls do nothing, and so do not take the snapshot either.
    static void initializeRewardVideo() {}
    static void requestRewardVideo() {}
    static void setBannerKeywords() {}
    static void destroyAd() {}
    static void showLogs() {}

    /// Takes the unit snapshot from AdIDs if not taken yet (every operation calls it first).
    static void ensure_snapshot();
    static void describe(engine::TypeBuilder<AdPlacements>& t);
    /// Back to the start-of-process state (tests only).
    static void reset();

  private:
    // Private, so outside code can retake the snapshot only through reset.
    static inline bool snapshot_taken_ = false;
};
