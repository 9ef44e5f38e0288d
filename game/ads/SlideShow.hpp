#pragma once
// Rotates the mini-ad panels: one of miniAd is active at a time, the next after changeTime.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

class SlideShow : public engine::Component {
    ENGINE_COMPONENT(SlideShow)
  public:
    std::vector<engine::ObjectRef> miniAd = std::vector<engine::ObjectRef>(5);
    float changeTime = 8.0f;
    int currentSlide = 0;
    float timeSinceLastSlide = 0.0f;
    engine::ObjectRef MiniAdPanel;

    /// Close button: deactivates MiniAdPanel.
    void HideMiniAd();

    static void describe(engine::TypeBuilder<SlideShow>& t);

  protected:
    void on_create() override;
    void on_gui() override;
};

}  // namespace WexAdSdk
