#include "game/gameplay/RX19_Game_Controller.hpp"

// Sections: creation and level start, the frame, failure, success and the rate
// prompt, pause, restart and leaving, registration.

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/cameras/camcontroller.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/character_motor.hpp"
#include "kit/player_controller.hpp"

namespace {

/// A component the flow cannot do without; a missing one fails the callback.
template <class T>
T& need(T* c) {
    if (!c) engine::throw_missing_component(T::kTypeName);
    return *c;
}

RX19_Panels_Handler& dialogs() {
    return *RX19_Panels_Handler::instance;
}
KTOne_ObjectiveHandler& objectives() {
    return *KTOne_ObjectiveHandler::instance;
}

void reload_active_scene() {
    engine::runtime().load_scene(engine::runtime().scene_name());
}

}  // namespace

// --- creation and level start
// -----------------------------------------------------------------

void RX19_Game_Controller::on_create() {
    instance = this;
    engine::debug_log("Test Levels");
    CurrentLevel = GlobalScripts::CurrLevelIndex;
    // The timer is the scene's to hold: the game's scene keeps it off through the intro, and
    // StartGame switches it on.
}

void RX19_Game_Controller::on_start() {
    engine::set_time_scale(1.0f);
    PlayButton->set_active(true);
    State = GameStates::None;
    // What the player's body is held by while alive, so that continuing in place
    // can undo a death.
    if (player)
        if (auto* body = player->get_component<engine::Rigidbody>())
            start_constraints_ = body->constraints;
}

void RX19_Game_Controller::on_destroy() {
    if (instance.get() == this) instance = nullptr;
}

void RX19_Game_Controller::StartPlay() {
    intro_ended_ = true;
    PlayButton->set_active(true);
    // Level 0's intro camera shows Play itself when its fly-through is over.
    if (GlobalScripts::CurrLevelIndex == 0) PlayButton->set_active(false);
    State = GameStates::Start;
}

