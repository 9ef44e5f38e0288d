#pragma once
// Close button of a mini-ad panel: the button shows only once the panel's picture has arrived.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

class MiniAd_Hide : public engine::Component {
    ENGINE_COMPONENT(MiniAd_Hide)
  public:
    engine::ObjectRef closebtn;
    engine::ObjectRef MiniADPanell;

    /// Deactivates this object and MiniADPanell.
    void HideMiniAd();

    static void describe(engine::TypeBuilder<MiniAd_Hide>& t);

  protected:
    void on_create() override;
    void on_update() override;

  private:
    void show_close_button();
};

}  // namespace WexAdSdk
