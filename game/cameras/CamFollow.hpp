#pragma once
// Places its object at a fixed offset from a target (in the target's space or in world space).
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

enum class CamFollowSpace { Local = 0, World = 1 };
ENGINE_ENUM_NAMES(CamFollowSpace, {{0, "Local"}, {1, "World"}})

class CamFollow : public engine::Component {
    ENGINE_COMPONENT(CamFollow)
  public:
    engine::ObjectRef target;
    engine::Vec3 offsetPosition{0.0f};
    CamFollowSpace offsetPositionSpace = CamFollowSpace::Local;
    bool lookAt = true;  // not consulted

    void Refresh();
    static void describe(engine::TypeBuilder<CamFollow>& t);

  protected:
    void on_update() override { Refresh(); }
};
