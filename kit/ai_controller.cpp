#include "kit/ai_controller.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "kit/character_motor.hpp"
#include "kit/extension_points.hpp"
#include "kit/gun.hpp"

namespace kit {

void AIController::describe(engine::TypeBuilder<AIController>& t) {
    t.field("sight_distance", &AIController::sight_distance);
    t.field("notice_distance", &AIController::notice_distance);
    t.field("friend_hurt_distance", &AIController::friend_hurt_distance);
    t.field("min_stand_distance", &AIController::min_stand_distance);
    t.field("max_stand_distance", &AIController::max_stand_distance);
    t.field("field_of_view", &AIController::field_of_view);
    t.field("reaction_delay", &AIController::reaction_delay);
    t.field("eye_height", &AIController::eye_height);
    t.field("sight_layers", &AIController::sight_layers);
    t.field("animal", &AIController::animal);
    t.field("player", &AIController::player);
    t.field("target", &AIController::target);
    t.field("target2", &AIController::target2);
    t.field("target3", &AIController::target3);
    t.field("target4", &AIController::target4);
    t.field("targetobj", &AIController::targetobj);
    t.field("back", &AIController::back);
    t.field("walk", &AIController::walk);
    t.field("turn", &AIController::turn);
    t.field("pathdictance", &AIController::pathdictance);
    t.op("walking", &AIController::walking);
    t.op("turning", &AIController::turning);
    t.op("alert", &AIController::alert);
    t.message(kHitMessage, &AIController::OnHit);
}
ENGINE_REGISTER_COMPONENT(AIController)

namespace {

bool part_of(engine::Object& o, engine::Object& character) {
    for (engine::Object* p = &o; p; p = p->parent())
        if (p == &character) return true;
    return false;
}

// Where a character is aimed at: a little above its feet.
engine::Vec3 body_centre(engine::Object& o) {
    return o.position() + engine::Vec3{0.0f, 1.0f, 0.0f};
}

}  // namespace

// --- the live controllers ----------------------------------------------------------------------

std::vector<AIController*>& AIController::live_controllers() {
    // Never destroyed: scene objects still alive at exit are freed after the other statics.
    static auto* live = new std::vector<AIController*>;
    return *live;
}

void AIController::on_enable() {
    auto& live = live_controllers();
    live_index_ = live.size();
    live.push_back(this);
}

void AIController::on_disable() {
    if (live_index_ == kNotLive) return;
    // Swap-and-pop: the last one takes our place.
    auto& live = live_controllers();
    AIController* last = live.back();
    live[live_index_] = last;
    last->live_index_ = live_index_;
    live.pop_back();
    live_index_ = kNotLive;
}

AIController::~AIController() {
    on_disable();  // a component freed without its disable step must not stay listed
}

// --- the patrol ------------------------------------------------------------------------------

void AIController::on_create() {
    // 2. The patrol starts walking between its two points:
    if (!targetobj) return;
    target3 = targetobj->position();  // where the first leg looks
    target4 = {-1.0f, 0.0f, 0.0f};    // the way back
    target = {1.0f, 0.0f, 0.0f};      // the way out
    target2 = back->position();       // where the turn looks
    walking();
}

void AIController::walking() {
    // 3. A leg toward the first point, then the turn.
    if (is_aware() || !turn) return;
    walk = true;
    turn = false;
    target3 = targetobj->position();
    invoke("turning", pathdictance);
}

void AIController::turning() {
    // 4. The turn toward the second point, then the next leg.
    if (is_aware() || !walk) return;
    walk = false;
    turn = true;
    target2 = back->position();
    invoke("walking", pathdictance);
}

void AIController::patrol_step(CharacterMotor& motor) {
    // 5. The motor follows the leg or the turn.
    if (targetobj) {
        if (walk) {
            motor.set_movement(target, 0.5f);
            motor.set_look_target(target2);
        } else if (turn) {
            motor.set_movement(target4, 0.5f);
            motor.set_look_target(target3);
        }
    }
    motor.select_weapon(0);
}

// --- awareness -------------------------------------------------------------------------------

engine::Object* AIController::player_object() {
    if (engine::Object* p = player.get()) return p;
    // Looked up again at most once a second while there is none (spawned players, reloads).
    const double now = engine::runtime().time();
    if (now < next_player_lookup_) return nullptr;
    next_player_lookup_ = now + 1.0;
    if (engine::Object* p = engine::find_with_tag("Player")) player = p->ref();
    return player.get();
}

bool AIController::line_of_sight(engine::Object& player_obj) const {
    engine::Object& self = object();
    const engine::Vec3 eye = self.position() + engine::Vec3{0.0f, eye_height, 0.0f};
    const engine::Vec3 to = body_centre(player_obj) - eye;
    const float dist = glm::length(to);
    if (dist < 1e-4f) return true;
    // The nearest thing in the way, our own body aside.
    const auto hit = engine::Physics::raycast_ignoring(self, eye, to, dist, sight_layers);
    if (engine::Object* h = hit ? hit->object.get() : nullptr) return part_of(*h, player_obj);
    return true;  // nothing in between
}

// The first body a shot from the gun's muzzle toward aim would meet belongs to another
// character with an AI of our kind: a friend, whom the shot would hit instead.
bool AIController::friend_in_line_of_fire(const Gun& gun, engine::Vec3 aim) const {
    const engine::Object& from = gun.muzzle ? *gun.muzzle : gun.object();
    const engine::Vec3 origin = from.position();
    const engine::Vec3 to = aim - origin;
    const float dist = glm::length(to);
    if (dist < 1e-4f) return false;
    const auto hit = engine::Physics::raycast_ignoring(object(), origin, to, dist, gun.hit_layers);
    for (engine::Object* o = hit ? hit->object.get() : nullptr; o; o = o->parent())
        if (auto* other = o->get_component<AIController>())
            return other != this && other->animal == animal;
    return false;
}

bool AIController::notices(engine::Object& player_obj) const {
    engine::Object& self = object();
    engine::Vec3 to = player_obj.position() - self.position();
    const float dist = glm::length(to);
    if (dist <= notice_distance) return true;
    if (dist > sight_distance) return false;
    to.y = 0.0f;
    if (glm::dot(to, to) > 1e-8f) {
        engine::Vec3 fwd = self.forward();
        fwd.y = 0.0f;
        if (glm::dot(fwd, fwd) > 1e-8f && engine::angle_between(fwd, to) > field_of_view * 0.5f)
            return false;
    }
    return line_of_sight(player_obj);
}

void AIController::alert() {
    awareness_ = Awareness::Aware;
}

void AIController::OnHit(const HitRecord& hit) {
    if (auto* motor = get_component<CharacterMotor>(); motor && motor->is_dead()) return;
    alert();
    // The shot tells the neighbours of the same kind (the enabled ones on active objects).
    const engine::Vec3 here = object().position();
    for (AIController* other : live_controllers()) {
        if (other == this || other->animal != animal) continue;
        if (glm::length(other->object().position() - here) <= friend_hurt_distance) other->alert();
    }
}

// --- the step --------------------------------------------------------------------------------

void AIController::on_update() {
    // 1. The pause hold.
    if (ExtensionPoints::paused()) return;
    auto* motor = get_component<CharacterMotor>();
    if (motor && motor->is_dead()) return;
    engine::Object* p = player_object();
    if (p && awareness_ == Awareness::Unaware && notices(*p)) {
        awareness_ = Awareness::GettingAware;
        aware_at_ = engine::runtime().time() + reaction_delay;
    }
    if (awareness_ == Awareness::GettingAware && engine::runtime().time() >= aware_at_)
        awareness_ = Awareness::Aware;
    // What the body shows: an animal lifts its head once it has noticed; a soldier shoulders
    // his rifle when he fights.
    if (auto* animator = get_component<engine::Animator>()) {
        if (animal)
            animator->set_bool("Alert", awareness_ != Awareness::Unaware);
        else
            animator->set_bool("Aim", is_aware());
    }
    if (!motor) return;
    if (!is_aware()) {
        patrol_step(*motor);
        return;
    }
    if (p) fight_step(*motor, *p);
}

void AIController::fight_step(CharacterMotor& motor, engine::Object& player_obj) {
    engine::Object& self = object();
    engine::Vec3 to = player_obj.position() - self.position();
    to.y = 0.0f;
    const float dist = glm::length(to);
    if (animal) {
        // No gun: keep running away while the player is within sight.
        const engine::Vec3 away = dist > 1e-4f ? -to / dist : -self.forward();
        motor.set_movement(away, dist < sight_distance ? 1.0f : 0.0f);
        motor.set_look_target(self.position() + away * 10.0f);
        return;
    }
    motor.set_look_target(player_obj.position());
    if (dist > max_stand_distance)
        motor.set_movement(to, 1.0f);
    else if (dist < min_stand_distance)
        motor.set_movement(-to, 1.0f);
    else
        motor.set_movement({0.0f, 0.0f, 0.0f}, 0.0f);
    if (motor.current_weapon() == 0) motor.select_weapon(1);
    // Fire when the gun is ready and the player within sight, unless a friend stands in the way.
    if (Gun* gun = motor.current_gun(); gun && gun->can_fire() && dist <= sight_distance) {
        const engine::Vec3 aim = body_centre(player_obj);
        if (!friend_in_line_of_fire(*gun, aim)) gun->fire_at(aim);
    }
}

}  // namespace kit
