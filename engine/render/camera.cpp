/*
 * Picks out the usable cameras and converts between world space and viewport fractions. Both
 * directions derive from the same object transform, vertical fov and aspect fallback, so a change
 * to one must be matched in the other or picking will drift from what is drawn. The screen effects
 * here only register their fields.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/runtime.hpp"

namespace engine {

Camera* Camera::main() {
    for (Object* o : runtime().find_all_with_tag("MainCamera"))
        for (Camera* c : o->get_components<Camera>())
            if (c->is_active_and_enabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::all_enabled() {
    std::vector<Camera*> out;
    for (Camera* c : runtime().find_components<Camera>(false))
        if (c->is_active_and_enabled()) out.push_back(c);
    // The stable sort keeps cameras of equal depth in the order the runtime listed them, so their
    // draw order does not shuffle.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Mat4 Camera::view_matrix() const {
    const Object& o = object();
    const Vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

Mat4 Camera::projection_matrix(float aspect) const {
    // A zero, negative or NaN aspect fails the comparison and becomes 1, which avoids a division
    // by zero.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, near_clip,
                                 far_clip);
}

Vec3 Camera::world_to_viewport_point(Vec3 world, float aspect) const {
    const Vec4 view = view_matrix() * Vec4(world, 1.0f);
    const Vec4 clip = projection_matrix(aspect) * view;
    // clip.w equals the distance ahead, so it is zero for a point level with the eye, where the
    // divide is impossible; the viewport centre stands in. Behind the camera z is negative and x
    // and y come out mirrored, so check z first.
    if (clip.w == 0.0f) return Vec3(0.5f, 0.5f, view.z);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z);
}

std::pair<Vec3, Vec3> Camera::viewport_point_to_ray(Vec2 viewport, float aspect) const {
    const Object& o = object();
    const float tan_half = std::tan(glm::radians(fov) * 0.5f);
    const float a = aspect > 0.0f ? aspect : 1.0f;
    // At fov 60 and aspect 1, viewport (1, 0.5) gives local (0.577, 0, 1): the right edge, 30
    // degrees off the axis.
    const Vec3 local((viewport.x * 2.0f - 1.0f) * tan_half * a,
                     (viewport.y * 2.0f - 1.0f) * tan_half, 1.0f);
    const Vec3 dir = glm::normalize(o.rotation() * local);
    return {o.position() + dir * near_clip, dir};
}

bool Camera::sees_layer(int layer) const {
    return culling_mask.contains(layer);
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fov", &Camera::fov);
    t.field("culling_mask", &Camera::culling_mask);
    t.field("depth", &Camera::depth);
    t.field("clear_color", &Camera::clear_color);
    t.field("near_clip", &Camera::near_clip);
    t.field("far_clip", &Camera::far_clip);
}

void VignetteEffect::describe(TypeBuilder<VignetteEffect>& t) {
    t.field("intensity", &VignetteEffect::intensity);
    t.field("smoothness", &VignetteEffect::smoothness);
    t.field("chromatic_aberration", &VignetteEffect::chromatic_aberration);
}

void GrayscaleEffect::describe(TypeBuilder<GrayscaleEffect>& t) {
    t.field("amount", &GrayscaleEffect::amount);
}

void BlurEffect::describe(TypeBuilder<BlurEffect>& t) {
    t.field("radius", &BlurEffect::radius);
}

ENGINE_REGISTER_COMPONENT(Camera)
ENGINE_REGISTER_COMPONENT(VignetteEffect)
ENGINE_REGISTER_COMPONENT(GrayscaleEffect)
ENGINE_REGISTER_COMPONENT(BlurEffect)

}  // namespace engine
