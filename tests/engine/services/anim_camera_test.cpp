// Animator state and parameters; cameras, the main camera and screen effects.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using AnimatorTest = testing_support::RuntimeFixture;
using CameraTest = testing_support::RuntimeFixture;

TEST_F(AnimatorTest, ParametersKeepTheirValuesAndTriggersStayUntilUsed) {
    auto* a = make_object("Deer").add_component<engine::Animator>();
    // Reading a parameter that was never set gives false or zero and must not create it, which the
    // has_parameter check after these reads confirms.
    EXPECT_FALSE(a->get_bool("Run"));
    EXPECT_EQ(a->get_int("Mode"), 0);
    EXPECT_FLOAT_EQ(a->get_float("Speed"), 0.0f);
    EXPECT_FALSE(a->has_parameter("Run"));

    a->set_bool("Run", true);
    a->set_float("Speed", 2.5f);
    a->set_int("Mode", 3);
    EXPECT_TRUE(a->get_bool("Run"));
    EXPECT_FLOAT_EQ(a->get_float("Speed"), 2.5f);
    EXPECT_EQ(a->get_int("Mode"), 3);
    EXPECT_EQ(a->get_int("Speed"), 2);  // read as another kind: converted
    a->set_bool("Run", false);
    EXPECT_FALSE(a->get_bool("Run"));

    // A trigger survives frames and get_trigger leaves it set. consume_trigger returns true once
    // and clears it, so a second call gets false; reset_trigger clears it without a consumer.
    a->set_trigger("Die");
    step(3);
    EXPECT_TRUE(a->get_trigger("Die"));
    EXPECT_TRUE(a->consume_trigger("Die"));
    EXPECT_FALSE(a->consume_trigger("Die"));
    a->set_trigger("Hit");
    a->reset_trigger("Hit");
    EXPECT_FALSE(a->get_trigger("Hit"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimatorTest, PlayEntersNamedStatesOnly) {
    load_scene_text(R"(
objects:
  - name: Deer
    components:
      - Animator: {states: [Idle, Walk, Run, Death], speed: 2}
  - name: Free
    components:
      - Animator: {default_state: Stand}
)");
    auto& a = *rt().find_path("Deer")->get_component<engine::Animator>();
    EXPECT_EQ(a.current_state(), "Idle");  // the first state until told otherwise
    EXPECT_TRUE(a.play("Run"));
    EXPECT_EQ(a.current_state(), "Run");
    // State time runs at the animator's speed: 30 steps of 0.02 s make 0.6 s, and speed 2 turns
    // that into 1.2.
    step(30, 0.02f);
    EXPECT_NEAR(a.state_time(), 1.2f, 1e-3f);
    // A name outside the states list is turned down, and the current state stays as it was.
    EXPECT_FALSE(a.play("Fly"));
    EXPECT_EQ(a.current_state(), "Run");
    // Calling the operation by name has the same effect as calling play directly, and entering a
    // state sets its time back to zero.
    EXPECT_TRUE(rt().call_op(a, "play", std::string("Death")));
    EXPECT_EQ(a.current_state(), "Death");
    EXPECT_FLOAT_EQ(a.state_time(), 0.0f);

    // Switched off, it holds still; switched on again, it starts over.
    a.set_enabled(false);
    // While enabled, these ten steps would have moved the state time on by 0.4.
    step(10, 0.02f);
    EXPECT_FLOAT_EQ(a.state_time(), 0.0f);
    EXPECT_EQ(a.current_state(), "Death");
    // Starting over means the first listed state, not the state it was switched off in.
    a.set_enabled(true);
    EXPECT_EQ(a.current_state(), "Idle");

    // This animator lists no states, so there is nothing to check a name against and play accepts
    // whatever it is given.
    auto& free = *rt().find_path("Free")->get_component<engine::Animator>();
    EXPECT_EQ(free.current_state(), "Stand");
    EXPECT_TRUE(free.play("Anything"));
    EXPECT_TRUE(log.lines().empty());
}

// The first three objects each miss one condition, namely the tag, the enabled flag or the active
// flag, so only Player qualifies at first.
TEST_F(CameraTest, MainIsTheEnabledCameraOnAnActiveTaggedObject) {
    load_scene_text(R"(
objects:
  - name: Untagged
    components: [Camera]
  - name: Off
    tag: MainCamera
    components:
      - Camera: {enabled: false}
  - name: Hidden
    tag: MainCamera
    active: false
    components: [Camera]
  - name: Player
    tag: MainCamera
    components:
      - Camera: {fov: 40, depth: 1}
)");
    engine::Camera* main = engine::Camera::main();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->object().name(), "Player");
    EXPECT_FLOAT_EQ(main->fov, 40.0f);

    rt().find_path("Hidden")->set_active(true);
    EXPECT_EQ(engine::Camera::main()->object().name(), "Hidden");  // first in scene order
    rt().find_path("Hidden")->set_active(false);
    // With Player's camera off and Hidden inactive again, no tagged candidate is left. The result
    // is null and does not fall back to the untagged camera, so callers have to check it.
    main->set_enabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);

    // This list ignores the tag but still leaves out disabled cameras and those on inactive
    // objects.
    auto all = engine::Camera::all_enabled();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->object().name(), "Untagged");
}

