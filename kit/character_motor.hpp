#pragma once
// The character motor: a physics capsule that walks where its movement input says and turns
// toward its look target, carries weapons by index, and lives or dies.
//
// Movement: direction (world axes, flattened to the ground) times magnitude (0..1) times
// move_speed units per second of scaled time. With a non-kinematic Rigidbody on the object the
// motor sets the body's horizontal velocity (gravity keeps the vertical one); otherwise it moves
// the object itself. The body turns about its vertical axis toward the look target at
// turn_speed degrees per second.
//
// Weapons: weapons[i] is the model of weapon i (it carries the weapon's Gun, if any); the
// selected one is shown, the others hidden. Index 0 is the carry stance: no weapon raised.
//
// Hits: every "OnHit" (and every shot whose ray meets the body, delivered or held back by the
// game's shot rule) is remembered as the last shot at it, for the death to fall by; a hit
// raises the animator's "Hit" trigger.
//
// Death: the first "OnDead" marks the character dead. An AI-driven one (carrying an
// AIController, enabled or not) calls the kill hook, hides its minimap marker and moves its
// body to dead_layer 3 s later; the player (carrying a PlayerController) calls the
// player-death hook. Later "OnDead" messages change nothing until respawn().
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "kit/hit_record.hpp"

namespace kit {

class Gun;

class CharacterMotor : public engine::Component {
    ENGINE_COMPONENT(CharacterMotor)
  public:
    float move_speed = 4.0f;        // units per second at magnitude 1
    float turn_speed = 360.0f;      // degrees per second
    int dead_layer = 2;             // the layer a dead body moves to (outside the guns' hit layers)
    float dead_layer_delay = 3.0f;  // seconds of scaled time after death
    std::vector<engine::ObjectRef> weapons;    // by index; index 0 is no weapon raised
    int start_weapon = 1;                      // the weapon held when created
    std::vector<engine::ObjectRef> aim_bones;  // the bones the character aims with

    /// Selects weapon index (any index is kept; the models in range are shown or hidden).
    void select_weapon(int index);
    /// The selected weapon index.
    int current_weapon() const { return weapon_; }
    /// The Gun of the selected weapon, or nullptr (index 0, or a weapon without a gun). With
    /// no weapon models listed, any index but 0 means the first Gun on or below the object.
    Gun* current_gun() const;

    /// Sets the movement input: a direction (world axes) and a magnitude (0..1).
    void set_movement(engine::Vec3 direction, float magnitude);
    engine::Vec3 movement_direction() const { return move_dir_; }
    float movement_magnitude() const { return move_mag_; }
    /// Sets the point the body turns toward.
    void set_look_target(engine::Vec3 point);
    /// Forgets the look target (the body keeps its heading).
    void clear_look_target() { has_look_ = false; }
    bool has_look_target() const { return has_look_; }
    engine::Vec3 look_target() const { return look_; }

    /// The last shot that met the body.
    struct ShotAt {
        engine::Vec3 point{0.0f};      // where it met the body (world)
        engine::Vec3 direction{0.0f};  // the way it flew (unit, world)
        float damage = 0.0f;
    };
    /// Remembers a shot that met the body (the gun calls it, held back or not).
    void note_shot(engine::Vec3 point, engine::Vec3 direction, float damage);
    /// The last shot that met the body, if any.
    const std::optional<ShotAt>& last_shot() const { return last_shot_; }
    /// Hit reaction (message "OnHit"): the shot is remembered and the animator's "Hit" raised.
    void OnHit(const HitRecord& hit);

    bool is_dead() const { return dead_; }
    /// The death message (first one only; see the file comment).
    void OnDead();
    /// Alive again: the body's collider, rigid body constraints and animator as before the
    /// death, its layer and minimap marker back, a pending layer move cancelled; then the
    /// game's respawn hook.
    void respawn();
    /// Moves the body to dead_layer (scheduled by the death handling).
    void move_to_dead_layer();

    /// True when the character is driven by an AIController (carries one).
    bool is_ai_driven() const;
    /// True when the character is the player (carries a PlayerController).
    bool is_player() const;

    static void describe(engine::TypeBuilder<CharacterMotor>& t);

  protected:
    void on_create() override;
    void on_update() override;

  private:
    void show_selected_weapon();
    void turn_toward_look_target(float dt);
    void apply_movement(float dt);

    int weapon_ = 0;
    engine::Vec3 move_dir_{0.0f};
    float move_mag_ = 0.0f;
    engine::Vec3 look_{0.0f};
    bool has_look_ = false;
    bool dead_ = false;
    int alive_layer_ = 0;        // the body's layer when it died
    int alive_constraints_ = 0;  // its rigid body constraints when it died
    std::optional<ShotAt> last_shot_;
};

}  // namespace kit