void RX19_Game_Controller::StartGame() {
    // The level's objectives exist only once the intro has ended (the kill total
    // and the first objective's enemies come from them), and the level is placed
    // once per scene load.
    if (!intro_ended_ || game_started_) return;
    game_started_ = true;
    if (PlayButton) PlayButton->set_active(false);
    // 1. The banners for play.
    AdPlacements::hideBanner2();
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HBB On GAme Play");
    // 2. The level's content.
    engine::runtime().instantiate(Levels.at(static_cast<size_t>(CurrentLevel)), engine::Vec3(0.0f),
                                  engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // 3. The environment at its place.
    engine::runtime().instantiate(Envv, envpos->position(), envpos->rotation());
    // 4. The level's time limit.
    TimeController& timer = need(get_component<TimeController>());
    if (CurrentLevel >= 0 && CurrentLevel <= 9)
        timer.timeToCompleteLevel = static_cast<float>(60 + 10 * CurrentLevel);
    // 5. The timer runs.
    timer.set_enabled(true);
    // 6. The level starts.
    StartTheGamePlay();
}

engine::Routine RX19_Game_Controller::instruction_sequence() {
    co_await engine::wait_seconds(5.0f);
    Instruction_Panel->set_active(false);
    engine::store().set_int(keys::Instruction, 1);
}

int RX19_Game_Controller::kill_total() const {
    // Every kill objective of the level counts, not only the first one.
    KTOne_ObjectiveHandler& oh = objectives();
    int total = 0;
    for (const Objective& o : oh.AllObjectives.at(static_cast<size_t>(oh.currentLevel)).All)
        if (o.type == ObjectiveTypes::Kill) total += static_cast<int>(o.AsociatedObjects.size());
    return total;
}

void RX19_Game_Controller::apply_health_table(int index) {
    float value = 0.0f;
    if (index == 2)
        value = 1500.0f;
    else if (index == 4)
        value = 4000.0f;
    else
        return;
    auto& health = need(player->get_component<RUVKane_CharacterHealth>());
    health.Health = value;
    health.MaxHealth = value;
    engine::debug_log(index == 2 ? "health = 1500" : "health = 4000");
}

void RX19_Game_Controller::StartTheGamePlay() {
    level_started_ = true;
    // 1. The instruction panel until it has been seen.
    if (engine::store().get_int(keys::Instruction, 0) == 0) {
        Instruction_Panel->set_active(true);
        start_routine(instruction_sequence());
    }
    // 2. Time runs.
    engine::set_time_scale(1.0f);
    // 3. The controls and HUD come on.
    dialogs().ShowUI();
    // 4. The level's enemy group.
    need(Missionhandler->get_component<RX19_Mission_Handler>()).selectlevel();
    // 5. The level is in play.
    State = GameStates::Start;
    // 6. The kill counter's total.
    total_enemyinlevel = kill_total();
    // 7. The player's health for the level.
    apply_health_table(GlobalScripts::CurrLevelIndex);
    // 8. The camera faces the level's heading.
    objectives().Player_RotY();
}

void RX19_Game_Controller::Inst_Readed() {
    // Confirmed while the level already runs: the level must not start a second
    // time.
    if (level_started_) {
        Instruction_Panel->set_active(false);
        engine::store().set_int(keys::Instruction, 1);
        return;
    }
    engine::set_time_scale(1.0f);
    StartTheGamePlay();
    engine::store().set_int(keys::Instruction, 1);
}

void RX19_Game_Controller::TutorialPlay() {
    Tutorial->set_active(true);
}

void RX19_Game_Controller::closeCAdds() {
    RX19_Panels_Handler& d = dialogs();
    if (d.mobileControls) d.mobileControls->set_enabled(true);
    GameControls->set_active(true);
    CAdd->set_active(false);
    d.PauseBtn->set_active(true);
    engine::set_time_scale(1.0f);
}

// --- the frame
// --------------------------------------------------------------------------------

void RX19_Game_Controller::on_update() {
    enemy_Killed->set_text(std::to_string(objectives().enemies_killedd) + "/" +
                           std::to_string(total_enemyinlevel));
}

// --- failure
// ----------------------------------------------------------------------------------

void RX19_Game_Controller::OnFailAfter(float time) {
    invoke("OnFail", time);
}

void RX19_Game_Controller::OnFail() {
    MobileControls->set_enabled(false);
    // Called 3 s after the player's death.
    dialogs().FailedBecause(FailureCause::Killed);
    engine::debug_log("Level Failed here Called in game manager");
    State = GameStates::Paused;
}

// --- success and the rate prompt
// --------------------------------------------------------------

void RX19_Game_Controller::OnSuccessAfter() {
    MobileControls->set_enabled(false);
    dialogs().PauseBtn->set_active(false);
    const int idx = GlobalScripts::CurrLevelIndex;
    const int seen = engine::store().get_int(keys::RateSeen, 0);
    const int rated = engine::store().get_int(keys::Rated, 0);
    const char* next = "OnSuccess";
    if (idx == 0 && seen <= 1) {
        // 1. Level 0 only logs the rate prompt.
        if (rated != 1) engine::debug_log("rateShow");
    } else if ((idx == 4 || idx == 9) && seen <= 1 && rated != 1) {
        // 2. Levels 4 and 9 ask for a rating first.
        next = "OnSuccessRate";
    }
    invoke(next, 1.5f);
}

void RX19_Game_Controller::OnSuccessAfter(bool NoNext) {
    if (NoNext) {
        // The last level has no next one; the success dialog's increment lands back
        // on it.
        GlobalScripts::CurrLevelIndex -= 1;
        no_next_ = true;
        ContinueBtn->set_active(false);
    }
    MobileControls->set_enabled(false);
    dialogs().PauseBtn->set_active(false);
    invoke("OnSuccess", 1.5f);
}

void RX19_Game_Controller::raise_unlocked() {
    const int unlocked = engine::store().get_int(keys::Unlocked, 0);
    if (GlobalScripts::CurrLevelIndex >= unlocked)
        engine::store().set_int(keys::Unlocked, unlocked + 1);
}

void RX19_Game_Controller::OnSuccess() {
    State = GameStates::Paused;
    raise_unlocked();
    dialogs().Dia_Success();
}

void RX19_Game_Controller::OnSuccessRate() {
    State = GameStates::Paused;
    dialogs().Dia_Rate();
}

void RX19_Game_Controller::OnRated() {
    RX19_Panels_Handler::rateUsFlag = true;
    dialogs().RateUsPanel->set_active(false);
    engine::store().set_int(keys::Rated, 1);
    // Rating must not cost the player the next level.
    raise_unlocked();
    dialogs().Dia_Success();
    engine::Platform::open_url(std::string(kStoreLinkPrefix) +
                               engine::store().get_string(keys::BundleIdentifier, ""));
}

void RX19_Game_Controller::OnLater() {
    dialogs().RateUsPanel->set_active(false);
    OnSuccess();
    engine::store().set_int(keys::RateSeen, engine::store().get_int(keys::RateSeen, 0) + 1);
}

// --- pause
// ------------------------------------------------------------------------------------

bool RX19_Game_Controller::waiting_for_play() const {
    return intro_ended_ && !game_started_ && PlayButton && PlayButton->active_self();
}

void RX19_Game_Controller::OnTapPause() {
    // Paused at the Play control: Play is hidden while the dialog is up, and resuming returns
    // to the wait.
    if (!paused_at_play_ && waiting_for_play()) {
        paused_at_play_ = true;
        play_wait_time_scale_ = engine::time_scale();
        play_wait_state_ = State;
        PlayButton->set_active(false);
    }
    GameControls->set_active(false);
    MobileControls->set_enabled(false);
    engine::set_time_scale(0.0f);
    State = GameStates::Paused;
    dialogs().Dia_Paused();
}

void RX19_Game_Controller::OnTapResume() {
    if (paused_at_play_) {
        // The dialog closes as from any pause; the controls stay off until Play.
        paused_at_play_ = false;
        dialogs().Dia_Resume();
        dialogs().ClearUI();
        PlayButton->set_active(true);
        engine::set_time_scale(play_wait_time_scale_);
        State = play_wait_state_;
        return;
    }
    engine::set_time_scale(1.0f);
    dialogs().Dia_Resume();
    State = GameStates::Start;
}

// --- restart and leaving
// ----------------------------------------------------------------------

void RX19_Game_Controller::OnTapRestart() {
    engine::set_time_scale(1.0f);
    dialogs().Btn_Restart();
    reload_active_scene();
}

void RX19_Game_Controller::revive_player_in_place() {
    // The death is undone completely, so the player can move, be hurt and fail
    // again.
    cancel_invoke("OnFail");
    engine::Object& p = *player;
    if (auto* motor = p.get_component<kit::CharacterMotor>()) motor->respawn();
    auto& health = need(p.get_component<RUVKane_CharacterHealth>());
    health.Health = health.MaxHealth;
    // The shared hit points too, or the next hit of any size fails the level again.
    if (auto* pool = p.get_component<DamageManager>()) pool->refill_player_pool();
    for (auto* collider : p.get_components<engine::Collider>()) collider->set_enabled(true);
    if (auto* animator = p.get_component<engine::Animator>()) animator->set_enabled(true);
    if (auto* body = p.get_component<engine::Rigidbody>(); body && start_constraints_ >= 0)
        body->set_constraints(start_constraints_);
    if (engine::Object* cam = engine::runtime().find_with_tag(tags::MainCamera)) {
        if (auto* gray = cam->get_component<engine::GrayscaleEffect>()) gray->set_enabled(false);
        if (auto* blur = cam->get_component<engine::BlurEffect>()) blur->set_enabled(false);
    }
    engine::runtime().cancel_destroy(p);
}

void RX19_Game_Controller::RestartOnFail() {
    KTOne_ObjectiveHandler& oh = objectives();
    if (oh.currentLevel == 0 && (oh.Progress == 1 || oh.Progress == 2)) {
        if (oh.Progress == 1) engine::debug_log("here");
        dialogs().Btn_Restart();
        MobileControls->set_enabled(false);
        dialogs().Dia_Restart_Custom();
        revive_player_in_place();
        engine::set_time_scale(1.0f);
        State = GameStates::Start;
        return;
    }
    OnTapRestart();
}

void RX19_Game_Controller::OnTapRestartAfterSuccess() {
    // Undo the success dialog's increment; after the last level it was undone
    // already.
    if (!no_next_) GlobalScripts::CurrLevelIndex -= 1;
    engine::store().set_int(keys::CurrentMission, GlobalScripts::CurrLevelIndex);
    engine::set_time_scale(1.0f);
    dialogs().Btn_Restart();
    reload_active_scene();
}

void RX19_Game_Controller::OnTapMain() {
    dialogs().Btn_Main();
    engine::runtime().load_scene(scenes::Main_Menu);
    engine::set_time_scale(1.0f);
}

void RX19_Game_Controller::OnTapNext() {
    // 1. The banners for the next level.
    AdPlacements::hideBanner2();
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HB Bnext");
    engine::debug_log("next_0");
    // 2. After the tenth level the first one comes again.
    if (GlobalScripts::CurrLevelIndex > 8) GlobalScripts::CurrLevelIndex = 0;
    const int idx = GlobalScripts::CurrLevelIndex;
    // 3. The player's health for that level.
    apply_health_table(idx);
    // 4. Time stops and the success dialog closes.
    engine::set_time_scale(0.0f);
    engine::debug_log("next_1");
    dialogs().successPanel->set_active(false);
    // 5. The player back to full health.
    auto controllers = engine::runtime().find_components<kit::PlayerController>();
    if (controllers.empty()) engine::throw_missing_component(kit::PlayerController::kTypeName);
    auto& health = need(controllers.front()->object().get_component<RUVKane_CharacterHealth>());
    health.Health = health.MaxHealth;
    // 6. The next level's group, intro and statement.
    auto& mission = need(Missionhandler->get_component<RX19_Mission_Handler>());
    mission.selectlevel();
    mission.selectlevelIntro();
    mission.selectlevelstart();
    engine::debug_log("next_2");
    // 7. The intro camera set to that level.
    engine::Object* camcontrol = engine::runtime().find_with_tag(tags::camcontrol);
    auto& intro = need(camcontrol ? camcontrol->get_component<camcontroller>() : nullptr);
    intro.currentLevel = idx;
    if (idx == 0) intro.swichposition();
    // 8. On through the menu.
    engine::runtime().load_scene(scenes::Main_Menu);
}

void RX19_Game_Controller::OnTapNextOld() {
    OnTapNext();
}

// --- registration
// -----------------------------------------------------------------------------

void RX19_Game_Controller::describe(engine::TypeBuilder<RX19_Game_Controller>& t) {
    t.static_field("instance", &RX19_Game_Controller::instance);
    t.field("State", &RX19_Game_Controller::State);
    t.field("PlayButton", &RX19_Game_Controller::PlayButton);
    t.field("Instruction_Panel", &RX19_Game_Controller::Instruction_Panel);
    t.field("CAdd", &RX19_Game_Controller::CAdd);
    t.field("Missionhandler", &RX19_Game_Controller::Missionhandler);
    t.field("GameControls", &RX19_Game_Controller::GameControls);
    t.field("player", &RX19_Game_Controller::player);
    t.field("MobileControls", &RX19_Game_Controller::MobileControls);
    t.field("enemy_Killed", &RX19_Game_Controller::enemy_Killed);
    t.field("CurrentLevel", &RX19_Game_Controller::CurrentLevel);
    t.field("total_enemyinlevel", &RX19_Game_Controller::total_enemyinlevel);
    t.field("Tutorial", &RX19_Game_Controller::Tutorial);
    t.field("Levels", &RX19_Game_Controller::Levels);
    t.field("Envv", &RX19_Game_Controller::Envv);
    t.field("envpos", &RX19_Game_Controller::envpos);
    t.field("ContinueBtn", &RX19_Game_Controller::ContinueBtn);
    t.op("StartPlay", &RX19_Game_Controller::StartPlay);
    t.op("StartGame", &RX19_Game_Controller::StartGame);
    t.op("StartTheGamePlay", &RX19_Game_Controller::StartTheGamePlay);
    t.op("Inst_Readed", &RX19_Game_Controller::Inst_Readed);
    t.op("TutorialPlay", &RX19_Game_Controller::TutorialPlay);
    t.op("closeCAdds", &RX19_Game_Controller::closeCAdds);
    t.op("OnFailAfter", &RX19_Game_Controller::OnFailAfter);
    t.op("OnFail", &RX19_Game_Controller::OnFail);
    t.op("OnSuccessAfter",
         static_cast<void (RX19_Game_Controller::*)()>(&RX19_Game_Controller::OnSuccessAfter));
    t.op("OnSuccess", &RX19_Game_Controller::OnSuccess);
    t.op("OnSuccessRate", &RX19_Game_Controller::OnSuccessRate);
    t.op("OnRated", &RX19_Game_Controller::OnRated);
    t.op("OnLater", &RX19_Game_Controller::OnLater);
    t.op("OnTapPause", &RX19_Game_Controller::OnTapPause);
    t.op("OnTapResume", &RX19_Game_Controller::OnTapResume);
    t.op("OnTapRestart", &RX19_Game_Controller::OnTapRestart);
    t.op("RestartOnFail", &RX19_Game_Controller::RestartOnFail);
    t.op("OnTapRestartAfterSuccess", &RX19_Game_Controller::OnTapRestartAfterSuccess);
    t.op("OnTapMain", &RX19_Game_Controller::OnTapMain);
    t.op("OnTapNext", &RX19_Game_Controller::OnTapNext);
    t.op("OnTapNextOld", &RX19_Game_Controller::OnTapNextOld);
}
ENGINE_REGISTER_COMPONENT(RX19_Game_Controller)
