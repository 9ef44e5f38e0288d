#pragma once
// An object of the level before its hunt: on from the level's choice (the scene's load) until
// Play starts the level, then switched off. The intro's wind is one: heard over the fly-over
// and at the Play control, it gives way at Play to the level's own ambience, which Play places.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class UntilPlay : public engine::Component {
    ENGINE_COMPONENT(UntilPlay)
  public:
    static void describe(engine::TypeBuilder<UntilPlay>& t);

  protected:
    void on_update() override;
};
