#pragma once
// A small gameplay scene: the controller and the timer on "UI", the dialogs on "MainCamera",
// the mission and objective handlers on one object, a player, three levels' enemy groups and
// intros, and the templates the Play control places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "tests/support/game_fixture.hpp"

namespace gameplay_test {

/// The objective lists of three levels (in scene order): level 0 kills 3 then secures then kills
/// 4 (7 in all), level 1 secures only, level 2 kills 2.
inline const char* kObjectives = R"(
          AllObjectives:
            - All:
                - type: Kill
                  PositionRef: Mission/Heading
                  AsociatedObjects: [{AObject: Mission/E0}, {AObject: Mission/E1}, {AObject: Mission/E2}]
                - type: Secure
                  PositionRef: Mission/Heading
                - type: Kill
                  AsociatedObjects: [{AObject: Mission/E3}, {AObject: Mission/E4}, {AObject: Mission/E5}, {AObject: Mission/E6}]
            - All:
                - type: Secure
                  PositionRef: Mission/Heading
            - All:
                - type: Kill
                  PositionRef: Mission/Heading
                  AsociatedObjects: [{AObject: Mission/E0}, {AObject: Mission/E1}]
)";

/// The scene text; levels_order is the objective handler's LevelsOrder. The level timer is off
/// until Play, as the game's scene has it, unless timer_on.
inline std::string gameplay_scene(const std::string& levels_order = "[0, 1, 2]",
                                  bool timer_on = false) {
    std::string s = R"(
templates:
  level0:
    name: Level0Content
  level1:
    name: Level1Content
  level2:
    name: Level2Content
  env:
    name: Environment
objects:
  - name: UI
    tag: UI
    components:
      - RX19_Game_Controller:
          PlayButton: UI/Play
          Instruction_Panel: UI/Instruction
          CAdd: UI/CAdd
          Missionhandler: Mission
          GameControls: UI/GameControls
          player: Player
          MobileControls: UI/Mobile
          enemy_Killed: UI/Kills
          Tutorial: UI/Tutorial
          Levels: [level0, level1, level2]
          Envv: env
          envpos: EnvPos
          ContinueBtn: UI/Continue
      - TimeController:
          enabled: )" +
                    std::string(timer_on ? "true" : "false") + R"(
          timeTM: UI/Clock
          timeToCompleteLevel: 45
          buttonPaused: UI/TimerPause
          GameControls: UI/GameControls
      - AudioSource: {play_on_awake: false}
    children:
      - name: Play
      - name: Instruction
        active: false
      - name: CAdd
        active: false
      - name: Tutorial
        active: false
      - name: Continue
      - name: GameControls
      - name: TimerPause
      - name: Mobile
        components: [Canvas]
      - name: Kills
        components: [Text]
      - name: Clock
        components: [Text]
  - name: MainCamera
    tag: MainCamera
    components:
      - RX19_Panels_Handler:
          successPanel: MainCamera/Success
          failedPanel: MainCamera/Failed
          pausedPanel: MainCamera/Paused
          TimeUpPanel: MainCamera/TimeUp
          RateUsPanel: MainCamera/Rate
          GameControls: UI/GameControls
          PauseBtn: MainCamera/PauseBtn
          mobileControls: UI/Mobile
          lvlComplete: test_complete
          lvlFail: test_fail
          buttonSound: test_button
      - AudioSource: {play_on_awake: false}
      - GrayscaleEffect: {enabled: false}
      - BlurEffect: {enabled: false}
    children:
      - name: Success
        active: false
      - name: Failed
        active: false
      - name: Paused
        active: false
      - name: TimeUp
        active: false
      - name: Rate
        active: false
      - name: PauseBtn
  - name: IntroCam0
    active: false
    components: [SmoothFollow]
  - name: CamControl
    tag: camcontrol
    components:
      - camcontroller: {Maincam: MainCamera, introcam: IntroCam0, camposition: [EnvPos], enabled: false}
  - name: Outer
    components:
      - Animator: {enabled: false}
  - name: EnvPos
    position: [5, 0, 7]
  - name: Player
    components:
      - RUVKane_CharacterHealth: {Health: 100, MaxHealth: 100}
      - BoxCollider
      - Rigidbody: {constraints: 112, use_gravity: false, is_kinematic: true}
      - Animator
      - CharacterMotor
      - PlayerController: {camera: PlayerCam}
  - name: PlayerCam
    components: [ThirdPersonCamera]
  - name: Mission
    components:
      - RX19_Mission_Handler:
          MH: Mission
          EnemyinLevels: [Groups/G0, Groups/G1, Groups/G2]
          IntroLevels: [Intros/I0, Intros/I1, Intros/I2]
          Player: Player
          MCamera: PlayerCam
          Levels: ["first", "second", "third"]
          missionstatement: Mission/Statement
      - KTOne_ObjectiveHandler:
          TargetText: Mission/Target
          Total_EnemyText: Mission/Total
          lastcheckpointtext: Mission/MessagePanel/Message
          LevelsOrder: )" +
                    levels_order + kObjectives + R"(
    children:
      - name: Statement
        components: [Text]
      - name: Target
        components: [Text]
      - name: Total
        components: [Text]
      - name: MessagePanel
        active: false
        children:
          - name: Message
            components: [Text]
      - name: Heading
      - {name: E0, active: false}
      - {name: E1, active: false}
      - {name: E2, active: false}
      - {name: E3, active: false}
      - {name: E4, active: false}
      - {name: E5, active: false}
      - {name: E6, active: false}
  - name: Groups
    children:
      - {name: G0, active: false}
      - {name: G1, active: false}
      - {name: G2, active: false}
  - name: Intros
    children:
      - {name: I0, active: false}
      - {name: I1, active: false}
      - {name: I2, active: false}
)";
    return s;
}

