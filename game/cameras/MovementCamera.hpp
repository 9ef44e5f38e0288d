#pragma once
// Turntable: circles about a fixed point at a constant angular speed.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class MovementCamera : public engine::Component {
    ENGINE_COMPONENT(MovementCamera)
  public:
    engine::ObjectRef target;
    float speedMove = 1.0f;
    engine::Vec3 point{0.0f};

    static void describe(engine::TypeBuilder<MovementCamera>& t);

  protected:
    void on_start() override { point = target->position(); }
    void on_update() override;
};
