#pragma once
// The bullet model's impact: the first contact with an enemy (tagged "Enemy", carrying an AI
// controller) stops the flight and lands the kill.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class LastBulletHitt : public engine::Component {
    ENGINE_COMPONENT(LastBulletHitt)
  public:
    engine::ObjectRef bulletcam;
    engine::ObjectRef Brendr1;  // held for the scene
    engine::ObjectRef Brendr2;  // held for the scene
    engine::TemplateRef bloodd;
    engine::ObjectRef ObjConn;  // held for the scene
    engine::ObjectRef bulleteffect;

    /// True when a contact with obj counts (tagged "Enemy" and carrying an AI controller).
    static bool counts(const engine::Object& obj);
    /// The impact on enemy at a contact point.
    void impact(engine::Object& enemy, engine::Vec3 point);

    static void describe(engine::TypeBuilder<LastBulletHitt>& t);

  protected:
    void on_collision_enter(const engine::Collision& c) override;
};
