#pragma once
// The impact effect at a hit point, taken from the pool "hits" and handed back 4 s later.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "kit/hit_record.hpp"

class HitEffect_ruvkane : public engine::Component {
    ENGINE_COMPONENT(HitEffect_ruvkane)
  public:
    engine::TemplateRef Effect;
    float DestroyAfter = 5.0f;  // kept at 0 or more; the behaviour does not consult it

    /// Seconds of scaled time before an effect goes back to the pool.
    static constexpr float kEffectSeconds = 4.0f;
    /// The pool the effects come from.
    static constexpr const char* kPoolName = "hits";

    void OnHit(const kit::HitRecord& hit);

    static void describe(engine::TypeBuilder<HitEffect_ruvkane>& t);
};
