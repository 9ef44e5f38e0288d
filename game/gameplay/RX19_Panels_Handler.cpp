#include "game/gameplay/RX19_Panels_Handler.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/gameplay/game_registry.hpp"

namespace {

/// A component the dialogs cannot do without; a missing one fails the callback.
template <class T>
T& need(T* c) {
    if (!c) engine::throw_missing_component(T::kTypeName);
    return *c;
}

/// The audio source of the object tagged "MainCamera", or nullptr when there is none.
engine::AudioSource* main_camera_audio() {
    engine::Object* cam = engine::runtime().find_with_tag(tags::MainCamera);
    return cam ? cam->get_component<engine::AudioSource>() : nullptr;
}

}  // namespace

void RX19_Panels_Handler::on_create() {
    instance = this;
}

void RX19_Panels_Handler::on_start() {
    diaCalled = false;
    rateUsFlag = false;
    engine::debug_log("HB On game Play");
}

void RX19_Panels_Handler::on_destroy() {
    if (instance.get() == this) instance = nullptr;
}

// --- shared steps -----------------------------------------------------------------------------

void RX19_Panels_Handler::play_one_shot(const engine::AudioClipRef& clip) {
    need(get_component<engine::AudioSource>()).play_one_shot(clip);
}

void RX19_Panels_Handler::stop_main_camera_audio() {
    if (auto* source = main_camera_audio()) source->stop();
}

void RX19_Panels_Handler::ClearUI() {
    if (mobileControls) mobileControls->set_enabled(false);
    PauseBtn->set_active(false);
    if (GameControls) GameControls->set_active(false);
}

void RX19_Panels_Handler::ShowUI() {
    if (mobileControls) mobileControls->set_enabled(true);
    PauseBtn->set_active(true);
    if (GameControls) GameControls->set_active(true);
}

void RX19_Panels_Handler::ShowAdd() {
    AdPlacements::showBanner2();
    AdPlacements::showAd(AdPlacements::_interstitialOnGpEndId);
    AdPlacements::hideBanner();
    AdPlacements::showBigBanner();
    engine::debug_log("SB SPFT");
}

void RX19_Panels_Handler::delayed_buttons() {
    if (engine::store().get_int(keys::EnableDelayForbuttonsOnDialogs, 0) != 1) return;
    outerr = engine::runtime().find("Outer");
    need(outerr->get_component<engine::Animator>()).set_enabled(true);
}

// --- dialogs ----------------------------------------------------------------------------------

void RX19_Panels_Handler::Dia_Success() {
    // 1. The controls go, the success sound plays and the dialog opens.
    ClearUI();
    play_one_shot(lvlComplete);
    successPanel->set_active(true);
    // 2. The next level is the one to continue from.
    GlobalScripts::CurrLevelIndex += 1;
    engine::store().set_int(keys::CurrentMission, GlobalScripts::CurrLevelIndex);
    // 3. No pause control.
    PauseBtn->set_active(false);
    // 4. After rate-now the player has just left for the store: no interstitial this once.
    if (rateUsFlag)
        rateUsFlag = false;
    else
        ShowAdd();
    // 5. Time stops.
    engine::set_time_scale(0.0f);
    // 6. The buttons come up late when the configuration says so.
    delayed_buttons();
    // 7. The success is logged.
    engine::debug_log("Mission Successs");
}

void RX19_Panels_Handler::Dia_Failed() {
    // 1. The failure is logged.
    engine::debug_log("Failed Callded game_Dialog");
    // 2. The main camera's audio stops.
    stop_main_camera_audio();
    // 3. Several sources ask for this dialog (death, player damage, escapes): it opens once.
    if (!diaCalled) {
        diaCalled = true;
        play_one_shot(lvlFail);
        if (GameControls) GameControls->set_active(false);
        ClearUI();
        failedPanel->set_active(true);
        ShowAdd();
        PauseBtn->set_active(false);
        engine::set_time_scale(0.0f);
    }
    // 4. The buttons come up late when the configuration says so.
    delayed_buttons();
    // 5. The failure is logged.
    engine::debug_log("Mission Faillll");
}

void RX19_Panels_Handler::FailedBecause(FailureCause cause) {
    // The first request that opens the dialog says why; a later one (the death's delayed
    // failure after the damage's own) leaves the reason as it is.
    if (!diaCalled && failedReason)
        failedReason->set_text(cause == FailureCause::Killed    ? reasonKilled
                               : cause == FailureCause::Escaped ? reasonEscaped
                                                                : std::string());
    Dia_Failed();
}

void RX19_Panels_Handler::Dia_Paused() {
    // 1. The click, and time stops.
    play_one_shot(buttonSound);
    engine::set_time_scale(0.0f);
    // 2. The controls go and the pause dialog opens.
    if (GameControls) GameControls->set_active(false);
    pausedPanel->set_active(true);
    ClearUI();
    ShowAdd();
    // 3. The pause is logged.
    engine::debug_log("Mission Pauseee");
    // 4. The buttons come up late when the configuration says so.
    delayed_buttons();
}

void RX19_Panels_Handler::Dia_TimesUp() {
    // 1. Time stops.
    engine::set_time_scale(0.0f);
    // 2. The controls go.
    if (GameControls) GameControls->set_active(false);
    PauseBtn->set_active(false);
    ClearUI();
    ShowAdd();
    // 3. The time-up dialog opens.
    TimeUpPanel->set_active(true);
    // 4. Time-up is logged.
    engine::debug_log("Mission TimeUPPP");
}

