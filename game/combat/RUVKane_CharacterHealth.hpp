#pragma once
// Health of everything a gun can kill: animals, enemies, shootable props and the player. Takes
// damage by difficulty from each hit, flashes the player's blood overlay, greys the screen when
// the player's health is gone, alerts the herd in medium difficulty, and kills the target
// (death message, then the body's death reaction) or blows a prop up.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "kit/hit_record.hpp"

namespace engine {
class Image;
}  // namespace engine

class RUVKane_CharacterHealth : public engine::Component {
    ENGINE_COMPONENT(RUVKane_CharacterHealth)
  public:
    float Health = 80.0f;
    float MaxHealth = 80.0f;
    float Regeneration = 0.0f;
    engine::Ref<engine::Image> HealthImage;
    engine::ObjectRef bar;
    engine::ObjectRef ActiveColl;
    engine::ObjectRef Deerparts;
    engine::ObjectRef BloodImg;
    bool ourman = false;
    bool IsDeath = false;

    /// Seconds of scaled time the blood overlay stays up.
    static constexpr float kBloodSeconds = 3.0f;

    /// A gun's hit: damage by difficulty, overlays, and death at 0 or below.
    void OnHit(const kit::HitRecord& hit);
    /// The bullet camera's impact: time scale 1, the death message, the death reaction.
    void lastbullethitt();
    /// The body's death reaction: collider off, body frozen, animator off, ragdoll on, path
    /// follower off.
    void DeerDeath();

    static void describe(engine::TypeBuilder<RUVKane_CharacterHealth>& t);

  protected:
    void on_late_update() override;

  private:
    engine::Routine blood();
};
