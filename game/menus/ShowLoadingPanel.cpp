#include "game/menus/ShowLoadingPanel.hpp"

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/MiniADdIcon2_script.hpp"
#include "game/ads/NativeAdScene.hpp"
#include "game/gameplay/game_registry.hpp"

namespace {

constexpr float kFallbackSeconds = 41.0f;
constexpr int kNextBuildIndex = scenes::StartupIndex + 1;

bool is_on(const WexAdSdk::AdIDs::Text& value) {
    return value && *value == "1";
}

/// The panel runs its checks only in the first scene of the build.
bool in_startup_scene() {
    return engine::runtime().scene_build_index() == scenes::StartupIndex;
}

}  // namespace

void ShowLoadingPanel::describe(engine::TypeBuilder<ShowLoadingPanel>& t) {
    t.field("DownloadNewGameDialog", &ShowLoadingPanel::DownloadNewGameDialog);
    t.field("Loading_Panel_NativeAd", &ShowLoadingPanel::Loading_Panel_NativeAd);
    t.field("Spinner", &ShowLoadingPanel::Spinner);
    t.static_field("adsAlreadyShown", &ShowLoadingPanel::adsAlreadyShown);
    t.field("time", &ShowLoadingPanel::time);
    t.op("OpenNewGameStoreLink", &ShowLoadingPanel::OpenNewGameStoreLink);
    t.op("CanceledNewGameStoreLink", &ShowLoadingPanel::CanceledNewGameStoreLink);
}

void ShowLoadingPanel::on_update() {
    if (!in_startup_scene()) return;
    // 1. The fallback when the configuration never arrives.
    if (time > kFallbackSeconds) {
        stop_all_routines();
        engine::load_scene(kNextBuildIndex);
        return;
    }
    time += engine::delta_time();
}

void ShowLoadingPanel::on_gui() {
    if (!in_startup_scene()) return;
    // 2. Offline, the scene is left with no dialog and no native ad.
    if (!engine::Platform::network_reachable()) {
        engine::load_scene(kNextBuildIndex);
        return;
    }
    using WexAdSdk::AdIDs;
    if (AdIDs::_bannerAdUnitId.empty() || adsAlreadyShown) return;
    // 2.1 The choice is made once per process.
    adsAlreadyShown = true;
    // 2.2, 2.3 The configuration's two delay switches go to the store.
    engine::Store& store = engine::store();
    store.set_int(keys::EnableDelayForbuttonsOnDialogs,
                  is_on(AdIDs::EnableDelayForbuttonsOnDialogs) ? 1 : 0);
    store.set_int(keys::EnableDelayForLevelSelectionLoadingPanel,
                  is_on(AdIDs::EnableDelayForLevelSelectionLoadingPanel) ? 1 : 0);
    // 2.4 The new-version dialog, or else the native ad panel.
    if (is_on(AdIDs::ShowNewVersionDialog)) {
        DownloadNewGameDialog->set_active(true);
    } else {
        DownloadNewGameDialog->set_active(false);
        show_native_ad_panel();
    }
    // 2.5 The spinner goes.
    Spinner->set_active(false);
}

void ShowLoadingPanel::show_native_ad_panel() {
    Loading_Panel_NativeAd->set_active(true);
    Loading_Panel_NativeAd->require_component<WexAdSdk::NativeAdScene>().set_enabled(true);
}

void ShowLoadingPanel::open_new_game_link() {
    // An empty link (no icon has run yet) is refused and logged by the platform.
    engine::Platform::open_url(WexAdSdk::MiniADdIcon2_script::miniicon_url);
}

void ShowLoadingPanel::OpenNewGameStoreLink() {
    show_native_ad_panel();
    open_new_game_link();
    DownloadNewGameDialog->set_active(false);
}

void ShowLoadingPanel::CanceledNewGameStoreLink() {
    show_native_ad_panel();
    DownloadNewGameDialog->set_active(false);
    if (is_on(WexAdSdk::AdIDs::ForceDownloadNewGameOnCancelButtonClick)) open_new_game_link();
}

ENGINE_REGISTER_COMPONENT(ShowLoadingPanel)