void RX19_Panels_Handler::Dia_Rate() {
    RateUsPanel->set_active(true);
    // The earned success waits behind the prompt: nothing may run on and end the level meanwhile.
    engine::set_time_scale(0.0f);
}

void RX19_Panels_Handler::Dia_Resume() {
    // A pause through the timer's own control held the countdown; resuming releases it.
    TimeController::isGamePaused = false;
    // 1. The click.
    play_one_shot(buttonSound);
    // 2. The banners for play.
    AdPlacements::hideBanner2();
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HB Resume");
    // 3. The controls come back and the pause dialog closes.
    PauseBtn->set_active(true);
    ShowUI();
    if (GameControls) GameControls->set_active(true);
    pausedPanel->set_active(false);
}

void RX19_Panels_Handler::Dia_Restart_Custom() {
    // 1. The banner; the failure dialog's own banners go with it, as play goes on.
    AdPlacements::hideBanner2();
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    // 2. The main camera's and the dialogs' audio stop.
    stop_main_camera_audio();
    need(get_component<engine::AudioSource>()).stop();
    // 3. The failure dialog closes and the controls come back.
    failedPanel->set_active(false);
    if (GameControls) GameControls->set_active(true);
    ShowUI();
    PauseBtn->set_active(true);
    // 4. Time runs.
    engine::set_time_scale(1.0f);
    // The player lives again: a second death must be able to open the dialog again.
    diaCalled = false;
}

// --- buttons ----------------------------------------------------------------------------------

void RX19_Panels_Handler::Btn_Main() {
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HB BHome");
    engine::runtime().load_scene(scenes::Main_Menu);
    play_one_shot(buttonSound);
}

void RX19_Panels_Handler::Btn_Restart() {
    // The dialog's big banner goes with the dialog, as it does for home and next; the level
    // starts again behind the same small banners as from the menu.
    AdPlacements::hideBigBanner();
    engine::debug_log("HB BR");
    play_one_shot(buttonSound);
    engine::set_time_scale(1.0f);
}

void RX19_Panels_Handler::Btn_Next() {
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HB Bnext");
    play_one_shot(buttonSound);
    engine::set_time_scale(1.0f);
    PauseBtn->set_active(true);
    successPanel->set_active(false);
    ShowUI();
}

void RX19_Panels_Handler::Btn_Resume() {
    TimeController::isGamePaused = false;
    AdPlacements::hideBanner2();
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HB Resume");
    play_one_shot(buttonSound);
    PauseBtn->set_active(true);
    engine::set_time_scale(1.0f);
    ShowUI();
    if (auto* source = main_camera_audio()) source->play();
}

void RX19_Panels_Handler::describe(engine::TypeBuilder<RX19_Panels_Handler>& t) {
    t.static_field("instance", &RX19_Panels_Handler::instance);
    t.static_field("rateUsFlag", &RX19_Panels_Handler::rateUsFlag);
    t.field("successPanel", &RX19_Panels_Handler::successPanel);
    t.field("failedPanel", &RX19_Panels_Handler::failedPanel);
    t.field("pausedPanel", &RX19_Panels_Handler::pausedPanel);
    t.field("TimeUpPanel", &RX19_Panels_Handler::TimeUpPanel);
    t.field("RateUsPanel", &RX19_Panels_Handler::RateUsPanel);
    t.field("GameControls", &RX19_Panels_Handler::GameControls);
    t.field("outerr", &RX19_Panels_Handler::outerr);
    t.field("PauseBtn", &RX19_Panels_Handler::PauseBtn);
    t.field("mobileControls", &RX19_Panels_Handler::mobileControls);
    t.field("lvlComplete", &RX19_Panels_Handler::lvlComplete);
    t.field("lvlFail", &RX19_Panels_Handler::lvlFail);
    t.field("buttonSound", &RX19_Panels_Handler::buttonSound);
    t.field("diaCalled", &RX19_Panels_Handler::diaCalled);
    t.field("failedReason", &RX19_Panels_Handler::failedReason);
    t.field("reasonKilled", &RX19_Panels_Handler::reasonKilled);
    t.field("reasonEscaped", &RX19_Panels_Handler::reasonEscaped);
    t.op("Dia_Success", &RX19_Panels_Handler::Dia_Success);
    t.op("Dia_Failed", &RX19_Panels_Handler::Dia_Failed);
    t.op("Dia_Paused", &RX19_Panels_Handler::Dia_Paused);
    t.op("Dia_TimesUp", &RX19_Panels_Handler::Dia_TimesUp);
    t.op("Dia_Resume", &RX19_Panels_Handler::Dia_Resume);
    t.op("Dia_Restart_Custom", &RX19_Panels_Handler::Dia_Restart_Custom);
    t.op("Dia_Rate", &RX19_Panels_Handler::Dia_Rate);
    t.op("ShowUI", &RX19_Panels_Handler::ShowUI);
    t.op("ClearUI", &RX19_Panels_Handler::ClearUI);
    t.op("ShowAdd", &RX19_Panels_Handler::ShowAdd);
    t.op("Btn_Restart", &RX19_Panels_Handler::Btn_Restart);
    t.op("Btn_Main", &RX19_Panels_Handler::Btn_Main);
    t.op("Btn_Next", &RX19_Panels_Handler::Btn_Next);
    t.op("Btn_Resume", &RX19_Panels_Handler::Btn_Resume);
}
ENGINE_REGISTER_COMPONENT(RX19_Panels_Handler)
