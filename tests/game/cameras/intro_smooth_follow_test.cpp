// The damped follow camera that the intro sequencers drive.
#include <gtest/gtest.h>

#include "engine/core/math.hpp"
#include "game/cameras/SmoothFollow.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Distance and height keep their defaults of 10 and 5, on which the expected positions rest.
class IntroSmoothFollow : public testing_support::GameFixture {
  protected:
    engine::Object* target = nullptr;
    engine::Object* cam = nullptr;
    SmoothFollow* follow = nullptr;

    // The camera starts 24 units behind the target and level with it, so yaw, height and distance
    // all have to change before it comes to rest.
    void make(SmoothFollowUpdateMode mode) {
        target = &make_object("Target");
        target->set_position({3.0f, 1.0f, 4.0f});  // facing world forward (+z)
        cam = &make_object("Cam");
        cam->set_position({3.0f, 1.0f, -20.0f});
        follow = cam->add_component<SmoothFollow>();
        follow->target = target;
        // The offset turns the view from the target's +z heading to +x. The camera stands behind
        // that view, at x = 3 - 10 = -7.
        follow->X = 90.0f;
        follow->Mode = mode;
    }
};

class IntroSmoothFollowModes : public IntroSmoothFollow,
                               public ::testing::WithParamInterface<SmoothFollowUpdateMode> {};

TEST_P(IntroSmoothFollowModes, YawOffsetOf90SettlesOnTheTargetsLeftLookingAtIt) {
    make(GetParam());
    // Long enough for the damping to bring the remaining error below the 0.01 tolerance in both
    // update modes.
    run_for(8.0f);
    const engine::Vec3 p = cam->position();
    EXPECT_NEAR(p.x, 3.0f - 10.0f, 1e-2f);  // 10 units on the -x side
    EXPECT_NEAR(p.y, 1.0f + 5.0f, 1e-2f);   // 5 above
    EXPECT_NEAR(p.z, 4.0f, 1e-2f);
    const engine::Vec3 to_target = glm::normalize(target->position() - p);
    EXPECT_NEAR(glm::dot(cam->forward(), to_target), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(BothModes, IntroSmoothFollowModes,
                         ::testing::Values(SmoothFollowUpdateMode::Late,
                                           SmoothFollowUpdateMode::Fixed));

TEST_F(IntroSmoothFollow, EasesTowardTheWantedYawAndHeightRatherThanJumping) {
    make(SmoothFollowUpdateMode::Late);
    // The resting place is x = -7, y = 6. Yaw and height are damped, but the horizontal distance
    // is not: it goes from 24 to 10 within this single frame.
    step();
    // After one frame the camera is still well away from its resting place on the left.
    EXPECT_GT(cam->position().x, -5.0f);
    EXPECT_LT(cam->position().y, 5.0f);
    EXPECT_NEAR(glm::length(engine::Vec2(cam->position().x - 3.0f, cam->position().z - 4.0f)),
                10.0f,
                1e-3f);  // always at the horizontal distance
}

TEST_F(IntroSmoothFollow, WithoutATargetNothingMovesAndCameraSwitchChangesNothing) {
    make(SmoothFollowUpdateMode::Late);
    // CameraSwitch is handed a valid target and new values, yet without a current target it must
    // take over none of them.
    follow->target = nullptr;
    follow->CameraSwitch(target, 3.0f, 4.0f);
    step(10);
    EXPECT_EQ(cam->position(), engine::Vec3(3.0f, 1.0f, -20.0f));
    EXPECT_FLOAT_EQ(follow->distance, 10.0f);
    EXPECT_FLOAT_EQ(follow->height, 5.0f);
    EXPECT_EQ(follow->target.get(), nullptr);
}

TEST_F(IntroSmoothFollow, StandsStillWhileTimeIsStopped) {
    make(SmoothFollowUpdateMode::Late);
    // Five frames leave the camera still on its way. One already at rest would stand still even
    // with time running, and the check would prove nothing.
    step(5);
    const engine::Vec3 before = cam->position();
    rt().set_time_scale(0.0f);
    step(30);
    EXPECT_NEAR(glm::length(cam->position() - before), 0.0f, 1e-5f);
}

}  // namespace
