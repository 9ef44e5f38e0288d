#include "frontend/render/shadow_casters.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace frontend {

using engine::Vec3;
using engine::Vec4;

CasterVolume CasterVolume::slice(Vec3 eye, Vec3 fwd, Vec3 right, Vec3 up, float tan_x, float tan_y,
                                 float near, float far, float margin, Vec3 light) {
    CasterVolume v;
    v.light = glm::normalize(light);
    // A plane through point o with inward normal n, pushed out by margin.
    auto plane = [margin](Vec3 n, Vec3 o) {
        n = glm::normalize(n);
        return Vec4(n, -glm::dot(n, o) + margin);
    };
    v.planes = {plane(fwd, eye + fwd * near),    plane(-fwd, eye + fwd * far),
                plane(fwd * tan_x + right, eye), plane(fwd * tan_x - right, eye),
                plane(fwd * tan_y + up, eye),    plane(fwd * tan_y - up, eye)};
    return v;
}

// A point swept along the light stays outside a plane it is outside of when the light does
// not lead toward the plane's inside; the volume is the planes' common inside, so one such
// plane rules the caster out. (Where the light leads inward the caster is kept: the test is
// safe, not tight.)
bool CasterVolume::may_shade(Vec3 lo, Vec3 hi) const {
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), light) > 0.0f) continue;
        const Vec3 inmost(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (glm::dot(Vec3(p), inmost) + p.w < 0.0f) return false;
    }
    return true;
}

bool CasterVolume::may_shade(Vec3 centre, float radius) const {
    for (const Vec4& p : planes) {
        if (glm::dot(Vec3(p), light) > 0.0f) continue;
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

bool CasterVolume::holds(Vec3 p, float inset) const {
    for (const Vec4& q : planes)
        if (glm::dot(Vec3(q), p) + q.w < inset) return false;
    return true;
}

float steepest_slope(const engine::HeightField& g) {
    float steepest = 0.0f;
    const float cell = g.cell();
    if (g.empty() || cell <= 0.0f) return 0.0f;
    for (int j = 0; j + 1 < g.depth(); ++j)
        for (int i = 0; i + 1 < g.width(); ++i) {
            // Each of the four triangles with a right angle at one of the cell's corners: both
            // ways of splitting the cell are among them.
            const float h00 = g.sample(i, j), h10 = g.sample(i + 1, j), h01 = g.sample(i, j + 1),
                        h11 = g.sample(i + 1, j + 1);
            auto rise = [cell](float corner, float along_x, float along_z) {
                return std::hypot(along_x - corner, along_z - corner) / cell;
            };
            steepest = std::max({steepest, rise(h00, h10, h01), rise(h10, h00, h11),
                                 rise(h01, h11, h00), rise(h11, h01, h10)});
        }
    return steepest;
}

bool ground_may_shade(float steepest, Vec3 light) {
    const float across = std::hypot(light.x, light.z), down = -light.y;
    if (down <= 0.0f) return true;  // a sun at or under the horizon: leave it to the maps
    // The sun's rise, a metre across, against the ground's, with a little room for rounding.
    return across * steepest * 1.02f >= down;
}

}  // namespace frontend