TEST_F(CameraTest, FieldsDefaultsAndLayerMasks) {
    load_scene_text(R"(
objects:
  - name: Cam
    components:
      - Camera: {culling_mask: "0x5", clear_color: [0, 0, 0, 1]}
      - VignetteEffect: {intensity: 0.7, smoothness: 0.2, chromatic_aberration: 1.5}
      - GrayscaleEffect: {amount: 0.5, enabled: false}
      - BlurEffect: {radius: 4}
  - name: Default
    components: [Camera]
)");
    engine::Object& cam = *rt().find_path("Cam");
    auto& c = *cam.get_component<engine::Camera>();
    // 0x5 is binary 101, so bits 0 and 2 are set and layer 1 is not seen.
    EXPECT_EQ(c.culling_mask.bits(), 5u);
    EXPECT_TRUE(c.sees_layer(0));
    EXPECT_FALSE(c.sees_layer(1));
    EXPECT_TRUE(c.sees_layer(2));
    // The mask has 32 bits, so a layer number past the end has to be answered with false; shifting
    // a 32-bit value by 40 would be undefined.
    EXPECT_FALSE(c.sees_layer(40));
    EXPECT_FLOAT_EQ(cam.get_component<engine::VignetteEffect>()->chromatic_aberration, 1.5f);
    EXPECT_FALSE(cam.get_component<engine::GrayscaleEffect>()->enabled());
    EXPECT_FLOAT_EQ(cam.get_component<engine::BlurEffect>()->radius, 4.0f);

    auto& d = *rt().find_path("Default")->get_component<engine::Camera>();
    EXPECT_FLOAT_EQ(d.fov, 60.0f);
    EXPECT_EQ(d.culling_mask, engine::kAllLayers);

    // Each row pairs the YAML text with the expected bits. Words, signed and plain decimals and
    // quoted hex with either case of the x are accepted, and -1 sets all 32 bits.
    const std::pair<const char*, std::uint32_t> masks[] = {{"everything", 0xffffffffu},
                                                           {"-1", 0xffffffffu},
                                                           {"nothing", 0u},
                                                           {"12", 12u},
                                                           {"\"0X1f\"", 31u}};
    for (const auto& [text, bits] : masks) {
        load_scene_text(std::string("objects:\n  - name: M\n    components:\n") +
                        "      - Camera: {culling_mask: " + text + "}\n");
        const engine::LayerMask m =
            rt().find_path("M")->get_component<engine::Camera>()->culling_mask;
        EXPECT_EQ(m.bits(), bits) << text;
        // Writing gives plain decimal whatever the input form was, so 0X1f comes back as "31" and
        // everything as "4294967295".
        EXPECT_EQ(engine::Codec<engine::LayerMask>::write(m), std::to_string(bits)) << text;
    }
    // -1 is a special case and other negative numbers are errors. A malformed mask has to stop the
    // load with ContentError and not fall back to a default, which would hide the mistake in the
    // scene.
    for (const char* bad : {"\"0xZZ\"", "-2", "[1]", "\"\""}) {
        const std::string yaml = std::string("objects:\n  - name: C\n    components:\n") +
                                 "      - Camera: {culling_mask: " + bad + "}\n";
        EXPECT_THROW(load_scene_text(yaml), engine::ContentError) << bad;
    }
}

TEST_F(CameraTest, ViewportMappingFollowsTheCameraTransform) {
    auto& o = make_object("Cam");
    auto* c = o.add_component<engine::Camera>();
    o.set_position({0, 1, 0});
    o.set_rotation(engine::euler(0, 90, 0));  // looking along +x
    // The point lies straight ahead at the camera's own height, so it lands in the middle at 0.5,
    // 0.5. The z result is the distance in world units, 10 here, not a normalized depth.
    const engine::Vec3 ahead = c->world_to_viewport_point({10, 1, 0}, 16.0f / 9.0f);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // Two units higher at the same distance gives a larger y, so viewport y grows upward.
    const engine::Vec3 above = c->world_to_viewport_point({10, 3, 0}, 16.0f / 9.0f);
    EXPECT_GT(above.y, 0.5f);
    // The right of a camera looking along +x is -z.
    EXPECT_GT(c->world_to_viewport_point({10, 1, -2}, 1.0f).x, 0.5f);

    // The middle of the viewport gives the view direction itself, whatever the aspect ratio. An x
    // of 1 also shows that the direction has unit length.
    auto [origin, dir] = c->viewport_point_to_ray({0.5f, 0.5f}, 1.0f);
    EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 1.0f, 1e-4f);
    // The ray through a point comes back to that point.
    auto [o2, d2] = c->viewport_point_to_ray({0.8f, 0.3f}, 1.5f);
    // The distance of 20 is arbitrary, since points in front along one ray share a viewport
    // position. The aspect ratio must be the same 1.5 in both calls, or x would not come back as
    // 0.8.
    const engine::Vec3 back = c->world_to_viewport_point(o2 + d2 * 20.0f, 1.5f);
    EXPECT_NEAR(back.x, 0.8f, 1e-3f);
    EXPECT_NEAR(back.y, 0.3f, 1e-3f);
}

}  // namespace
