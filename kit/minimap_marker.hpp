#pragma once
// A character's marker on the minimap; the front-end draws visible markers at their object's
// position.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace kit {

class MinimapMarker : public engine::Component {
    ENGINE_COMPONENT(MinimapMarker)
  public:
    engine::Vec4 color{1.0f, 0.0f, 0.0f, 1.0f};
    bool visible = true;

    void hide() { visible = false; }
    void show() { visible = true; }

    static void describe(engine::TypeBuilder<MinimapMarker>& t);
};

}  // namespace kit
