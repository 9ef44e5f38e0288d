// Path followers, the flight switch, herd managers, escape zones and the ragdoll switch.
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "game/combat/Activedeer1.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/Chartertwoo.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/combat/Ragggdolll.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Runs follower, herd, zone and ragdoll scripts in small scenes written inline, with physics
// installed on top of the game runtime. SetUp runs once per test, so a test that loads several
// scenes in a loop has to repeat the runtime reset, physics reset and install itself before
// loading the next one.
class Movers : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
    }
    // The reverse of SetUp: the game fixture goes down while physics is still in place, and
    // physics is reset last.
    void TearDown() override {
        GameFixture::TearDown();
        engine::Physics::reset();
    }
    // Fifty steps make a second, so a follower at speed 5 covers 5 x 0.02 = 0.1 units a step.
    static constexpr float kDt = 0.02f;
};

// The legs are 1, 1 and 1 units, then about 1.41 from C back to A. Five counter values therefore
// need some 4.4 units, or about 45 steps at 0.1 a step.
TEST_F(Movers, FollowerVisitsWaypointsInOrderThenHeadsBackToTheFirst) {
    load_scene_text(R"(
objects:
  - name: Path
    children:
      - {name: A, position: [0, 0, 1]}
      - {name: B, position: [0, 0, 2]}
      - {name: C, position: [1, 0, 2]}
  - name: Walker
    components:
      - CharterScript: {speed: 5, pathsGiven: Path}
)");
    auto* f = rt().find_path("Walker")->get_component<CharterScript>();
    std::vector<int> visited;
    // No waypoint index is -1, so the starting index 0 is recorded as a change too.
    int last = -1;
    // 400 steps allow 40 units of travel, far more than the first lap needs. The counter is
    // sampled after each step and kept only when it changes.
    for (int i = 0; i < 400; ++i) {
        step(1, kDt);
        if (f->counter != last) {
            visited.push_back(f->counter);
            last = f->counter;
        }
    }
    // Must stop the test here: the next line reads begin() + 5, which is past the end of a shorter
    // list.
    ASSERT_GE(visited.size(), 5u);
    EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 5),
              (std::vector<int>{0, 1, 2, 0, 1}));
}

// Three units at speed 5 take 0.6 s, about 30 steps. The remaining 170 show that a path with one
// point leaves the walker resting on it, without drifting or overshooting.
TEST_F(Movers, SingleWaypointIsReachedAndKept) {
    load_scene_text(R"(
objects:
  - name: Path
    children:
      - {name: A, position: [3, 0, 0]}
  - name: Walker
    components:
      - Chartertwoo: {speed: 5, pathsGiven: Path}
)");
    step(200, kDt);
    EXPECT_NEAR(rt().find_path("Walker")->position().x, 3.0f, 1e-3f);
}

// The expected distance is speed x step x scale: 5 x 0.02 x 1 = 0.1, and 5 x 0.02 x 0.3 = 0.03.
// The waypoint is 50 units off, so arriving cannot cut a step short.
TEST_F(Movers, SpeedIsPerSecondOfScaledTime) {
    struct Case {
        float scale;
        float expected;
    };
    for (Case c : {Case{1.0f, 0.1f}, Case{0.3f, 0.03f}}) {
        // Both cases load objects of the same names, so the previous scene has to be gone before
        // find_path can mean the new Walker.
        rt().reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        load_scene_text(R"(
objects:
  - name: Path
    children:
      - {name: A, position: [0, 0, 50]}
  - name: Walker
    components:
      - CharterScript: {speed: 5, pathsGiven: Path}
)");
        step(1, kDt);  // starts, and moves once
        // Measured from here, after the starting step, so the difference covers exactly one step.
        const float z0 = rt().find_path("Walker")->position().z;
        // Changed after the first step, so the measured step alone tells the two cases apart.
        rt().set_time_scale(c.scale);
        step(1, kDt);
        EXPECT_NEAR(rt().find_path("Walker")->position().z - z0, c.expected, 1e-4f)
            << "time scale " << c.scale;
    }
}

// Both the name and the distance decide. The boxes are 0.2 deep, so their near faces lie at 4.9,
// 6.9 and 1.9; the Rock is the closest of the three and still does not stop the walker.
TEST_F(Movers, ABlockerAheadStopsTheFollowerOnlyWithinSixUnits) {
    struct Case {
        std::string name;
        float distance;
        bool stops;
    };
    for (const Case& c : {Case{"pasted__polySurface1", 5.0f, true},
                          Case{"pasted__polySurface1", 7.0f, false}, Case{"Rock", 2.0f, false}}) {
        rt().reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        load_scene_text(R"(
objects:
  - name: Path
    children:
      - {name: A, position: [0, 0, 50]}
  - name: Walker
    components:
      - CharterScript: {speed: 5, pathsGiven: Path}
  - name: )" + c.name + R"(
    position: [0, 0, )" +
                        std::to_string(c.distance) + R"(]
    components:
      - BoxCollider: {size: [1, 1, 0.2]}
)");
        // A free walker has moved about 0.2 by now, and a blocked one has not moved. The limit of
        // 0.05 is half a step, so a single step taken counts as not stopped. At 7 units the near
        // face is still more than 6 away after both steps.
        step(2, kDt);
        const float z = rt().find_path("Walker")->position().z;
        EXPECT_EQ(z < 0.05f, c.stops) << c.name << " at " << c.distance << ": z " << z;
    }
}

