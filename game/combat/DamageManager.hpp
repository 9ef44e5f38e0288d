#pragma once
// Whole hit points for the player (one shared pool) and for scripted opponents (tanks, cars,
// turrets, enemies tagged "enemy"). The scene's event bindings call ApplyDamage.
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class DamageManager : public engine::Component {
    ENGINE_COMPONENT(DamageManager)
  public:
    std::vector<engine::AudioClipRef> HitSound;
    engine::TemplateRef Effect;  // not consulted
    engine::ObjectRef heath_bar;
    engine::ObjectRef plbar;
    /// The player's shared hit points at the start of a level.
    static constexpr int kPlayerHitPoints = 8000;

    int HP = 200;
    static inline int plHP = kPlayerHitPoints;
    bool checkonetime = false;
    double dmgvalue = 0.0;
    double dmgvalue_all = 0.0;
    double dmgvalue_tank = 0.0;

    /// Takes damage whole hit points.
    void ApplyDamage(int damage);
    /// The death step: the player fails the level; anything else is blown up.
    void Dead();
    /// The player's shared hit points full again and plbar (when set) back at 1: the level
    /// goes on after the player's death.
    void refill_player_pool();

    static void describe(engine::TypeBuilder<DamageManager>& t);
    /// The player's pool back to its start value (tests only).
    static void reset() { plHP = kPlayerHitPoints; }

  protected:
    void on_enable() override;
    void on_start() override;
};
