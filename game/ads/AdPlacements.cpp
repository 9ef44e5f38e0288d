/*
 * Turns the game's ad calls into engine::AdPlatform calls, using unit ids copied once from AdIDs.
 * Each forwarding function first calls ensure_snapshot, so the earliest call of any of them fixes
 * the ids until reset. Banners are requested through the init functions, one flag per banner, and
 * then shown, hidden or destroyed by the snapshot's id. Interstitial and rewarded calls pass on
 * the id the caller gives. AdIDs must therefore be filled before the first call.
 */
#include "game/ads/AdPlacements.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/ad_platform.hpp"
#include "game/ads/AdIDs.hpp"

using WexAdSdk::AdIDs;

namespace {

// Everything but TopRight becomes TopLeft, so a value added to AdPosition needs its own case here.
engine::BannerPosition platform_position(AdPosition p) {
    return p == AdPosition::TopRight ? engine::BannerPosition::TopRight
                                     : engine::BannerPosition::TopLeft;
}

}  // namespace

// Copies once and ignores later changes in AdIDs. If the first call comes while
// AdIDs::_bannerAdUnitId is "a" and it then becomes "b", showBanner goes on naming "a". A value
// written straight into one of the copied fields before that first call is overwritten.
void AdPlacements::ensure_snapshot() {
    if (snapshot_taken_) return;
    snapshot_taken_ = true;
    _bannerAdUnitId = AdIDs::_bannerAdUnitId;
    // The "2" sits in a different place in the two names; both mean the second banner's unit.
    _bannerAdUnitId2 = AdIDs::_bannerAdUnit2Id;
    _BigBannerAdUnitId = AdIDs::_BigBannerAdUnitId;
    _interstitialOnSelectionId = AdIDs::_interstitialOnSelectionId;
    _interstitialOnGpEndId = AdIDs::_interstitialOnGpEndId;
    _interstitialOnExit = AdIDs::_interstitialOnExit;
    _AdcolonyAppID_Android = AdIDs::_AdcolonyAppID_Android;
    _AdcolonyBannerID = AdIDs::_AdcolonyBannerID;
    _AdcolonyInterstitialID = AdIDs::_AdcolonyInterstitialID;
    _AdcolonyRewardedVideoID = AdIDs::_AdcolonyRewardedVideoID;
    _LevelSelectionId = AdIDs::_LevelSelectionId;
    _ModeSelectionId = AdIDs::_ModeSelectionId;
    _SingleVSMultiplayerId = AdIDs::_SingleVSMultiplayerId;
    _SnapAndroidAppID = AdIDs::_SnapAndroidAppID;
    _VideoOnRewardId = AdIDs::_VideoOnRewardId;
    _NativeAdID = AdIDs::_NativeAdID;
    // UnityAdID is the one optional among the sources; unset and empty become the same here.
    _UnityAdID = AdIDs::UnityAdID.value_or("");
}

// Only the first call sends a request: initBanner("a", TopLeft) followed by initBanner("b",
// TopRight) requests "a" alone. The show, hide and destroy functions name the snapshot's
// _bannerAdUnitId, not AdUnitID, so the caller should pass that same id.
void AdPlacements::initBanner(const std::string& AdUnitID, AdPosition position) {
    ensure_snapshot();
    if (bannerInit) return;
    bannerInit = true;
    engine::AdPlatform::request_banner(AdUnitID, platform_position(position), 320, 50);
}

// Has its own flag, so it works whether or not initBanner has run.
void AdPlacements::initBanner2(const std::string& AdUnitID, AdPosition position) {
    ensure_snapshot();
    if (banner2Init) return;
    banner2Init = true;
    engine::AdPlatform::request_banner(AdUnitID, platform_position(position), 320, 50);
}

void AdPlacements::initBigBanner(const std::string& AdUnitID, AdPosition position) {
    // Must come before the request, which reads the unit from the snapshot.
    ensure_snapshot();
    if (BigbannerInit) return;
    BigbannerInit = true;
    // The big banner always takes the unit of the snapshot, whatever the caller names.
    engine::AdPlatform::request_banner(_BigBannerAdUnitId, platform_position(position), 300, 250);
}