// Level content lives under one parent: a blocker there stops a follower there too, and the
// follower's own parts do not.
TEST_F(Movers, ABlockerUnderTheSameParentStopsAVehicleWithPartsOfItsOwn) {
    // The second round swaps nothing but the name of the box ahead, so a difference in where the
    // truck ends up comes from the name.
    for (bool blocker : {true, false}) {
        SCOPED_TRACE(blocker ? "a blocker ahead" : "a rock ahead");
        rt().reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        // The Bumper is a child with its own collider, 2.0 to 2.4 ahead of the truck's origin and
        // so well within six units. If the truck took its own parts for obstacles, it would not
        // drive in either round.
        load_scene_text(R"(
objects:
  - name: Groups
    children:
      - name: Road
        children:
          - {name: W0, position: [0, 0, 50]}
      - name: Truck
        components:
          - BoxCollider: {size: [2, 1.6, 4], center: [0, 0.8, 0]}
          - Rigidbody: {is_kinematic: true, use_gravity: false}
          - CharterScript: {speed: 5, pathsGiven: Groups/Road, frontoffSets: [0, 0.8, 0]}
        children:
          - name: Bumper
            position: [0, 0.5, 2.2]
            components:
              - BoxCollider: {size: [2, 0.4, 0.4]}
      - name: )" + std::string(blocker ? "pasted__polySurface1" : "Rock") +
                        R"(
        position: [0, 0, 10]
        components:
          - BoxCollider: {size: [2.4, 3, 6], center: [0, 1.5, 0]}
)");
        step(200, kDt);  // 4 s: 20 units of road at full speed
        const float z = rt().find_path("Groups/Truck")->position().z;
        // The obstacle is 6 deep and centred on z 10, so its near face is at 7 and the truck's
        // origin should halt at 7 - 6 = 1. The tolerance covers a little more than one step of
        // 0.1.
        if (blocker) {
            EXPECT_NEAR(z, 1.0f, 0.15f);  // stopped 6 units short of the blocker's near face
        } else {
            // The rock's far face is at z 13, so a truck past 15 has gone right through it.
            EXPECT_GT(z, 15.0f);  // anything else is driven through
        }
    }
}

// Each deer has two followers, Chartertwoo on and CharterScript off; the alert swaps them, starts
// the Run state and freezes the body. The Herd object holds the list of deer in an Activedeer1
// that starts disabled, and the test raises the alert by hand in place of a shot.
TEST_F(Movers, MediumHitSendsTheRestOfTheHerdRunning) {
    load_scene_text(R"(
objects:
  - name: Herd
    components:
      - Activedeer1: {enabled: false, deers: [Deer0, Deer1, Deer2, Deer3]}
  - name: Deer0
    tag: Enemy
    components:
      - Rigidbody: {use_gravity: false}
      - CapsuleCollider
      - Animator: {states: [Idle, Run]}
      - RUVKane_CharacterHealth: {ActiveColl: Herd}
      - Chartertwoo
      - CharterScript: {enabled: false}
      - Activedeer1
  - name: Deer1
    tag: Enemy
    position: [5, 0, 0]
    components:
      - Rigidbody: {use_gravity: false}
      - Animator: {states: [Idle, Run]}
      - RUVKane_CharacterHealth
      - Chartertwoo
      - CharterScript: {enabled: false}
      - Activedeer1
  - name: Deer2
    tag: Enemy
    position: [10, 0, 0]
    components:
      - Rigidbody: {use_gravity: false}
      - Animator: {states: [Idle, Run]}
      - RUVKane_CharacterHealth
      - Chartertwoo
      - CharterScript: {enabled: false}
      - Activedeer1
  - name: Deer3
    tag: Enemy
    position: [15, 0, 0]
    components:
      - Rigidbody: {use_gravity: false}
      - Animator: {states: [Idle, Run]}
      - RUVKane_CharacterHealth
      - Chartertwoo
      - CharterScript: {enabled: false}
      - Activedeer1
)");
    step(1, kDt);
    // The hit deer's herd alert, as the health component does it on a medium hit.
    auto* hit = rt().find_path("Deer0")->get_component<RUVKane_CharacterHealth>();
    // Marks Deer0 as the one that was hit, which is why the manager is expected to pass it over.
    hit->IsDeath = true;
    auto* manager = rt().find_path("Herd")->get_component<Activedeer1>();
    // The deer carry Activedeer1 as well, but the test raises this flag on the Herd's alone,
    // before enabling it, so it acts as the manager as soon as it runs.
    manager->Isactivemanger = true;
    manager->set_enabled(true);
    step(1, kDt);
    for (int i = 0; i < 4; ++i) {
        engine::Object* deer = rt().find_path("Deer" + std::to_string(i));
        // The checks below compare with this value instead of asserting true, so the same lines
        // prove the change on Deer1 to Deer3 and its absence on Deer0.
        const bool runs = i != 0;
        EXPECT_EQ(deer->get_component<CharterScript>()->enabled(), runs) << i;
        EXPECT_EQ(deer->get_component<Chartertwoo>()->enabled(), !runs) << i;
        EXPECT_EQ(deer->get_component<engine::Animator>()->current_state() == "Run", runs) << i;
        // Compared as a whole mask: X, Z and rotation are frozen and Y stays free. One bit more or
        // less fails for a running deer.
        const int frozen = deer->get_component<engine::Rigidbody>()->constraints;
        EXPECT_EQ(frozen == (engine::RigidbodyConstraints::FreezePositionX |
                             engine::RigidbodyConstraints::FreezePositionZ |
                             engine::RigidbodyConstraints::FreezeRotation),
                  runs)
            << i;
    }
    // One line for each deer sent running, none for Deer0.
    EXPECT_EQ(log.count("Runnn Deer"), 3);
    // Enabling the manager again does not start it a second time.
    manager->set_enabled(false);
    manager->set_enabled(true);
    step(1, kDt);
    EXPECT_EQ(log.count("Runnn Deer"), 3);
}

