#pragma once
// Keeps a camera behind its parent and pulls it in when something blocks the line of sight.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/physics/physics.hpp"

class wallDetcZ : public engine::Component {
    ENGINE_COMPONENT(wallDetcZ)
  public:
    engine::Vec3 pivot{0.0f, 0.0f, -2.0f};  // not consulted
    engine::ObjectRef target;
    float distance = 5.0f;
    int lineOfSightMask = 0;  // layer bits; empty: nothing blocks
    float smooth = 10.0f;

    /// Distance along direction from target until the first obstacle, or `distance`.
    float AdjustLineOfSight(engine::Vec3 target, engine::Vec3 direction);

    static void describe(engine::TypeBuilder<wallDetcZ>& t);

  protected:
    void on_start() override;
    void on_late_update() override;
};
