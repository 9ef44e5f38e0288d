/*
 * Drives the start-up scene from two engine callbacks. The GUI pass waits for the remote settings
 * to appear in AdIDs, then configures the ad platform; its ready notification requests the ads and
 * starts a timed routine that loads the next scene. The update callback counts time and leaves the
 * scene if that chain takes too long, and a lost network leaves it at once. The static
 * isPluginsLoaded guards the process-wide set-up, while adsAlreadyShown belongs to one component.
 */
#include "game/ads/NativeAdScene.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/ads/startup_reader.hpp"
#include "game/gameplay/game_registry.hpp"

namespace WexAdSdk {
namespace {

// Every exit from the scene is gated on this except the one in delay17seconds; in another scene
// on_update merely counts time and on_gui does nothing.
bool in_startup_scene() {
    return engine::runtime().scene_build_index() == scenes::StartupIndex;
}

void load_next_scene() {
    engine::runtime().load_scene(engine::runtime().scene_build_index() + 1);
}

}  // namespace

void NativeAdScene::on_update() {
    if (time > 31.0f && in_startup_scene()) {
        // Stopped first so that a delay17seconds still waiting cannot load a scene as well.
        stop_all_routines();
        load_next_scene();
        return;
    }
    time += engine::delta_time();
}

void NativeAdScene::on_gui() {
    if (!engine::Platform::network_reachable() && in_startup_scene()) {
        // The scene is being left: configuring the platform now would only use up the
        // once-per-process set-up.
        load_next_scene();
        return;
    }
    // Tests whether both settings are present, not what they say: "0" passes as well as "1". Until
    // the document has been read they are unset and the pass does nothing.
    if (in_startup_scene() && AdIDs::ShowMiniAdIconOnGameStart && AdIDs::ShowBigBannerOnGameStart) {
        showHideMiniAdIcon();
        if (*AdIDs::ShowBigBannerOnGameStart != "1") AdPlacements::hideBigBanner();
        // A non-empty selection unit is the sign that the ad units have arrived; until then each
        // GUI pass tries again.
        if (!adsAlreadyShown && !AdIDs::_interstitialOnSelectionId.empty()) {
            initialization();
            adsAlreadyShown = true;
        }
    }
}

void NativeAdScene::initialization() {
    // True means not yet configured. The flag drops before the work starts, so a repeated call,
    // even from a new component, returns here.
    if (!isPluginsLoaded) return;
    isPluginsLoaded = false;
    ConfigureAdUnits();
}

void NativeAdScene::ConfigureAdUnits() {
    // Comes first because the lists below copy the unit ids out of AdPlacements.
    AdPlacements::ensure_snapshot();
    // 1. - 3.
    const std::vector<std::string> banners = {AdPlacements::_bannerAdUnitId,
                                              AdPlacements::_bannerAdUnitId2,
                                              AdPlacements::_BigBannerAdUnitId};
    const std::vector<std::string> interstitials = {
        AdPlacements::_interstitialOnGpEndId,     AdPlacements::_interstitialOnExit,
        AdPlacements::_interstitialOnSelectionId, AdPlacements::_ModeSelectionId,
        AdPlacements::_SingleVSMultiplayerId,     AdPlacements::_LevelSelectionId};
    const std::vector<std::string> rewarded = {AdPlacements::_VideoOnRewardId};
    // 4. The manager's unit is the one initialise() takes; the two video networks are set on
    // the platform itself.
    engine::AdPlatform::configure_video_network_a(
        AdIDs::_AdcolonyAppID_Android, {AdIDs::_AdcolonyBannerID, AdIDs::_AdcolonyInterstitialID,
                                        AdIDs::_AdcolonyRewardedVideoID});
    engine::AdPlatform::configure_video_network_b(AdIDs::UnityAdID.value_or(""));
    // 5. The ad platform initialised once, with the manager's unit.
    if (!engine::AdPlatform::is_initialised()) {
        engine::AdPlatform::initialise(AdPlacements::_bannerAdUnitId);
    }
    // 6. The units of every kind handed to the platform.
    engine::AdPlatform::load_plugins(banners, interstitials, rewarded);
    // 7. The notification comes a frame later; this component may be gone by then.
    engine::Ref<NativeAdScene> self(this);
    engine::AdPlatform::on_initialised([self](const std::string& unit) {
        if (NativeAdScene* scene = self.get()) scene->OnSdkInitializedEvent(unit);
    });
}

void NativeAdScene::OnSdkInitializedEvent(std::string adUnitId) {
    // The big banner and banner 2 take opposite corners; banner 1 is left out because it will need
    // the big banner's corner later.
    AdPlacements::initBigBanner(AdPlacements::_BigBannerAdUnitId, AdPosition::TopLeft);
    AdPlacements::initBanner2(AdPlacements::_bannerAdUnitId2, AdPosition::TopRight);
    AdPlacements::loadAd(AdPlacements::_interstitialOnGpEndId);
    AdPlacements::loadAd(AdPlacements::_interstitialOnExit);
    AdPlacements::loadAd(AdPlacements::_interstitialOnSelectionId);
    AdPlacements::loadAd(AdPlacements::_LevelSelectionId);
    AdPlacements::loadAd(AdPlacements::_ModeSelectionId);
    AdPlacements::loadAd(AdPlacements::_SingleVSMultiplayerId);
    AdPlacements::loadRewardedVideo(AdPlacements::_VideoOnRewardId);
    engine::Analytics::check_dependencies([] { engine::Analytics::set_collection_enabled(true); });
    // The configured wait therefore counts from the platform being ready, not from the start of
    // the scene.
    start_routine(delay17seconds());
}

void NativeAdScene::showHideMiniAdIcon() {
    // An unset value counts as "", which hides the icon.
    MiniAdIcon1->set_active(AdIDs::ShowMiniAdIconOnGameStart.value_or("") == "1");
}

// The length comes from the settings, whatever the name says. The 31-second limit still applies:
// if the platform is ready at 5 s and the wait is 30 s, on_update leaves the scene before the
// routine resumes.
engine::Routine NativeAdScene::delay17seconds() {
    const std::optional<double> wait =
        parse_loading_wait_time(AdIDs::LoadingWaitTimeOnGameStart.value_or(""));
    if (!wait) {
        // Without a usable wait the scene is left by the 31-second limit instead.
        engine::log_error("LoadingWaitTimeOnGameStart is not a number: \"" +
                          AdIDs::LoadingWaitTimeOnGameStart.value_or("") + "\"");
        co_return;
    }
    co_await engine::wait_seconds(static_cast<float>(*wait));
    // Hidden before banner 1 is requested, since both use the top-left corner.
    AdPlacements::hideBigBanner();
    AdPlacements::initBanner(AdPlacements::_bannerAdUnitId, AdPosition::TopLeft);
    load_next_scene();
}

void NativeAdScene::describe(engine::TypeBuilder<NativeAdScene>& t) {
    t.static_field("isPluginsLoaded", &NativeAdScene::isPluginsLoaded);
    t.field("adsAlreadyShown", &NativeAdScene::adsAlreadyShown);
    t.field("MiniAdIcon1", &NativeAdScene::MiniAdIcon1);
    t.field("time", &NativeAdScene::time);
    t.field("AdManagerObject", &NativeAdScene::AdManagerObject);
    t.op("initialization", &NativeAdScene::initialization);
    t.op("ConfigureAdUnits", &NativeAdScene::ConfigureAdUnits);
    t.op("OnSdkInitializedEvent", &NativeAdScene::OnSdkInitializedEvent);
    t.op("showHideMiniAdIcon", &NativeAdScene::showHideMiniAdIcon);
}

void NativeAdScene::reset() {
    // Only the static is restored; adsAlreadyShown and time live in each component.
    isPluginsLoaded = true;
}

ENGINE_REGISTER_COMPONENT(NativeAdScene)

}  // namespace WexAdSdk
