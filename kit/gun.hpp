#pragma once
// A gun and its shot resolution. The player's gun (its character carries a PlayerController)
// shoots along the aim camera's view through the screen centre; any other gun shoots from its
// muzzle toward a target point. A hit is handed to the game's shot rule for the player's gun,
// and otherwise delivered at once: "OnHit" with a HitRecord to the hit collider's object.
//
// Each shot is seen and heard: a flash and smoke at the muzzle, a tracer (the player's only
// while not scoped), the report at the muzzle with its echo off the nearest ridge, the bolt
// worked after it, the view kicked up (the player's), and where the bullet lands the impact of
// that surface (kit/surface.hpp), heard as late as the sound takes from there. A hit the shot
// rule holds back (the bullet camera lands it later) shows no impact now.
#include <optional>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"

namespace kit {

class CharacterMotor;

class Gun : public engine::Component {
    ENGINE_COMPONENT(Gun)
  public:
    float damage = 20.0f;
    float fire_interval = 0.5f;                            // seconds of scaled time between shots
    float range = 500.0f;                                  // units
    engine::LayerMask hit_layers = ~engine::layer_bit(2);  // all but the dead-body layer
    engine::TemplateRef hitposs;  // hit-marker template (the game's killing shot places it)
    engine::ObjectRef muzzle;     // where an enemy's shot starts (unset: the gun's object)
    engine::ObjectRef owner;      // the firing character (unset: the nearest motor above)

    // What a shot looks and sounds like.
    engine::AudioClipRef report;     // at the muzzle
    engine::AudioClipRef echo;       // the report back from the ridges
    float echo_distance = 300.0f;    // metres to the ridges when no ray meets ground
    engine::AudioClipRef rechamber;  // the bolt worked after the shot
    float rechamber_delay = 0.35f;   // seconds of real time after the shot
    bool muzzle_flash = true;
    bool tracer = false;               // the player's: only while not scoped
    float recoil = 0.0f;               // degrees the player's view kicks up (more when scoped)
    engine::AudioClipRef impact_dust;  // where the bullet lands, by surface
    engine::AudioClipRef impact_wood;
    engine::AudioClipRef impact_metal;
    engine::AudioClipRef impact_flesh;

    /// True when fire_interval has passed since the last shot.
    bool can_fire() const;
    /// The player's gun: one shot along the aim camera's view; an enemy's gun does nothing
    /// here (use fire_at). True when a shot was fired.
    bool fire();
    /// One shot from the muzzle toward a world point; true when a shot was fired.
    bool fire_at(engine::Vec3 point);
    /// Shot resolution: casts a ray from origin along direction within range against
    /// hit_layers (skipping the owner's own colliders), then applies the shot rule (the
    /// player's gun) or delivers the hit. Returns the hit, if any.
    std::optional<engine::RaycastHit> raycast(engine::Vec3 origin, engine::Vec3 direction);

    /// The firing character's object (owner, else the nearest object above with a motor,
    /// else this object).
    engine::Object& owner_object() const;
    /// True when the firing character carries a PlayerController.
    bool is_player_gun() const;
    /// Shots fired so far.
    int shots_fired() const { return shots_; }
    /// The object the last shot's ray met (whatever the shot rule then did), or null.
    engine::ObjectRef last_hit() const { return last_hit_; }

    static void describe(engine::TypeBuilder<Gun>& t);

  private:
    bool begin_shot();
    void fire_op() { fire(); }
    /// The flash, tracer, report, echo, bolt and recoil of a shot along dir; then the impact
    /// of what it met (unless the shot rule held it back).
    void present(engine::Vec3 dir, const std::optional<engine::RaycastHit>& hit, bool scoped);
    void present_impact(const engine::RaycastHit& hit, engine::Vec3 dir);

    double last_shot_ = -1e9;
    int shots_ = 0;
    engine::ObjectRef last_hit_;
    bool held_ = false;  // the last shot's hit lands later
};

}  // namespace kit
