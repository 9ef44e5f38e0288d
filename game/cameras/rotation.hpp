#pragma once
// Spins its object about its own vertical axis by a fixed angle per rendered frame.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class rotation : public engine::Component {
    ENGINE_COMPONENT(rotation)
  public:
    float speed = 0.0f;  // degrees per rendered frame
    static void describe(engine::TypeBuilder<rotation>& t) { t.field("speed", &rotation::speed); }

  protected:
    void on_update() override {
        if (object().name().empty()) return;
        object().set_local_rotation(object().local_rotation() *
                                    engine::angle_axis(speed, engine::kUp));
    }
};
