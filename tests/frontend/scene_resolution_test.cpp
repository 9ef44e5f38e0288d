// The scene's resolution: the preset's share of the window, and the whole window through the
// scope.
#include "frontend/render/scene_resolution.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SceneResolution, TheScopeIsDrawnAtTheWindowsResolution) {
    struct Case {
        float share, fov, expected;
    };
    const Case cases[] = {
        {0.5f, 60.0f, 0.5f},   // the plain view: the preset's share
        {0.5f, 50.0f, 0.5f},   // the bullet camera
        {0.5f, 20.0f, 1.0f},   // the scope
        {0.5f, 35.0f, 1.0f},   // the scope easing in
        {1.0f, 60.0f, 1.0f},   // high
        {0.1f, 60.0f, 0.25f},  // a stored share below the floor
        {3.0f, 60.0f, 1.0f},   // and above the window
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(frontend::scene_resolution(c.share, c.fov), c.expected)
            << "share " << c.share << ", fov " << c.fov;
}

}  // namespace
