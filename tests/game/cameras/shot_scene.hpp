/*
 * Turns a small settings struct into scene text and wraps the loaded scene in a fixture that can
 * shoot and wait for the bullet. A test calls load() first, since the accessors look objects up by
 * path in the running scene; it may then change component fields, fire with shoot(), and call
 * fly() to step frames until the landing shows up in the log. References inside the text are
 * object paths, so renaming an object means changing the paths that point to it and the lookups in
 * the tests.
 */
#pragma once
// A small gameplay scene for the shot presentation: the player with its rifle and camera rig
// (the main camera, Objectscontt.Mcam), the object tagged "MainCamera" with the dialogs and
// screen effects, the bullet camera with its bullet model (and the cover that keeps the scope
// picture and the controls off during its flight), the HUD's hit mark and kill confirmation,
// two enemies 20 units ahead and aside, and an objective handler whose level has one or two
// kill objectives.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/Bullet_Anim.hpp"
#include "game/cameras/LastBulletHitt.hpp"
#include "game/cameras/killing_shot_rule.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/combat/kit_bindings.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/support/game_fixture.hpp"

namespace shot_tests {

// The defaults describe a scene in which a shot at Enemy1 can start the bullet camera: one kill
// objective, running mechanics and a marker template for the gun.
struct SceneSpec {
    int kill_objectives = 1;   // the second one holds Enemy2
    bool started = true;       // the objective mechanics are running
    float speed = 0.5f;        // bullet camera, units per rendered frame
    float speedbullet = 1.0f;  // bullet model, units per rendered frame
    // When false, the gun's hitposs is written as null, so the rifle has no marker template.
    bool marker_template = true;
};

// Builds the text by joining raw string pieces around the variable values. The line breaks and
// leading spaces inside the pieces belong to the scene's structure, so reformatting them changes
// which object a key belongs to.
inline std::string shot_scene(const SceneSpec& s) {
    // The indentation matches the "All:" list at the very end of the text, where this string is
    // appended.
    std::string objectives =
        "                - {type: Kill, AsociatedObjects: [{AObject: Enemy1}]}\n";
    // Adds a second objective but leaves the handler's "Enemies: 1" as written; a test that needs
    // another number sets it after load().
    if (s.kill_objectives > 1)
        objectives += "                - {type: Kill, AsociatedObjects: [{AObject: Enemy2}]}\n";
    // Writes one enemy whose references all start with its own name, so Enemy1 and Enemy2 each use
    // their own Spine, Bar and Path. Its Health of 20 is the highest value in the rule table that
    // still starts the bullet camera for the last enemy.
    auto enemy = [](const std::string& name, const std::string& pos) {
        return "  - name: " + name + R"(
    tag: Enemy
    position: )" +
               pos + R"(
    components:
      - CapsuleCollider: {center: [0, 1, 0], radius: 0.4, height: 2}
      - Rigidbody: {is_kinematic: true, use_gravity: false}
      - Animator
      - CharacterMotor: {aim_bones: [)" +
               name + R"(/Spine]}
      - AIController: {notice_distance: 0, sight_distance: 0}
      - RUVKane_CharacterHealth: {Health: 20, bar: )" +
               name + R"(/Bar}
      - CharterScript: {pathsGiven: )" +
               name + R"(/Path}
    children:
      - name: Spine
        position: [0, 1.2, 0]
      - name: Bar
      - name: Path
)";
    };
    // Rig starts active while BulletCam and BulletPlayer start inactive; the tests detect the
    // bullet camera by these states swapping. The marker choice is wrapped in std::string because
    // two plain character literals cannot be joined with +.
    return R"(
templates:
  marker:
    name: HitMarker
    tag: hitttposss
  blood:
    name: Blood
objects:
  - name: UI
    tag: UI
    components:
      - Canvas
      - AudioSource: {play_on_awake: false}
      - RX19_Game_Controller: {PlayButton: UI/Play, MobileControls: UI, ContinueBtn: UI/Continue, enemy_Killed: UI/Kills}
    children:
      - name: Play
      - name: Continue
      - name: Kills
        components: [Text]
  - name: MainCamera
    tag: MainCamera
    components:
      - AudioSource: {play_on_awake: false}
      - RX19_Panels_Handler: {PauseBtn: MainCamera/Pause, successPanel: MainCamera/Success, failedPanel: MainCamera/Failed}
      - VignetteEffect: {enabled: false}
      - GrayscaleEffect: {enabled: false}
      - BlurEffect: {enabled: false}
    children:
      - name: Pause
      - name: Success
        active: false
      - name: Failed
        active: false
  - name: Hud
    components: [Canvas]
    children:
      - name: Aim
        active: false
        components: [Image]
      - name: Target
        components: [Text]
      - name: Total
        components: [Text]
      - name: Message
        active: false
        children:
          - name: Text
            components: [Text]
      - name: Scope
        active: false
        components: [Image]
      - name: Controls
  - name: Feedback
    components:
      - Canvas
      - ShotFeedback: {hit_mark: Feedback/Mark, kill_text: Feedback/Kill}
    children:
      - name: Mark
        active: false
        components: [Image]
      - name: Kill
        active: false
        components: [Text]
  - name: Fade
    active: false
    components:
      - Image: {color: [0, 0, 0, 0]}
  - name: Objects
    tag: objconn
    components:
      - Objectscontt: {Mcam: Rig, Bulletcam: BulletCam, playerr: BulletPlayer}
  - name: Player
    tag: Player
    components:
      - CapsuleCollider: {center: [0, 1, 0], radius: 0.4, height: 2}
      - CharacterMotor: {weapons: [null, Player/Rifle]}
      - PlayerController: {camera: Rig}
    children:
      - name: Rifle
        components:
          - Gun: {damage: 30, fire_interval: 0.1, hitposs: )" +
           std::string(s.marker_template ? "marker" : "null") + R"(}
  - name: Rig
    components:
      - Camera
      - ThirdPersonCamera: {target: Player, AimImg: Hud/Aim}
  - name: BulletCam
    active: false
    position: [0, 1.6, -2]
    components:
      - AudioSource: {play_on_awake: false}
      - Bullet_Anim: {speed: )" +
           engine::format_number(s.speed) +
           ", speedbullet: " + engine::format_number(s.speedbullet) +
           R"(, bullet: BulletCam/Bullet}
    children:
      - name: Bullet
        position: [0, 0, 0.5]
        components:
          - SphereCollider: {radius: 0.05}
          - Rigidbody: {is_kinematic: true, use_gravity: false}
          - LastBulletHitt: {bulletcam: BulletCam, bloodd: blood, bulleteffect: BulletCam/Bullet/Trail}
        children:
          - name: Trail
  - name: BulletPlayer
    active: false
    components:
      - BulletViewCover: {hide: [Hud/Scope, Hud/Controls]}
)" + enemy("Enemy1", "[0, 0, 20]") +
           enemy("Enemy2", "[6, 0, 20]") + R"(
  - name: Mission
    components:
      - KTOne_ObjectiveHandler:
          toFade: Fade
          TargetText: Hud/Target
          Total_EnemyText: Hud/Total
          lastcheckpointtext: Hud/Message/Text
          LevelsOrder: [0]
          Started: )" +
           (s.started ? "true" : "false") + R"(
          Enemies: 1
          AllObjectives:
            - Name: Test
              All:
)" + objectives;
}

