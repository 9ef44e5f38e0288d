#pragma once
// The level-0 intro: steps the intro camera through its viewpoints, one per frame, then hands
// back to the main camera, shows the Play control and holds the game until it is pressed.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class camcontroller : public engine::Component {
    ENGINE_COMPONENT(camcontroller)
  public:
    engine::ObjectRef Maincam;
    engine::ObjectRef introcam;
    engine::ObjectRef campoint;
    std::vector<engine::ObjectRef> camposition;
    int num = 0;
    int currentLevel = 0;

    static void describe(engine::TypeBuilder<camcontroller>& t);

    /// Shows the next viewpoint (and calls itself again next frame), or ends the intro.
    void swichposition();
    /// Turns the intro camera on, following campoint.
    void lastcam();

  protected:
    void on_start() override;
};
