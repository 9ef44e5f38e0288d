#pragma once
// The ragdoll switch on a body's bones: animated (kinematic triggers) until the death
// reaction hands the body to physics.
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