class ShotFixture : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The reset comes before the install so that each test begins with an empty physics world.
        engine::Physics::reset();
        engine::Physics::install();
    }
    void TearDown() override {
        GameFixture::TearDown();
        // Physics is reached through static calls and outlives the fixture object, so it is
        // cleared here for the next test.
        engine::Physics::reset();
    }
    // The one step lets the components start, so that values a test sets afterwards are not
    // overwritten by start code.
    void load(const SceneSpec& s = {}) {
        load_scene_text(shot_scene(s));
        step(1);
    }
    // Also finds inactive objects such as BulletCam. An unknown path throws with the path in the
    // message, which fails the test at the lookup rather than at a null pointer later.
    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    kit::PlayerController& pc() { return *obj("Player").get_component<kit::PlayerController>(); }
    KTOne_ObjectiveHandler& objectives() {
        return *obj("Mission").get_component<KTOne_ObjectiveHandler>();
    }
    // Accepts any object path that carries the health component, not just an enemy; the rule test
    // passes its "Prop".
    RUVKane_CharacterHealth& health(const std::string& enemy) {
        return *obj(enemy).get_component<RUVKane_CharacterHealth>();
    }
    // Gives the Image component, whose enabled flag is separate from the active state of its
    // object: Hud/Aim starts inactive with its image enabled.
    engine::Image& aim_image() { return *obj("Hud/Aim").get_component<engine::Image>(); }
    /// Aims at the middle of an object's body and fires once through the real shot resolution.
    bool shoot(const std::string& path) {
        // One unit above the object's origin is the centre of the capsule, so Enemy1 at (0, 0, 20)
        // is aimed at in (0, 1, 20).
        pc().aim_at(obj(path).position() + engine::Vec3{0.0f, 1.0f, 0.0f});
        return pc().fire_once();
    }
    /// Frames until the bullet has landed (or max frames).
    int fly(int max_frames = 200) {
        // Counting first keeps landings from earlier shots out of the result.
        const int before = log.count("Hittt buttle To Bottle");
        for (int i = 1; i <= max_frames; ++i) {
            step(1);
            if (log.count("Hittt buttle To Bottle") > before) return i;
        }
        // No landing line appeared within max_frames. A landing in the first step returns 1, so -1
        // cannot be mistaken for a frame number.
        return -1;
    }
};

}  // namespace shot_tests
