#pragma once
// A checkpoint: the player's touch completes the current objective, once.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class CheckPoint : public engine::Component {
    ENGINE_COMPONENT(CheckPoint)
  public:
    static void describe(engine::TypeBuilder<CheckPoint>& t);

  protected:
    void on_collision_enter(const engine::Collision& c) override;
};
