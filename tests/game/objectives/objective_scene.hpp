/*
 * Turns a list of level definitions into scene text and gives the tests a fixture that loads it,
 * looks into the running objects and drives frames. The same naming functions serve the writing of
 * the text and the later lookups, so their indices are those of the authored order, whereas
 * entry() goes through the level being played. load() has to come before the accessors, which read
 * the scene it creates. After that, finish_fade and run_game_time advance frames, both with a
 * limit in real time so that stopped game time cannot hang a test.
 */
#pragma once
// A small gameplay scene for the objective tests: the controller on "UI", the dialog handler and
// the vignette on "MainCamera", the player with motor and animator, the mission handler and the
// objective handler on one object, the fade overlay, the three texts and, per level, objectives
// whose enemies are copies of the "enemy" template placed at markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/support/game_fixture.hpp"

namespace objective_tests {

/// One authored objective: its kind, how many enemy copies (template "enemy" at markers) and
/// scene props (no template, inactive at start) it has.
struct ObjDef {
    // Tests fill these fields by position, as in {"Secure", 0, 1} for a secure objective with one
    // prop, so the order of the fields matters.
    std::string type = "Kill";
    int enemies = 0;
    int props = 0;
    // Applies to each entry of the objective. With false the copies outlive the switch, which
    // tests need when they inspect an earlier objective's enemies.
    bool disable_on_next = true;
    bool switch_player = false;
};
using LevelDef = std::vector<ObjDef>;

// marker(0, 0, 1) gives "L0O0E1": level, objective and enemy, each counted from 0.
inline std::string marker(int l, int o, int e) {
    return "L" + std::to_string(l) + "O" + std::to_string(o) + "E" + std::to_string(e);
}
inline std::string prop(int l, int o, int p) {
    return "L" + std::to_string(l) + "O" + std::to_string(o) + "P" + std::to_string(p);
}
inline std::string position_ref(int l, int o) {
    return "L" + std::to_string(l) + "O" + std::to_string(o) + "Pos";
}

/// The scene text for levels in authored order (order: LevelsOrder, identity when empty).
inline std::string objective_scene(const std::vector<LevelDef>& levels, std::vector<int> order = {},
                                   const std::string& extra_objects = "") {
    // An empty order for three levels becomes 0, 1, 2, so play order equals authored order and the
    // level index can be used directly in the names.
    if (order.empty())
        for (size_t i = 0; i < levels.size(); ++i) order.push_back(static_cast<int>(i));
    std::string all, markers, props, intros, order_text;
    for (size_t i = 0; i < order.size(); ++i)
        order_text += (i ? ", " : "") + std::to_string(order[i]);
    for (size_t l = 0; l < levels.size(); ++l) {
        const int li = static_cast<int>(l);
        // The authored index stays in the name, so a test can still recognise a level after
        // LevelsOrder has moved it.
        all += "            - Name: Authored" + std::to_string(l) + "\n              All:\n";
        intros += "      - name: Intro" + std::to_string(l) + "\n        active: false\n";
        for (size_t o = 0; o < levels[l].size(); ++o) {
            const ObjDef& s = levels[l][o];
            const int oi = static_cast<int>(o);
            all += "                - type: " + s.type + "\n";
            all += "                  SwitchPlayer: " +
                   std::string(s.switch_player ? "true" : "false") + "\n";
            all += "                  PositionRef: Markers/" + position_ref(li, oi) + "\n";
            // Each objective of a level gets its own place and yaw, so a test can tell whose
            // reference was used. Level 0, objective 1 lies at (10, 0, 7) with yaw 40 and tilt 5.
            markers += "      - name: " + position_ref(li, oi) + "\n        position: [" +
                       std::to_string(100 * l + 10 * o) + ", 0, 7]\n        rotation: [" +
                       (o == 0 ? "-8" : "5") + ", " + std::to_string(30 + 10 * o) + ", 0]\n";
            all += "                  AsociatedObjects:\n";
            // Swaps the final line break for " []" and a new one, so that an objective without
            // entries has an explicit empty list instead of a key with no value.
            if (s.enemies == 0 && s.props == 0) all.replace(all.size() - 1, 1, " []\n");
            // Enemies are written before props, so enemy e is entry e and prop p is entry enemies
            // + p. With two enemies, the first prop is entry 2.
            for (int e = 0; e < s.enemies; ++e) {
                all += "                    - {Template: enemy, AObject: Markers/" +
                       marker(li, oi, e) +
                       ", DisableOnNext: " + (s.disable_on_next ? "true" : "false") + "}\n";
                markers += "      - name: " + marker(li, oi, e) + "\n        position: [" +
                           std::to_string(e) + ", 0, " + std::to_string(o) + "]\n";
            }
            for (int p = 0; p < s.props; ++p) {
                // Without a Template the entry stands for the scene object itself, which is
                // switched on and off instead of copied.
                all += "                    - {AObject: Props/" + prop(li, oi, p) +
                       ", DisableOnNext: " + (s.disable_on_next ? "true" : "false") + "}\n";
                props += "      - name: " + prop(li, oi, p) + "\n        active: false\n";
            }
        }
    }
    if (markers.empty()) markers = "      - name: Nothing\n";
    // Keeps at least one child under "Props", as the fixed text below writes its "children:" key
    // in any case.
    if (props.empty()) props = "      - name: Nothing\n";
    // The pieces built above carry the indentation of the place they are pasted into, so a change
    // of nesting here needs the same change there. extra_objects comes last and must bring its own
    // two-space indentation to be read as top-level objects.
    return R"(
templates:
  enemy:
    name: Enemy
    components: [AIController]
objects:
  - name: UI
    tag: UI
    components:
      - Canvas
      - AudioSource: {play_on_awake: false}
      - RX19_Game_Controller:
          PlayButton: UI/Play
          MobileControls: UI
          ContinueBtn: UI/Continue
          Missionhandler: Mission
          enemy_Killed: UI/Kills
    children:
      - name: Play
      - name: Continue
      - name: Kills
        components: [Text]
  - name: MainCamera
    tag: MainCamera
    components:
      - RX19_Panels_Handler: {PauseBtn: MainCamera/Pause, successPanel: MainCamera/Success}
      - AudioSource: {play_on_awake: false}
      - VignetteEffect: {enabled: false}
      - ThirdPersonCamera
    children:
      - name: Pause
      - name: Success
        active: false
  - name: Player
    tag: Player
    components: [CharacterMotor, Animator]
  - name: Mission
    components:
      - RX19_Mission_Handler:
          MH: Mission
          Player: Player
          MCamera: MainCamera
          IntroLevels: [)" +
           [&] {
               std::string s;
               // Gives a list such as "Mission/Intro0, Mission/Intro1", one path for each intro
               // object written under Mission.
               for (size_t l = 0; l < levels.size(); ++l)
                   s += (l ? ", " : "") + std::string("Mission/Intro") + std::to_string(l);
               return s;
           }() +
           R"(]
      - KTOne_ObjectiveHandler:
          toFade: Fade
          TargetText: Hud/Target
          Total_EnemyText: Hud/Total
          lastcheckpointtext: Hud/Panel/Message
          LevelsOrder: [)" +
           order_text + R"(]
          AllObjectives:
)" + all + R"(    children:
)" + intros +
           R"(
  - name: Fade
    active: false
    components:
      - Image: {color: [0, 0, 0, 0]}
  - name: Hud
    children:
      - name: Target
        components: [Text]
      - name: Total
        components: [Text]
      - name: Panel
        active: false
        children:
          - name: Message
            components: [Text]
  - name: Markers
    children:
)" + markers +
           R"(
  - name: Props
    children:
)" + props +
           extra_objects;
}

