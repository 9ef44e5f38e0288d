// The scenery's level of detail by distance and zoom: the scope must show the real models at
// the ranges a hunter shoots at, and a shadow map never takes the flat impostor.
#include "frontend/render/vegetation_lod.hpp"

#include <gtest/gtest.h>

namespace {

using frontend::kImpostorLevel;
using frontend::vegetation_level;
using frontend::zoom_scale;

TEST(VegetationLod, LevelsByDistanceAndZoom) {
    struct Case {
        float metres, fov;
        std::size_t level;
    };
    for (const Case c : {
             Case{10, 60, 0},
             Case{139, 60, 0},
             Case{200, 60, 1},
             Case{400, 60, kImpostorLevel},
             Case{2000, 60, kImpostorLevel},
             // Through the scope (three times nearer) the whole model holds to 450 m.
             Case{400, 20, 0},
             Case{600, 20, 1},
             Case{1000, 20, kImpostorLevel},
             // A wider view than the default sees things farther off.
             Case{120, 90, 1},
         }) {
        SCOPED_TRACE(testing::Message() << c.metres << " m at " << c.fov << " degrees");
        EXPECT_EQ(vegetation_level(c.metres * zoom_scale(c.fov)), c.level);
    }
}

TEST(VegetationLod, TheScopeShowsNoImpostorWithinShootingRange) {
    for (float fov : {60.0f, 30.0f, 20.0f, 12.0f}) {
        std::size_t last = 0;
        for (float d = 0.0f; d < 3000.0f; d += 5.0f) {
            const std::size_t level = vegetation_level(d * zoom_scale(fov));
            EXPECT_GE(level, last)
                << d << " m at " << fov << " degrees";  // never finer farther off
            last = level;
            if (fov <= 20.0f && d <= 700.0f) {
                EXPECT_LT(level, kImpostorLevel) << d << " m";
            }
        }
    }
    for (int cascade : {0, 1, 2})
        EXPECT_LT(frontend::vegetation_shadow_level(cascade), kImpostorLevel);
}

}  // namespace
