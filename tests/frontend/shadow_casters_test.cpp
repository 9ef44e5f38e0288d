// A shadow map leaves out what cannot shade the slice of the view that reads it: a caster
// the sunlight carries into the slice must stay in, however far outside the slice it stands.
#include "frontend/render/shadow_casters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace {

using engine::Vec3;
using frontend::CasterVolume;

// The eye at the origin looking along +z, 45 degrees each side, depths 10..50 m, no margin.
CasterVolume view_slice(Vec3 light) {
    return CasterVolume::slice(Vec3(0.0f), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0), 1.0f, 1.0f,
                               10.0f, 50.0f, 0.0f, light);
}

TEST(ShadowCasters, KeepsWhatTheSunlightCarriesIntoTheSlice) {
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        Vec3 light;
        bool kept;
    };
    const Vec3 down(0, -1, 0);
    const Vec3 low_forward = glm::normalize(Vec3(0, -0.3f, 1));  // sun low behind the eye
    const Vec3 low_back = glm::normalize(Vec3(0, -0.3f, -1));    // sun low in the eye's face
    const Vec3 low_left = glm::normalize(Vec3(-1, -0.3f, 0));    // sun low on the right
    const Vec3 low_right = glm::normalize(Vec3(1, -0.3f, 0));    // sun low on the left
    for (const Case& c : {
             Case{"inside the slice", {0, 0, 30}, 1, down, true},
             Case{"behind the eye, sun behind", {0, 5, -30}, 3, low_forward, true},
             Case{"behind the eye, sun in the face", {0, 5, -30}, 3, low_back, false},
             Case{"behind the eye, sun overhead", {0, 5, -30}, 3, down, false},
             Case{"right of the view, light going left", {80, 20, 30}, 3, low_left, true},
             Case{"right of the view, light going right", {80, 20, 30}, 3, low_right, false},
             Case{"beyond the far end, sun beyond it", {0, 5, 90}, 3, low_back, true},
             Case{"beyond the far end, sun behind the eye", {0, 5, 90}, 3, low_forward, false},
             Case{"reaching in over the right edge", {32, 0, 30}, 3, low_right, true},
             Case{"under the eye's near end", {0, 0, 5}, 1, down, false},
             Case{"above the view, sun overhead", {0, 80, 30}, 3, down, true},
         }) {
        SCOPED_TRACE(c.what);
        const CasterVolume v = view_slice(c.light);
        EXPECT_EQ(v.may_shade(c.centre, c.radius), c.kept);
        // A box round the same sphere gets the same answer here.
        EXPECT_EQ(v.may_shade(c.centre - Vec3(c.radius), c.centre + Vec3(c.radius)), c.kept);
    }
}

TEST(ShadowCasters, MarginAndInsetWidenAndNarrowTheSlice) {
    const Vec3 down(0, -1, 0);
    const CasterVolume tight = view_slice(down);
    const CasterVolume wide =
        CasterVolume::slice(Vec3(0.0f), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0), 1.0f, 1.0f,
                            10.0f, 50.0f, 2.0f, down);
    // Just beyond the far end: only the slice with a margin takes it.
    EXPECT_FALSE(tight.holds(Vec3(0, 0, 51)));
    EXPECT_TRUE(wide.holds(Vec3(0, 0, 51)));
    EXPECT_FALSE(tight.may_shade(Vec3(0, 0, 51.5f), 0.5f));
    EXPECT_TRUE(wide.may_shade(Vec3(0, 0, 51.5f), 0.5f));
    // A point 1 m inside the far end is held with an inset of 1 m, not of 1.5 m.
    EXPECT_TRUE(tight.holds(Vec3(0, 0, 49), 1.0f));
    EXPECT_FALSE(tight.holds(Vec3(0, 0, 49), 1.5f));
}

TEST(ShadowCasters, GroundShadesOnlyUnderASunLowerThanItsSteepestSlope) {
    // A field 5 m a cell: flat, then a ramp rising 1 m a metre along x (45 degrees), then the
    // same with one sample raised 10 m (a spike: 2 m a metre along each axis, 2.83 on the
    // triangles of either split that have their right angle at its top).
    engine::HeightField flat(6, 6, 5.0f, {0.0f, 0.0f});
    engine::HeightField ramp = flat, spike = flat;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) ramp.at(i, j) = 5.0f * static_cast<float>(i);
    spike.at(3, 2) = 10.0f;
    EXPECT_FLOAT_EQ(frontend::steepest_slope(flat), 0.0f);
    EXPECT_NEAR(frontend::steepest_slope(ramp), 1.0f, 1e-5f);
    EXPECT_NEAR(frontend::steepest_slope(spike), 2.0f * std::sqrt(2.0f), 1e-5f);
    auto sun_at = [](float degrees) {  // sunlight from a sun so high above the horizon
        const float r = glm::radians(degrees);
        return Vec3(std::cos(r), -std::sin(r), 0.0f);
    };
    const float ramp_slope = frontend::steepest_slope(ramp);
    EXPECT_TRUE(frontend::ground_may_shade(ramp_slope, sun_at(30.0f)));
    EXPECT_TRUE(frontend::ground_may_shade(ramp_slope, sun_at(44.0f)));
    EXPECT_FALSE(frontend::ground_may_shade(ramp_slope, sun_at(50.0f)));
    EXPECT_FALSE(frontend::ground_may_shade(ramp_slope, Vec3(0, -1, 0)));
    EXPECT_TRUE(frontend::ground_may_shade(frontend::steepest_slope(spike), sun_at(70.0f)));
    EXPECT_FALSE(frontend::ground_may_shade(0.0f, sun_at(3.0f)));
    EXPECT_TRUE(frontend::ground_may_shade(0.0f, Vec3(1, 0, 0)));  // the sun on the horizon
}

}  // namespace
