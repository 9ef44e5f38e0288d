/*
 * Turns stored movement and look inputs into motion, and carries a character from life to death
 * and back. Callers set the inputs, which stay in force between updates; each on_update turns the
 * body first and moves it second. Both steps stop while dead_ is set: OnDead saves the layer and
 * constraints before other code changes them, and respawn puts them back. The weapon index is the
 * only record of the selection, so showing a model and finding its gun both start from it.
 */
#include "kit/character_motor.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "kit/ai_controller.hpp"
#include "kit/extension_points.hpp"
#include "kit/gun.hpp"
#include "kit/minimap_marker.hpp"
#include "kit/player_controller.hpp"

namespace kit {

void CharacterMotor::describe(engine::TypeBuilder<CharacterMotor>& t) {
    t.field("move_speed", &CharacterMotor::move_speed);
    t.field("turn_speed", &CharacterMotor::turn_speed);
    t.field("dead_layer", &CharacterMotor::dead_layer);
    t.field("dead_layer_delay", &CharacterMotor::dead_layer_delay);
    t.field("weapons", &CharacterMotor::weapons);
    t.field("start_weapon", &CharacterMotor::start_weapon);
    t.field("aim_bones", &CharacterMotor::aim_bones);
    t.op("select_weapon", &CharacterMotor::select_weapon);
    t.op("respawn", &CharacterMotor::respawn);
    // OnDead schedules and respawn cancels this op by the same string, so the name must change in
    // all three places together.
    t.op("move_to_dead_layer", &CharacterMotor::move_to_dead_layer);
    t.message(kDeadMessage, &CharacterMotor::OnDead);
    t.message(kHitMessage, &CharacterMotor::OnHit);
}
ENGINE_REGISTER_COMPONENT(CharacterMotor)

void CharacterMotor::on_create() {
    select_weapon(start_weapon);
}

// --- weapons ---------------------------------------------------------------------------------

void CharacterMotor::select_weapon(int index) {
    // Kept without a range check: with three models, index 5 matches none of them, so all are
    // hidden and current_gun returns nullptr.
    weapon_ = index;
    show_selected_weapon();
}

void CharacterMotor::show_selected_weapon() {
    for (size_t i = 0; i < weapons.size(); ++i)
        if (engine::Object* w = weapons[i].get()) w->set_active(static_cast<int>(i) == weapon_);
}

Gun* CharacterMotor::current_gun() const {
    // Tested before the empty list, so the carry stance has no gun even when no weapon models are
    // listed.
    if (weapon_ == 0) return nullptr;
    if (weapons.empty()) return object().get_component_in_children<Gun>();
    if (weapon_ < 0 || weapon_ >= static_cast<int>(weapons.size())) return nullptr;
    engine::Object* w = weapons[static_cast<size_t>(weapon_)].get();
    return w ? w->get_component_in_children<Gun>(true) : nullptr;
}

// --- movement --------------------------------------------------------------------------------

void CharacterMotor::set_movement(engine::Vec3 direction, float magnitude) {
    move_dir_ = direction;
    move_mag_ = engine::clamp(magnitude, 0.0f, 1.0f);
}

void CharacterMotor::set_look_target(engine::Vec3 point) {
    look_ = point;
    has_look_ = true;
}

void CharacterMotor::on_update() {
    if (ExtensionPoints::paused()) return;
    if (dead_) return;
    const float dt = engine::delta_time();
    turn_toward_look_target(dt);
    apply_movement(dt);
}

void CharacterMotor::turn_toward_look_target(float dt) {
    if (!has_look_) return;
    engine::Object& o = object();
    engine::Vec3 to = look_ - o.position();
    to.y = 0.0f;
    if (glm::dot(to, to) < 1e-6f) return;  // standing on it: no heading to take
    // Measured from +z toward +x: a target along +z wants 0 degrees, one along +x wants 90.
    const float want = glm::degrees(std::atan2(to.x, to.z));
    const float have = o.euler_angles_world().y;
    const float diff = engine::delta_angle(have, want);
    // Caps the turn without overshoot: at 360 degrees per second and dt 0.02 the step is 7.2, so a
    // difference of -90 turns -7.2 and one of 5 turns exactly 5.
    const float step = turn_speed * dt;
    const float turn = std::fabs(diff) <= step ? diff : std::copysign(step, diff);
    if (turn != 0.0f) o.rotate(engine::Vec3{0.0f, turn, 0.0f}, engine::Space::World);
}

void CharacterMotor::apply_movement(float dt) {
    // Flattened before the length is taken, so a sloping direction loses no speed: (3, 5, 4)
    // becomes (0.6, 0, 0.8), and at magnitude 0.5 and move_speed 4 the velocity is (1.2, 0, 1.6).
    engine::Vec3 dir{move_dir_.x, 0.0f, move_dir_.z};
    const float len = glm::length(dir);
    const engine::Vec3 velocity =
        len > 1e-6f ? dir / len * (move_mag_ * move_speed) : engine::Vec3{0.0f};
    auto* body = get_component<engine::Rigidbody>();
    if (body && body->enabled() && !body->is_kinematic) {
        const engine::Vec3 v = body->velocity();
        // Written at zero input too, which is what stops the body; the return keeps the position
        // from being moved a second time.
        body->set_velocity({velocity.x, v.y, velocity.z});
        return;
    }
    if (len > 1e-6f && move_mag_ > 0.0f) object().set_position(object().position() + velocity * dt);
}

// --- hits ------------------------------------------------------------------------------------

void CharacterMotor::note_shot(engine::Vec3 point, engine::Vec3 direction, float damage) {
    const float len = glm::length(direction);
    last_shot_ = ShotAt{point, len > 1e-6f ? direction / len : engine::Vec3(0.0f), damage};
}

void CharacterMotor::OnHit(const HitRecord& hit) {
    // The record's normal points back toward the shooter: the shot flew the other way.
    note_shot(hit.position, -hit.normal, hit.damage);
    // Comes after note_shot, so a hit on a dead body still replaces the last shot but raises no
    // trigger.
    if (dead_) return;
    if (auto* animator = get_component<engine::Animator>()) animator->set_trigger("Hit");
}

// --- life and death --------------------------------------------------------------------------

bool CharacterMotor::is_ai_driven() const {
    return get_component<AIController>() != nullptr;
}
bool CharacterMotor::is_player() const {
    return get_component<PlayerController>() != nullptr;
}

void CharacterMotor::OnDead() {
    // A second pass could save the dead layer as alive_layer_, and respawn would then leave the
    // body there.
    if (dead_) return;
    // 1. The body as it was, for a respawn to restore (the death reaction changes it next).
    dead_ = true;
    alive_layer_ = object().layer();
    if (auto* body = get_component<engine::Rigidbody>()) alive_constraints_ = body->constraints;
    move_mag_ = 0.0f;
    // on_update does nothing from here on, so a horizontal velocity left in the body would carry
    // it along; the vertical part stays so that a fall goes on.
    if (auto* body = get_component<engine::Rigidbody>(); body && !body->is_kinematic) {
        const engine::Vec3 v = body->velocity();
        body->set_velocity({0.0f, v.y, 0.0f});
    }
    // 2. An AI character's death counts and moves the body to the dead layer.
    if (is_ai_driven()) {
        // The game's part may fail (a scene without its handler); the kit's part still runs.
        if (ExtensionPoints::on_ai_death)
            engine::runtime().guarded(*this, "on_ai_death",
                                      [this] { ExtensionPoints::on_ai_death(*this); });
        if (auto* marker = object().get_component_in_children<MinimapMarker>(true)) marker->hide();
        invoke("move_to_dead_layer", dead_layer_delay);
        return;
    }
    // 3. The player's death goes to the game.
    if (is_player() && ExtensionPoints::on_player_death)
        engine::runtime().guarded(*this, "on_player_death",
                                  [this] { ExtensionPoints::on_player_death(*this); });
}

void CharacterMotor::move_to_dead_layer() {
    object().set_layer(dead_layer);
}

void CharacterMotor::respawn() {
    // A living character keeps its body as it is; only the game's hook runs.
    if (dead_) {
        dead_ = false;
        // Without this, a respawn within dead_layer_delay would see the living body moved to the
        // dead layer when the timer ran out.
        cancel_invoke("move_to_dead_layer");
        engine::Object& o = object();
        o.set_layer(alive_layer_);
        if (auto* collider = get_component<engine::Collider>()) collider->set_enabled(true);
        if (auto* body = get_component<engine::Rigidbody>())
            body->set_constraints(alive_constraints_);
        if (auto* animator = get_component<engine::Animator>()) animator->set_enabled(true);
        if (auto* marker = o.get_component_in_children<MinimapMarker>(true)) marker->show();
    }
    if (ExtensionPoints::respawn) ExtensionPoints::respawn(*this);
}

}  // namespace kit
