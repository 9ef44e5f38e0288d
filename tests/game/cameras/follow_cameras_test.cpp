// Orbit, follow, wall-avoiding and turntable cameras.
#include <gtest/gtest.h>

#include "engine/core/input.hpp"
#include "engine/physics/physics.hpp"
#include "game/cameras/CamFollow.hpp"
#include "game/cameras/CamMovement.hpp"
#include "game/cameras/CameraRotate.hpp"
#include "game/cameras/MovementCamera.hpp"
#include "game/cameras/rotation.hpp"
#include "game/cameras/wallDetcZ.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Puts input and physics, which are global to the process, into a known state around each test, so
// that a held button or a leftover collider cannot reach the next one.
class FollowCameras : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Input::reset();
        engine::Physics::reset();
        engine::Physics::install();
    }
    void TearDown() override {
        engine::Input::reset();
        GameFixture::TearDown();
        // Physics goes last, so it is still in place while the base fixture takes its own state
        // down.
        engine::Physics::reset();
    }
    int count_named(const std::string& name) {
        int n = 0;
        // Adds the comparison as 0 or 1. The search covers all objects, including ones that no
        // component refers to any more.
        for (engine::Object* o : rt().all_objects()) n += o->name() == name;
        return n;
    }
};

TEST_F(FollowCameras, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, expected;
    };
    // -370 and 370 are brought back by one full turn to -10 and 10, which are in range. 85 and -90
    // need no turn and are cut to the limits.
    for (Case c : {Case{-370.0f, -10.0f}, Case{85.0f, 80.0f}, Case{370.0f, 10.0f},
                   Case{-90.0f, -80.0f}, Case{30.0f, 30.0f}})
        EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(c.angle, -80.0f, 80.0f), c.expected) << c.angle;
}

TEST_F(FollowCameras, OrbitWithoutTargetMakesOneCamTargetInFrontPerEnableWhileMissing) {
    auto& cam = make_object("Cam");
    cam.set_position({0, 0, 0});
    auto* orbit = cam.add_component<CameraRotate>();
    // The target is made when the component is enabled and running, so one frame must pass before
    // it can be counted.
    step();
    ASSERT_EQ(count_named("Cam Target"), 1);
    // The camera stands at the origin without rotation, so in front of it means 5 units along +z.
    EXPECT_NEAR(orbit->targetObject->position().z, 5.0f, 1e-4f);
    orbit->set_enabled(false);
    orbit->set_enabled(true);  // the reference is set now: nothing new
    EXPECT_EQ(count_named("Cam Target"), 1);
    // Only the reference is cleared; the first "Cam Target" stays in the scene. The next enable
    // makes another, which is why the count becomes 2.
    orbit->targetObject = nullptr;
    orbit->set_enabled(false);
    orbit->set_enabled(true);
    EXPECT_EQ(count_named("Cam Target"), 2);
}

TEST_F(FollowCameras, OrbitDragStopsPitchAtTheLimitAndWheelKeepsTheMaximum) {
    auto& target = make_object("Target");
    auto& cam = make_object("Cam");
    cam.set_position({0, 0, -20});
    auto* orbit = cam.add_component<CameraRotate>();
    orbit->targetObject = engine::ObjectRef(&target);
    // Matches the camera's real distance of 20 from the target, which is also the maximum the
    // wheel must respect below.
    orbit->averageDistance = 20.0f;
    step();
    engine::Input::set_mouse_button(0, true);
    engine::Input::set_axis("Mouse Y", -50.0f);  // drag far down: pitch up past the limit
    // Twenty frames at this rate push far past the limit, so the angle must rest at exactly 80.
    step(20);
    EXPECT_FLOAT_EQ(orbit->yDeg, 80.0f);
    // The drag ends before the wheel is turned, so the second half tests the zoom alone.
    engine::Input::set_mouse_button(0, false);
    engine::Input::set_axis("Mouse Y", 0.0f);
    engine::Input::set_axis("Mouse ScrollWheel", -1.0f);  // zoom out at the maximum
    step(10);
    EXPECT_FLOAT_EQ(orbit->desiredDistance, 20.0f);
}

TEST_F(FollowCameras, IdleWithTheTurnSwitchedOffStillEasesTowardTheGoal) {
    auto& target = make_object("Target");
    auto& cam = make_object("Cam");
    cam.set_position({0, 0, -5});
    auto* orbit = cam.add_component<CameraRotate>();
    orbit->targetObject = engine::ObjectRef(&target);
    // Switched off before the first frame, so no automatic turn can slip in before xDeg is noted.
    orbit->rotateOnOff = 0.0f;
    step();
    const float x = orbit->xDeg;
    orbit->yDeg = 30.0f;  // a goal away from the present rotation
    // Easing closes in on the goal by degrees instead of jumping, hence the many frames and the
    // half-degree tolerance.
    step(200);
    EXPECT_FLOAT_EQ(orbit->xDeg, x);                       // no automatic turn
    EXPECT_NEAR(cam.euler_angles_world().x, 30.0f, 0.5f);  // eased to the goal
    orbit->rotateOnOff = 1.0f;
    step(200);
    EXPECT_GT(orbit->xDeg, x);  // idle for more than 1 unit: the turn starts
}

