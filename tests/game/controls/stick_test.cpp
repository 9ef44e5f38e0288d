// The sticks' dead zone and response curve, and the trigger's give.
#include <gtest/gtest.h>

#include "engine/core/input.hpp"
#include "game/controls/player_actions.hpp"

namespace {

using engine::Vec2;

// The dead zone is cut from the stick's length and the rest is stretched back to 0..1 before the
// curve is applied. For a raw length of 0.575 and a zone of 0.15, (0.575 - 0.15) / 0.85 = 0.5,
// which gives 0.25 with curve 2 and 0.5 with curve 1.
TEST(Stick, ADeadZoneThenACurveRescaledToTheWholeTravel) {
    struct Case {
        Vec2 raw;
        float dead_zone, curve;
        float length;  // of the response
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, 0.15f, 2.0f, 0.0f},     {{0.1f, 0.1f}, 0.15f, 2.0f, 0.0f},  // 0.141: inside
        {{1.0f, 0.0f}, 0.15f, 2.0f, 1.0f},                                         // all the way
        {{0.8f, 0.8f}, 0.15f, 2.0f, 1.0f},      // past the rim (a square gate's corner)
        {{0.0f, -0.575f}, 0.15f, 2.0f, 0.25f},  // half of what is left, squared
        {{0.575f, 0.0f}, 0.15f, 1.0f, 0.5f},    // linear: half
        {{0.5f, 0.0f}, 0.0f, 2.0f, 0.25f},
    };
    for (const Case& c : cases) {
        const Vec2 r = stick_response(c.raw, c.dead_zone, c.curve);
        EXPECT_NEAR(glm::length(r), c.length, 1e-4f) << c.raw.x << "," << c.raw.y;
        // A zero response has no direction, and normalizing it would divide by zero, so rows
        // inside the dead zone skip this check.
        if (c.length > 0.0f) {  // the direction is kept
            EXPECT_NEAR(glm::dot(glm::normalize(r), glm::normalize(c.raw)), 1.0f, 1e-5f);
        }
    }
}

// The wanted vectors are at most 1 long because the response is capped there, so a longer one
// could not come back.
TEST(Stick, TheDeflectionForAResponseGivesThatResponseBack) {
    for (float dz : {0.05f, 0.15f, 0.4f})
        for (Vec2 want :
             {Vec2(0.3f, -0.2f), Vec2(-1.0f, 0.0f), Vec2(0.01f, 0.0f), Vec2(0.0f, 0.7f)}) {
            const Vec2 raw = stick_deflection_for(want, dz, kStickCurve);
            const Vec2 back = stick_response(raw, dz, kStickCurve);
            EXPECT_NEAR(back.x, want.x, 1e-4f);
            EXPECT_NEAR(back.y, want.y, 1e-4f);
        }
    // Zero has no direction to scale. It is compared directly because a round trip would also turn
    // a wrong deflection inside the dead zone into zero.
    EXPECT_EQ(stick_deflection_for(Vec2(0.0f), 0.15f, kStickCurve), Vec2(0.0f));
}

// The two thresholds keep a trigger from flickering near one value: 0.45 does not start a pull,
// yet 0.35 still holds one. One reader serves the whole test because the answer depends on its
// earlier reads.
TEST(Stick, ATriggerIsPulledPastHalfAndLetGoBelowAThird) {
    engine::Input::reset();
    PlayerActionReader reader;
    const PlayerSettings s;
    auto read = [&](float value) {
        engine::Input::set_axis("Pad Right Trigger", value);
        return reader.read(s);
    };
    EXPECT_FALSE(read(0.45f).fire_by_device);
    EXPECT_TRUE(read(0.55f).fire_by_device);
    EXPECT_TRUE(read(0.35f).fire_by_device) << "still pulled";
    EXPECT_FALSE(read(0.3f).fire_by_device);
    engine::Input::set_axis("Pad Left Trigger", 0.9f);
    EXPECT_TRUE(reader.read(s).zoom_pressed);
    EXPECT_FALSE(reader.read(s).zoom_pressed) << "one pull, one press";
    engine::Input::set_axis("Pad Left Trigger", 0.0f);
    EXPECT_TRUE(reader.read(s).zoom_released);
    engine::Input::reset();
}

}  // namespace
