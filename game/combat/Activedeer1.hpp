#pragma once
// Three roles, by where it sits: on a deer (the switch to flight), on a herd manager (sends the
// herd running the first time it is enabled), and on an escape-zone trigger named "GameFailedd".
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class Activedeer1 : public engine::Component {
    ENGINE_COMPONENT(Activedeer1)
  public:
    engine::ObjectRef FinalPath;  // not consulted
    bool Isactivemanger = false;
    std::vector<engine::ObjectRef> deers;

    /// The object name that marks an escape zone.
    static constexpr const char* kEscapeZoneName = "GameFailedd";

    /// Switches this deer to flight.
    void RunnDeer();

    static void describe(engine::TypeBuilder<Activedeer1>& t);

  protected:
    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;
};
