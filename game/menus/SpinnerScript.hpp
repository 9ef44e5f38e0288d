#pragma once
// A circular progress indicator: fills in `time` seconds of game time, then starts again.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/ui.hpp"

class SpinnerScript : public engine::Component {
    ENGINE_COMPONENT(SpinnerScript)
  public:
    engine::Ref<engine::Image> circularSilder;
    float time = 1.0f;  // seconds for one full turn

    static void describe(engine::TypeBuilder<SpinnerScript>& t);

  protected:
    void on_start() override;
    void on_update() override;
};