// Reads the field at each call, so a value assigned to _bannerAdUnitId after the snapshot takes
// effect here.
void AdPlacements::showBanner() {
    ensure_snapshot();
    engine::AdPlatform::show_banner(_bannerAdUnitId);
}

void AdPlacements::hideBanner() {
    ensure_snapshot();
    engine::AdPlatform::hide_banner(_bannerAdUnitId);
}

void AdPlacements::showBanner2() {
    ensure_snapshot();
    engine::AdPlatform::show_banner(_bannerAdUnitId2);
}

void AdPlacements::hideBanner2() {
    ensure_snapshot();
    engine::AdPlatform::hide_banner(_bannerAdUnitId2);
}

void AdPlacements::showBigBanner() {
    ensure_snapshot();
    engine::AdPlatform::show_banner(_BigBannerAdUnitId);
}

void AdPlacements::hideBigBanner() {
    ensure_snapshot();
    engine::AdPlatform::hide_banner(_BigBannerAdUnitId);
}

void AdPlacements::destroyBanner() {
    ensure_snapshot();
    engine::AdPlatform::destroy_banner(_bannerAdUnitId);
}

void AdPlacements::destroyBigBanner() {
    ensure_snapshot();
    engine::AdPlatform::destroy_banner(_BigBannerAdUnitId);
}

void AdPlacements::loadAd(const std::string& AdUnitID) {
    ensure_snapshot();
    engine::AdPlatform::request_interstitial(AdUnitID);
}

// Requests the same unit again right after showing it, so callers need no loadAd between two
// shows. The order matters: the new request is meant for the next show, not this one. It goes out
// without looking at how the show ended.
void AdPlacements::showAd(const std::string& AdUnitID) {
    ensure_snapshot();
    engine::AdPlatform::show_interstitial(AdUnitID);
    loadAd(AdUnitID);
}

void AdPlacements::loadRewardedVideo(const std::string& AdUnitID) {
    ensure_snapshot();
    // 99999 is the platform's "no location".
    engine::AdPlatform::request_rewarded(AdUnitID, 99999.0, 99999.0);
}

// Unlike showAd, this requests no follow-up, so the caller runs loadRewardedVideo again for the
// next video.
void AdPlacements::ShowRewardedVideo(const std::string& AdUnitID) {
    ensure_snapshot();
    engine::AdPlatform::show_rewarded(AdUnitID);
}

// A filter in front of ShowRewardedVideo: the unit held in _HeyZappVideoRewardId is dropped
// silently. ensure_snapshot does not fill that field, so it has to be set directly for the filter
// to name a real unit.
void AdPlacements::showRewardVideo(const std::string& AdUnitID) {
    ensure_snapshot();
    if (AdUnitID == _HeyZappVideoRewardId) return;
    ShowRewardedVideo(AdUnitID);
}

// Uses no unit id, yet still takes the snapshot, so calling it early fixes the ids at that moment.
void AdPlacements::reportApplicationOpen() {
    ensure_snapshot();
    engine::AdPlatform::report_application_open();
}

// Compares in a fixed order and the first match wins: an id used for both the selection and the
// exit unit gives "2", never "5". The start and pause units are not part of the snapshot and match
// only what was assigned to them directly.
std::string AdPlacements::getAdPosition(const std::string& AdUnitID) {
    ensure_snapshot();
    if (AdUnitID == _interstitialOnStartId) return _locMainMenuScene;
    if (AdUnitID == _interstitialOnSelectionId) return _locSelectionScene;
    if (AdUnitID == _interstitialOnGpEndId) return _locGameOver;
    if (AdUnitID == _interstitialOnPause) return _locGamePause;
    if (AdUnitID == _interstitialOnExit) return _locGameExit;
    // An unmatched id is logged and gets the default code "0"; it is not an error for the caller.
    engine::debug_log("Unknown location for Ad ID: " + AdUnitID);
    return _locDefault;
}

