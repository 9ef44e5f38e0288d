#pragma once
// The level's targets in its intro. A level's enemy group stays inactive until Play, so that
// none of its AI or physics runs while the intro camera flies over; this component shows the
// group's targets meanwhile: from the moment the level's intro is on until the group comes
// on, plain copies of the group's models stand where the targets stand, posed as they are
// (mesh, colour and animator only: nothing that moves, collides, thinks or counts). They go
// when the group comes on, or when another level is chosen.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class IntroStandIns : public engine::Component {
    ENGINE_COMPONENT(IntroStandIns)
  public:
    /// The object holding the stand-ins while they are shown, else null.
    engine::ObjectRef shown() const { return shown_; }

    static void describe(engine::TypeBuilder<IntroStandIns>& t);

  protected:
    void on_late_update() override;
    void on_disable() override;

  private:
    void show(engine::Object& group);
    void drop();

    engine::ObjectRef shown_;
    engine::ObjectRef group_;  // the group they stand in for
};
