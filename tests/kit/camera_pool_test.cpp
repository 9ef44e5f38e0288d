// The third-person camera's states, field of view, aim image and enemy flag; the object pool.
#include <gtest/gtest.h>

#include "engine/core/data.hpp"
#include "kit/minimap_marker.hpp"
#include "kit/object_pool.hpp"
#include "tests/kit/kit_fixture.hpp"

namespace kit_test {

// Drives the third-person camera through the player controller and checks what one step, or one
// direct call, does to its lens, position and flags. Zooming, aiming and the named normal state
// are requested on the player, and the camera applies them when it is stepped. Setting yaw or
// pitch on the camera itself takes effect without a step. The object pool is tested at the end, on
// its own and without a player.
class CameraTest : public KitFixture {};

TEST_F(CameraTest, FieldOfViewEasesTowardTheStateBySixTimesFrameTime) {
    engine::Object& p = player();
    auto* camera = cam().object().get_component<engine::Camera>();
    step(1);
    EXPECT_FLOAT_EQ(camera->fov, 60.0f);
    pc(p).set_zoom(true);
    step(1, 0.02f);
    // The zoom state's angle is 20, so one frame of 0.02 s gives 60 - 40 * 0.12 = 55.2.
    EXPECT_NEAR(camera->fov, 60.0f + (20.0f - 60.0f) * 6.0f * 0.02f, 1e-4f);
    engine::set_time_scale(0.1f);
    const float before = camera->fov;
    // At a time scale of 0.1 the same 0.02 s counts as 0.002 s, so the angle moves only from 55.2
    // to about 54.78.
    step(1, 0.02f);
    EXPECT_NEAR(camera->fov, before + (20.0f - before) * 6.0f * 0.002f, 1e-4f)
        << "scaled frame time";
}

TEST_F(CameraTest, AimImageIsActiveExactlyWhileAZoomStateIsUsed) {
    engine::Object& p = player();
    engine::Object& aim = make_object("Aim");
    cam().AimImg = aim.ref();
    step(1);
    EXPECT_FALSE(cam().ISSZooom);
    EXPECT_FALSE(aim.active_self());
    pc(p).set_zoom(true);
    step(1);
    EXPECT_TRUE(cam().ISSZooom);
    EXPECT_TRUE(aim.active_self());
    pc(p).set_zoom(false);
    step(1);
    EXPECT_FALSE(aim.active_self());
}

TEST_F(CameraTest, GotEnemyFollowsTheFirstColliderOfTheViewAndColoursTheCrosshair) {
    engine::Object& p = player();
    engine::Object& e = character("E", {0.0f, 0.0f, 20.0f}, "Enemy");
    // Feet are at the object's position and the capsule is 2 tall, so one unit up is the middle of
    // the body.
    pc(p).aim_at(e.position() + engine::Vec3{0.0f, 1.0f, 0.0f});
    step(1);
    EXPECT_TRUE(cam().GotEnemy) << "the player's own capsule does not hide it";
    EXPECT_EQ(cam().crosshair_color(), cam().enemy_color);
    // The wall stands halfway along the view line and becomes its first collider, though the enemy
    // has not moved.
    wall({0.0f, 1.0f, 10.0f}, {4.0f, 4.0f, 0.5f});
    step(1);
    EXPECT_FALSE(cam().GotEnemy);
    EXPECT_EQ(cam().crosshair_color(), cam().interface_color);
}

TEST_F(CameraTest, TheOrbitNeverPassesThroughThePlayersBody) {
    // The capsule spans 0.4 around the pivot's axis; seen from behind, with the near clip, the
    // camera is clear of the body from about 0.7 out.
    engine::Object& p = player();
    // The new state keeps the angle of 60 and differs in its distance of 6, so the last part sees
    // only the orbit ease.
    cam().states.push_back({"Wide", 60.0f, 6.0f, false});
    step(1);
    const engine::Vec3 pivot = p.position() + cam().pivot_offset;
    auto distance = [&] { return glm::length(cam().object().position() - pivot); };
    ASSERT_NEAR(distance(), 3.0f, 1e-3f);

    // Into the eye of the zoom state and back out: at once, never in between.
    pc(p).set_zoom(true);
    // A single step must cover the whole way from 3 to 0, since easing would leave the camera
    // inside the body for some frames.
    step(1);
    EXPECT_NEAR(distance(), 0.0f, 1e-3f);
    pc(p).set_zoom(false);
    step(1);
    EXPECT_NEAR(distance(), 3.0f, 1e-3f);

    // Between two distances outside the body the orbit still eases.
    pc(p).normal_state = "Wide";
    step(1, 0.02f);
    // The distance covers 6 * 0.02 = 0.12 of the remaining 3, so it reaches 3.36 after one frame.
    EXPECT_NEAR(distance(), 3.0f + 3.0f * 6.0f * 0.02f, 1e-3f);
}

TEST_F(CameraTest, SetYawTurnsTheViewAtOnce) {
    player();
    cam().set_yaw(90.0f);
    // There is no step in between, so the setter itself must place the camera.
    EXPECT_NEAR(cam().object().forward().x, 1.0f, 1e-4f);
    // An angle beyond the limit is clamped, not wrapped or refused.
    cam().set_pitch(500.0f);
    EXPECT_FLOAT_EQ(cam().pitch, cam().max_pitch);
}

TEST_F(CameraTest, AShoulderOffsetStaysOnTheSameSideWhicheverWayTheViewTurns) {
    engine::Object& p = player();
    cam().pivot_offset = {0.9f, 1.6f, 0.0f};
    for (float yaw : {0.0f, 90.0f, 180.0f, -135.0f}) {
        SCOPED_TRACE(yaw);
        cam().set_yaw(yaw);
        engine::Object& o = cam().object();
        const engine::Vec3 forward = o.forward();
        // Up crossed with forward gives the view's right: for a view along +z it is +x. Measuring
        // along it keeps the expected 0.9 the same for every yaw.
        const engine::Vec3 side = glm::normalize(glm::cross(engine::Vec3(0, 1, 0), forward));
        const engine::Vec3 from_body = o.position() - p.position();
        EXPECT_NEAR(glm::dot(from_body, side), 0.9f, 1e-3f);
        EXPECT_NEAR(from_body.y, 1.6f, 1e-3f);
        EXPECT_NEAR(glm::dot(from_body, forward), -3.0f, 1e-3f) << "behind the body";
    }
}

class Pool : public KitFixture {};

// An instance stays taken until its give-back delay has run out, and only then can it be handed
// out again.
TEST_F(Pool, TakesReusesAndGivesBackByName) {
    rt().register_template("Spark", engine::Data::parse_text("name: Spark\n", "spark"));
    kit::ObjectPool& pool = kit::ObjectPool::named("hits");
    EXPECT_EQ(&kit::ObjectPool::named("hits"), &pool);
    engine::Object& a = pool.take({"Spark"}, {1.0f, 2.0f, 3.0f}, engine::Quat{1, 0, 0, 0});
    a.set_active(true);
    engine::Object& b = pool.take({"Spark"}, {0.0f, 0.0f, 0.0f}, engine::Quat{1, 0, 0, 0});
    EXPECT_NE(&a, &b) << "a taken instance is not handed out twice";
    EXPECT_EQ(a.position(), engine::Vec3(1.0f, 2.0f, 3.0f));
    pool.give_back(a, 4.0f);
    // 3.9 s is just short of the 4 s delay, and the next 0.2 s pass it.
    run_for(3.9f);
    EXPECT_TRUE(a.active_self());
    run_for(0.2f);
    EXPECT_FALSE(a.active_self());
    engine::Object& c = pool.take({"Spark"}, {5.0f, 0.0f, 0.0f}, engine::Quat{1, 0, 0, 0});
    EXPECT_EQ(&c, &a);
    EXPECT_EQ(c.position(), engine::Vec3(5.0f, 0.0f, 0.0f));
    // The size counts the instances made, so taking the first one again leaves it at 2.
    EXPECT_EQ(pool.size(), 2);
}

}  // namespace kit_test
