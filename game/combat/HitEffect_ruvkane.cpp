/*
 * Answers a hit message by placing a pooled effect at the hit point, its up axis along the surface
 * normal, and arranging its return to the pool.
 */
#include "game/combat/HitEffect_ruvkane.hpp"

#include "engine/core/runtime.hpp"
#include "kit/object_pool.hpp"

void HitEffect_ruvkane::describe(engine::TypeBuilder<HitEffect_ruvkane>& t) {
    t.field("Effect", &HitEffect_ruvkane::Effect);
    t.field("DestroyAfter", &HitEffect_ruvkane::DestroyAfter);
    t.message(kit::kHitMessage, &HitEffect_ruvkane::OnHit);
}
ENGINE_REGISTER_COMPONENT(HitEffect_ruvkane)

namespace {

// The rotation that turns the up axis onto n (identity for a zero n).
engine::Quat up_toward(engine::Vec3 n) {
    const float len = glm::length(n);
    if (len < 1e-6f) return engine::Quat{1.0f, 0.0f, 0.0f, 0.0f};
    n /= len;
    const engine::Vec3 axis = glm::cross(engine::kUp, n);
    // Parallel to up, the cross product vanishes and gives no axis to normalize: straight up needs
    // no turn, straight down takes half a turn.
    if (glm::length(axis) < 1e-6f)
        return n.y > 0.0f ? engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}
                          : engine::angle_axis(180.0f, engine::kRight);
    // A wall normal (1, 0, 0) gives 90 degrees about (0, 0, -1).
    return engine::angle_axis(engine::angle_between(engine::kUp, n), glm::normalize(axis));
}

}  // namespace

// 4. A hit shows the impact effect from the pool.
void HitEffect_ruvkane::OnHit(const kit::HitRecord& hit) {
    if (!Effect) return;
    kit::ObjectPool& pool = kit::ObjectPool::named(kPoolName);
    const engine::Quat up_along_normal = up_toward(hit.normal);
    engine::Object& effect = pool.take(Effect, hit.position, up_along_normal);
    effect.set_active(true);
    pool.give_back(effect, kEffectSeconds);
}
