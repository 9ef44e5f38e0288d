#pragma once
// Keeps what belongs to the main view (the scope picture, the aim dot, the HUD and the touch
// controls) off the screen while its object is active: the object the killing shot switches on
// with the bullet camera. Whatever was on comes back when the object goes off again; anything
// switched on in between is held back until then.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class BulletViewCover : public engine::Component {
    ENGINE_COMPONENT(BulletViewCover)
  public:
    std::vector<engine::ObjectRef> hide;

    static void describe(engine::TypeBuilder<BulletViewCover>& t);

  protected:
    void on_enable() override;
    void on_late_update() override;
    void on_disable() override;

  private:
    void cover();
    std::vector<engine::ObjectRef> hidden_;  // switched off by us, to switch on again
};