// The zone reaches 2 units from the origin each way, and the three animals start well outside it.
// They are moved in one at a time: an untagged one, a first Enemy, then a second.
TEST_F(Movers, EscapeZoneFailsTheLevelOnceForAnEnemy) {
    load_scene_text(R"(
objects:
  - name: Dialogs
    components:
      - AudioSource
      - RX19_Panels_Handler: {failedPanel: Failed, PauseBtn: Pause}
  - name: Failed
    active: false
  - name: Pause
  - name: GameFailedd
    position: [0, 0, 0]
    components:
      - BoxCollider: {size: [4, 4, 4], is_trigger: true}
      - Activedeer1
  - name: Cow
    position: [0, 0, -10]
    components:
      - Rigidbody: {is_kinematic: true}
      - SphereCollider
  - name: Deer
    tag: Enemy
    position: [0, 0, -20]
    components:
      - Rigidbody: {is_kinematic: true}
      - SphereCollider
  - name: Deer2
    tag: Enemy
    position: [0, 0, -30]
    components:
      - Rigidbody: {is_kinematic: true}
      - SphereCollider
)");
    // Lets the scene start with the zone empty, so the later moves count as entering.
    step(2, kDt);
    // The Cow has a body and a collider like the deer but no Enemy tag, so being inside must not
    // fail the level.
    rt().find_path("Cow")->set_position({0, 0, 0});
    step(3, kDt);
    EXPECT_EQ(log.count("Failllllll"), 0);
    rt().find_path("Deer")->set_position({0, 0, 0.5f});
    step(3, kDt);
    EXPECT_EQ(log.count("Failllllll"), 1);
    // The zone's failure reaches the panels handler, which opens the object named in failedPanel.
    EXPECT_TRUE(rt().find_path("Failed")->active_self());
    rt().set_time_scale(1.0f);  // the dialog stopped time; run the world on to try again
    // A second Enemy enters while the first is still inside; the count must stay at 1.
    rt().find_path("Deer2")->set_position({0, 0, -0.5f});
    step(3, kDt);
    EXPECT_EQ(log.count("Failllllll"), 1);
}

// The scene gives the bone a plain Rigidbody and CapsuleCollider, so the kinematic, trigger and
// disabled state checked first is the work of Ragggdolll.
TEST_F(Movers, RagdollBonesAreAnimatedUntilSwitchedToPhysics) {
    load_scene_text(R"(
objects:
  - name: Body
    components:
      - Ragggdolll: {deers: [Body/Bone]}
    children:
      - name: Bone
        components:
          - Rigidbody
          - CapsuleCollider
)");
    step(1, kDt);
    engine::Object* bone = rt().find_path("Body/Bone");
    auto* body = bone->get_component<engine::Rigidbody>();
    auto* capsule = bone->get_component<engine::CapsuleCollider>();
    EXPECT_TRUE(body->is_kinematic);
    EXPECT_TRUE(capsule->is_trigger());
    EXPECT_FALSE(capsule->enabled());
    // No step follows the call: the switch has to take effect on the body and the collider at
    // once.
    rt().find_path("Body")->get_component<Ragggdolll>()->ACtiveraggDoll();
    EXPECT_FALSE(body->is_kinematic);
    EXPECT_FALSE(capsule->is_trigger());
    EXPECT_TRUE(capsule->enabled());
}

}  // namespace
