#pragma once
// The ragdoll switch on a body's bones: animated (kinematic triggers) until the death
// reaction hands the body to physics. A switch that sits beside a RagdollRig and lists no bones
// takes the rig's; going limp, such a body starts from the pose it was drawn in and falls the
// way the last shot at it flew.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class Ragggdolll : public engine::Component {
    ENGINE_COMPONENT(Ragggdolll)
  public:
    std::vector<engine::ObjectRef> deers;  // the bones

    /// Physics takes over the body.
    void ACtiveraggDoll();

    static void describe(engine::TypeBuilder<Ragggdolll>& t);

  protected:
    void on_start() override;
};