/// The fixture scene's name; reloads must ask for the active scene by its name.
inline constexpr const char* kSceneName = "Gameplay_Fixture";
/// The engine's line for a scene load that the test build list cannot serve.
inline std::string load_line(const std::string& scene) {
    return "no scene named '" + scene + "' in the build list";
}

/// Resets every static the gameplay touches, registers the dialog clips and records the
/// platform events (links, ads).
class GameplayFixture : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The fixture's scenes are not in a build list: the scene loads that the flow asks for
        // are refused with an error line, which the tests check by name.
        allow_error_lines("in the build list");
        for (const char* name : {"test_complete", "test_fail", "test_button"})
            engine::register_audio_clip(
                name, engine::AudioClip::create(name, 100, std::vector<float>(100)));
        sink_ = engine::add_platform_sink([this](std::string_view e) { events.emplace_back(e); });
    }
    void TearDown() override {
        engine::remove_platform_sink(sink_);
        GameFixture::TearDown();
    }

    /// Loads the scene at level index level and runs its first frame.
    void load(int level = 0, const std::string& levels_order = "[0, 1, 2]", bool timer_on = false) {
        GlobalScripts::CurrLevelIndex = level;
        load_scene_text(gameplay_scene(levels_order, timer_on), kSceneName);
        step();
    }
    /// The intro's end step, as the level intro runs it.
    void end_intro() {
        KTOne_ObjectiveHandler::instance->InitObjeiveMech();
        controller().StartPlay();
    }
    /// Intro over and Play pressed.
    void start_level(int level = 0) {
        load(level);
        end_intro();
        controller().StartGame();
    }
    /// Runs frames until t seconds of game (scaled) time have passed; gives up after limit
    /// seconds of real time (the time scale may be 0).
    void run_game_time(double t, double limit = 30.0) {
        const double end = rt().time() + t;
        const double real_end = rt().real_time() + limit;
        while (rt().time() + 1e-6 < end && rt().real_time() < real_end) step();
    }

    engine::Object& obj(const char* path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    bool active(const char* path) { return obj(path).active_self(); }
    RX19_Game_Controller& controller() { return *RX19_Game_Controller::instance; }
    RX19_Panels_Handler& dialogs() { return *RX19_Panels_Handler::instance; }
    KTOne_ObjectiveHandler& objectives() { return *KTOne_ObjectiveHandler::instance; }
    TimeController& timer() { return *obj("UI").get_component<TimeController>(); }
    engine::Canvas& mobile() { return *obj("UI/Mobile").get_component<engine::Canvas>(); }
    std::string text(const char* path) { return obj(path).get_component<engine::Text>()->text; }
    int stored(const char* key) { return engine::store().get_int(key, 0); }
    int count_events(std::string_view prefix) const {
        int n = 0;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    std::vector<std::string> events;

  private:
    int sink_ = 0;
};

}  // namespace gameplay_test
