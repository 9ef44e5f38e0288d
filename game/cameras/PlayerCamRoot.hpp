#pragma once
// Copies its own rotation onto the player every frame.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class PlayerCamRoot : public engine::Component {
    ENGINE_COMPONENT(PlayerCamRoot)
  public:
    engine::ObjectRef Player;
    static void describe(engine::TypeBuilder<PlayerCamRoot>& t) {
        t.field("Player", &PlayerCamRoot::Player);
    }

  protected:
    void on_update() override { Player->set_rotation(object().rotation()); }
};
