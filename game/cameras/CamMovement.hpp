#pragma once
// A camera that keeps looking at a parent, backs off while inside triggers and glides down while
// high.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class CamMovement : public engine::Component {
    ENGINE_COMPONENT(CamMovement)
  public:
    engine::ObjectRef Parent;
    static void describe(engine::TypeBuilder<CamMovement>& t);

  protected:
    void on_update() override;
    void on_trigger_stay(engine::Collider& other) override;
};