// The names are separate literals, so renaming a member leaves its registered name as it was. The
// init functions, getAdPosition, the location codes and the extra and default units are not
// registered.
void AdPlacements::describe(engine::TypeBuilder<AdPlacements>& t) {
    t.static_field("bannerInit", &bannerInit);
    t.static_field("banner2Init", &banner2Init);
    t.static_field("BigbannerInit", &BigbannerInit);
    t.static_field("_bannerAdUnitId", &_bannerAdUnitId);
    t.static_field("_bannerAdUnitId2", &_bannerAdUnitId2);
    t.static_field("_BigBannerAdUnitId", &_BigBannerAdUnitId);
    t.static_field("_interstitialOnStartId", &_interstitialOnStartId);
    t.static_field("_interstitialOnSelectionId", &_interstitialOnSelectionId);
    t.static_field("_interstitialOnGpEndId", &_interstitialOnGpEndId);
    t.static_field("_interstitialOnExit", &_interstitialOnExit);
    t.static_field("_AdcolonyAppID_Android", &_AdcolonyAppID_Android);
    t.static_field("_AdcolonyBannerID", &_AdcolonyBannerID);
    t.static_field("_AdcolonyInterstitialID", &_AdcolonyInterstitialID);
    t.static_field("_AdcolonyRewardedVideoID", &_AdcolonyRewardedVideoID);
    t.static_field("_LevelSelectionId", &_LevelSelectionId);
    t.static_field("_ModeSelectionId", &_ModeSelectionId);
    t.static_field("_SingleVSMultiplayerId", &_SingleVSMultiplayerId);
    t.static_field("_SnapAndroidAppID", &_SnapAndroidAppID);
    t.static_field("_interstitialOnPause", &_interstitialOnPause);
    t.static_field("_VideoOnRewardId", &_VideoOnRewardId);
    t.static_field("_NativeAdID", &_NativeAdID);
    t.static_field("_UnityAdID", &_UnityAdID);
    t.static_field("_HeyZappVideoRewardId", &_HeyZappVideoRewardId);
    t.static_op("showBanner", &showBanner);
    t.static_op("hideBanner", &hideBanner);
    t.static_op("showBanner2", &showBanner2);
    t.static_op("hideBanner2", &hideBanner2);
    t.static_op("showBigBanner", &showBigBanner);
    t.static_op("hideBigBanner", &hideBigBanner);
    t.static_op("destroyBanner", &destroyBanner);
    t.static_op("destroyBigBanner", &destroyBigBanner);
    t.static_op("loadAd", &loadAd);
    t.static_op("showAd", &showAd);
    t.static_op("loadRewardedVideo", &loadRewardedVideo);
    t.static_op("ShowRewardedVideo", &ShowRewardedVideo);
    t.static_op("showRewardVideo", &showRewardVideo);
    t.static_op("reportApplicationOpen", &reportApplicationOpen);
}

// Touches only this class's state: no platform call is made, so banners already requested are not
// destroyed here. The location codes keep their values.
void AdPlacements::reset() {
    bannerInit = banner2Init = BigbannerInit = false;
    for (std::string* s : {&_bannerAdUnitId,
                           &_bannerAdUnitId2,
                           &_BigBannerAdUnitId,
                           &_interstitialOnStartId,
                           &_interstitialOnSelectionId,
                           &_interstitialOnGpEndId,
                           &_interstitialOnExit,
                           &_AdcolonyAppID_Android,
                           &_AdcolonyBannerID,
                           &_AdcolonyInterstitialID,
                           &_AdcolonyRewardedVideoID,
                           &_LevelSelectionId,
                           &_ModeSelectionId,
                           &_SingleVSMultiplayerId,
                           &_SnapAndroidAppID,
                           &_interstitialOnPause,
                           &_VideoOnRewardId,
                           &_NativeAdID,
                           &_UnityAdID,
                           &_HeyZappVideoRewardId,
                           &_interstitialOnExtra1,
                           &_interstitialOnExtra2,
                           &_interstitialOnExtra3,
                           &_interstitialOnExtra4,
                           &_interstitialOnDefault}) {
        s->clear();
    }
    // Without this the next operation would skip the copy and work with the ids just cleared.
    snapshot_taken_ = false;
}

ENGINE_REGISTER_STATIC(AdPlacements)