class ObjectiveScene : public testing_support::GameFixture {
  protected:
    // CurrLevelIndex and CurrentMode have to be set before this call, because the first frame
    // already reads them. Tests that load more than once fetch their references again after each
    // load.
    void load(const std::vector<LevelDef>& levels, std::vector<int> order = {},
              const std::string& extra_objects = "") {
        load_scene_text(objective_scene(levels, std::move(order), extra_objects));
        step();  // first frame: every start step has run
    }

    KTOne_ObjectiveHandler& handler() { return *KTOne_ObjectiveHandler::instance; }
    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        // A misspelled path fails the test with the path in the message, where a returned null
        // would be dereferenced by the caller.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    /// Live copies of the enemy template.
    std::vector<engine::Object*> enemies() {
        std::vector<engine::Object*> out;
        for (engine::Object* o : rt().all_objects())
            if (o->name() == "Enemy" && !o->destroy_pending()) out.push_back(o);
        return out;
    }
    // The copy has to be spawned and carry an AIController, as both are dereferenced directly;
    // check Instanced first where a spawn is in doubt.
    kit::AIController& ai(engine::ObjectRef copy) {
        return *copy->get_component<kit::AIController>();
    }
    // Looks in the level being played, not in the authored one. A wrong index throws through at()
    // instead of reading past the list.
    AssociatedObject& entry(int objective, int e) {
        return handler()
            .AllObjectives.at(static_cast<size_t>(handler().currentLevel))
            .All.at(static_cast<size_t>(objective))
            .AsociatedObjects.at(static_cast<size_t>(e));
    }
    engine::Image& fade() { return *obj("Fade").get_component<engine::Image>(); }
    bool vignette_on() {
        return obj("MainCamera").get_component<engine::VignetteEffect>()->enabled();
    }
    engine::Animator& animator() { return *obj("Player").get_component<engine::Animator>(); }
    kit::CharacterMotor& motor() { return *obj("Player").get_component<kit::CharacterMotor>(); }
    /// Runs frames until the fade between objectives is over (at most `limit` real seconds).
    void finish_fade(float limit = 30.0f) {
        // The limit is in real time because the fade runs on game time: at scale 0.3 the covering
        // alone takes about 3.3 s, and at scale 0 it would not end.
        const double end = rt().real_time() + limit;
        while (handler().fading && rt().real_time() < end) step();
        ASSERT_FALSE(handler().fading) << "fade did not end";
    }
    /// Runs frames until scaled game time has advanced by seconds (at most a minute of real
    /// time: the time scale may be 0).
    void run_game_time(double seconds) {
        const double end = rt().time() + seconds;
        const double real_end = rt().real_time() + 60.0;
        while (rt().time() + 1e-6 < end && rt().real_time() < real_end) step();
        ASSERT_GE(rt().time() + 1e-6, end) << "game time stands still";
    }
};

}  // namespace objective_tests