TEST_F(FollowCameras, WallDetectionPullsTheCameraInFrontOfAWall) {
    struct Case {
        bool wall;
        float expected;
    };
    for (Case c : {Case{false, 5.0f}, Case{true, 2.0f}}) {
        // Both cases share one test body, so the objects and colliders of the first must go before
        // the second is built.
        rt().reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        auto& parent = make_object("Parent");
        auto& cam = make_object("Cam", &parent);
        auto* wall = cam.add_component<wallDetcZ>();
        if (c.wall) {
            auto& w = make_object("Wall");
            // The box is 0.2 thick and centred at -2.1, so its near face lies at z = -2.0. That
            // gives the expected distance of 2 from the parent at the origin.
            w.set_position({0, 0, -2.1f});
            w.add_component<engine::BoxCollider>()->size = {10, 10, 0.2f};
            // -1 has every bit set, so the wall's layer is included whatever it is.
            wall->lineOfSightMask = -1;
        }
        // The camera takes time to settle at its distance, so three seconds pass before it is
        // measured.
        run_for(3.0f);
        EXPECT_NEAR(glm::length(cam.position() - parent.position()), c.expected, 0.05f)
            << (c.wall ? "wall" : "no wall");
    }
}

TEST_F(FollowCameras, FollowWithoutTargetWarnsEveryFrameAndStays) {
    auto& o = make_object("Follower");
    o.add_component<CamFollow>();
    step(3);
    EXPECT_EQ(log.count("Missing target ref !"), 3);
    EXPECT_EQ(o.position(), engine::Vec3(0.0f));
}

TEST_F(FollowCameras, FollowInLocalSpaceAppliesTheTargetsRotation) {
    auto& t = make_object("T");
    t.set_position({1, 0, 0});
    t.set_rotation(engine::euler(0, 90, 0));
    auto& o = make_object("Follower");
    auto* f = o.add_component<CamFollow>();
    f->target = engine::ObjectRef(&t);
    f->offsetPosition = {0, 0, 2};
    step();
    // A quarter turn about y carries the offset (0, 0, 2) to (2, 0, 0), and the target's own x of
    // 1 makes 3.
    EXPECT_NEAR(o.position().x, 3.0f, 1e-4f);
    f->offsetPositionSpace = CamFollowSpace::World;
    step();
    // In world space the target's rotation is ignored, so the offset stays on z and gives 0 + 2.
    EXPECT_NEAR(o.position().z, 2.0f, 1e-4f);
}

TEST_F(FollowCameras, CameraInsideTwoTriggersBacksOffTwicePerStep) {
    load_scene_text(R"(
objects:
  - name: Look
    position: [0, 0, 100]
  - name: Zone1
    components:
      - BoxCollider: {size: [50, 50, 50], is_trigger: true}
  - name: Zone2
    components:
      - BoxCollider: {size: [50, 50, 50], is_trigger: true}
  - name: Cam
    components:
      - Rigidbody: {is_kinematic: true}
      - SphereCollider: {radius: 0.1}
      - CamMovement: {Parent: Look}
)");
    // The first step gets the scene going. The position is noted after it, so the difference
    // covers a single physics step.
    step(1, 0.02f);
    engine::Object* cam = rt().find_path("Cam");
    const engine::Vec3 before = cam->position();
    step(1, 0.02f);  // one physics step
    const engine::Vec3 moved = cam->position() - before;
    // Each zone reaches 25 units from the origin and so contains the camera. One trigger accounts
    // for 0.2 up and 0.2 back, and two for 0.4; handling only one of them would give half.
    EXPECT_NEAR(moved.y, 0.4f, 1e-4f);
    EXPECT_NEAR(moved.z, -0.4f, 1e-4f);
}

TEST_F(FollowCameras, TurntableTurnsTwentyDegreesPerSecondAboutItsCentre) {
    auto& centre = make_object("Centre");
    auto& cam = make_object("Cam");
    cam.set_position({10, 0, 0});
    auto* t = cam.add_component<MovementCamera>();
    t->target = engine::ObjectRef(&centre);
    // A step of zero length lets the component start and take its centre without turning yet, so
    // the angle below is counted from the full 10 units on x.
    step(1, 0.0f);  // starts: takes the centre
    run_for(4.5f);  // 90 degrees
    EXPECT_NEAR(cam.position().x, 0.0f, 0.2f);
    // A quarter turn leaves the camera on the z axis at the same radius. The absolute value leaves
    // the direction of the turn open.
    EXPECT_NEAR(std::fabs(cam.position().z), 10.0f, 0.2f);
}

TEST_F(FollowCameras, SpinIsPerRenderedFrame) {
    struct Case {
        float fps, degrees_per_second;
    };
    for (Case c : {Case{60.0f, 60.0f}, Case{30.0f, 30.0f}}) {
        rt().reset_for_tests();
        auto& o = make_object("Spinner");
        o.add_component<rotation>()->speed = 1.0f;
        // At speed 1 each frame adds one degree: 30 frames at 60 fps give 30 degrees, and 15
        // frames at 30 fps give 15. A turn scaled by time would come out the same for both.
        const int frames = static_cast<int>(c.fps * 0.5f);  // half a second: below 180 degrees
        step(frames, 1.0f / c.fps);
        EXPECT_NEAR(o.local_euler_angles().y, c.degrees_per_second * 0.5f, 0.01f) << c.fps;
    }
    rt().reset_for_tests();
    auto& unnamed = make_object("");
    unnamed.add_component<rotation>()->speed = 1.0f;
    step(10);
    EXPECT_NEAR(unnamed.local_euler_angles().y, 0.0f, 1e-4f);
}

}  // namespace
