#include "frontend/render/shadow_casters.hpp"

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

}  // namespace frontend
