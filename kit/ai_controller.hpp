#pragma once
// The AI controller of enemies and animals. It notices the player by distance, field of view
// and line of sight: within notice_distance at once, within sight_distance when the player is
// inside the field of view and a ray from the eyes reaches them. Noticing starts the reaction
// delay (getting aware); then the character is aware: it turns to the player and keeps between
// its stand distances, firing its gun at the player — but never through one of its own side
// standing in the line of fire (an animal has no gun and runs away instead). A hurt character
// becomes aware and alerts its kind within friend_hurt_distance.
//
// The game's additions: the pause hold (the whole step is skipped while the kit's is_paused
// hook says so) and the patrol of an unaware enemy between targetobj and back.
#include <cstddef>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "kit/hit_record.hpp"

namespace kit {

class CharacterMotor;
class Gun;

enum class Awareness { Unaware = 0, GettingAware = 1, Aware = 2 };

class AIController : public engine::Component {
    ENGINE_COMPONENT(AIController)
  public:
    float sight_distance = 30.0f;
    float notice_distance = 8.0f;
    float friend_hurt_distance = 10.0f;
    float min_stand_distance = 6.0f;
    float max_stand_distance = 20.0f;
    float field_of_view = 120.0f;  // degrees, the whole cone
    float reaction_delay = 0.6f;   // seconds of scaled time
    float eye_height = 1.6f;       // units above the object's position
    engine::LayerMask sight_layers = ~engine::layer_bit(2);
    bool animal = false;       // no gun: an aware animal runs away
    engine::ObjectRef player;  // unset: the object tagged "Player"

    // --- the patrol ---------------------------------------------------------------------
    engine::Vec3 target{0.0f};    // movement direction of the outward leg
    engine::Vec3 target2{0.0f};   // look point of the outward leg (back's position)
    engine::Vec3 target3{0.0f};   // look point of the return leg (targetobj's position)
    engine::Vec3 target4{0.0f};   // movement direction of the return leg
    engine::ObjectRef targetobj;  // first patrol point; no patrol without it
    engine::ObjectRef back;       // second patrol point
    bool walk = false;            // on the outward leg
    bool turn = false;            // on the return leg
    float pathdictance = 0.0f;    // length of each leg, seconds of scaled time

    /// Starts the outward leg (when unaware and on the return leg); turning follows after
    /// pathdictance seconds.
    void walking();
    /// Starts the return leg (when unaware and on the outward leg); walking follows after
    /// pathdictance seconds.
    void turning();

    Awareness awareness() const { return awareness_; }
    /// Aware: noticed the player and the reaction delay is over.
    bool is_aware() const { return awareness_ == Awareness::Aware; }
    bool is_getting_aware() const { return awareness_ == Awareness::GettingAware; }
    /// Aware at once (no reaction delay).
    void alert();
    /// Hit reaction: aware at once, and the same kind within friend_hurt_distance alerted.
    void OnHit(const HitRecord& hit);
    /// The player object (the field, else the object tagged "Player"), or nullptr.
    engine::Object* player_object();

    static void describe(engine::TypeBuilder<AIController>& t);

    ~AIController() override;

  protected:
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;

  private:
    bool notices(engine::Object& player_obj) const;
    bool line_of_sight(engine::Object& player_obj) const;
    bool friend_in_line_of_fire(const Gun& gun, engine::Vec3 aim) const;
    void patrol_step(CharacterMotor& motor);
    void fight_step(CharacterMotor& motor, engine::Object& player_obj);

    /// The controllers that are enabled on active objects, in no order: the ones a hit can
    /// alert, found without a scan of the scene.
    static std::vector<AIController*>& live_controllers();
    static constexpr std::size_t kNotLive = static_cast<std::size_t>(-1);
    std::size_t live_index_ = kNotLive;  // place in live_controllers()

    Awareness awareness_ = Awareness::Unaware;
    double aware_at_ = 0.0;  // scaled time at which the reaction delay ends
    double next_player_lookup_ = 0.0;
};

}  // namespace kit

ENGINE_ENUM_NAMES(kit::Awareness, {{0, "Unaware"}, {1, "GettingAware"}, {2, "Aware"}})
