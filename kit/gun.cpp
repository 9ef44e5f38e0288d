#include "kit/gun.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/ui/ui.hpp"
#include "kit/character_motor.hpp"
#include "kit/extension_points.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

namespace kit {

void Gun::describe(engine::TypeBuilder<Gun>& t) {
    t.field("damage", &Gun::damage);
    t.field("fire_interval", &Gun::fire_interval);
    t.field("range", &Gun::range);
    t.field("hit_layers", &Gun::hit_layers);
    t.field("hitposs", &Gun::hitposs);
    t.field("muzzle", &Gun::muzzle);
    t.field("owner", &Gun::owner);
    t.op("fire", &Gun::fire_op);
}
ENGINE_REGISTER_COMPONENT(Gun)

engine::Object& Gun::owner_object() const {
    if (engine::Object* o = owner.get()) return *o;
    for (engine::Object* o = &object(); o; o = o->parent())
        if (o->get_component<CharacterMotor>()) return *o;
    return object();
}

bool Gun::is_player_gun() const {
    return owner_object().get_component<PlayerController>() != nullptr;
}

bool Gun::can_fire() const {
    return engine::runtime().time() - last_shot_ >= fire_interval - 1e-6;
}

bool Gun::begin_shot() {
    if (!can_fire()) return false;
    last_shot_ = engine::runtime().time();
    ++shots_;
    if (auto* animator = owner_object().get_component<engine::Animator>()) animator->set_trigger("Fire");
    return true;
}

bool Gun::fire() {
    if (!is_player_gun()) return false;
    // The player shoots where the screen centre points: the aim camera's view ray.
    engine::Object* view = nullptr;
    if (auto* pc = owner_object().get_component<PlayerController>())
        if (ThirdPersonCamera* cam = pc->aim_camera()) view = &cam->object();
    if (!view)
        if (engine::Camera* main = engine::Camera::main()) view = &main->object();
    // No view to aim through (the camera is switched off): no shot.
    if (!view || !view->active_in_hierarchy()) return false;
    if (!begin_shot()) return false;
    engine::Vec3 origin = view->position();
    engine::Vec3 dir = view->forward();
    if (auto* cam = view->get_component<engine::Camera>()) {
        const engine::Vec2 screen = engine::ui_screen_size();
        const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
        auto [o, d] = cam->viewport_point_to_ray({0.5f, 0.5f}, aspect);
        origin = o;
        dir = d;
    }
    raycast(origin, dir);
    return true;
}

bool Gun::fire_at(engine::Vec3 point) {
    engine::Object& from = muzzle ? *muzzle : object();
    const engine::Vec3 origin = from.position();
    const engine::Vec3 dir = point - origin;
    if (glm::dot(dir, dir) < 1e-8f) return false;
    if (!begin_shot()) return false;
    raycast(origin, dir);
    return true;
}

std::optional<engine::RaycastHit> Gun::raycast(engine::Vec3 origin, engine::Vec3 direction) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return std::nullopt;
    const engine::Vec3 dir = direction / len;
    engine::Object& shooter = owner_object();
    // The shooter's own capsule and bones are not targets.
    std::optional<engine::RaycastHit> found =
        engine::Physics::raycast_ignoring(shooter, origin, dir, range, hit_layers);
    last_hit_ = found ? found->object : engine::ObjectRef();
    if (!found) return std::nullopt;
    // The body remembers the shot, whatever the shot rule does with it (a death falls by it).
    for (engine::Object* o = found->object.get(); o; o = o->parent())
        if (auto* motor = o->get_component<CharacterMotor>()) {
            motor->note_shot(found->point, dir, damage);
            break;
        }

    Shot shot;
    shot.gun = this;
    shot.target = found->object;
    shot.hit = *found;
    shot.record = HitRecord{found->point, -dir, damage, shooter.ref()};
    auto delivered = std::make_shared<bool>(false);
    shot.deliver = [target = shot.target, record = shot.record, delivered] {
        if (*delivered) return;
        *delivered = true;
        if (engine::Object* o = target.get(); o && o->active_in_hierarchy())
            engine::runtime().send_message(*o, kHitMessage, record);
    };
    // The shot rule belongs to the player's gun only: enemies' shots always land.
    // A rule that fails (a scene part missing) fails alone, logged; the shot delivers nothing.
    if (is_player_gun() && ExtensionPoints::shot_rule)
        engine::runtime().guarded(*this, "shot_rule",
                                  [&shot] { ExtensionPoints::shot_rule(shot); });
    else
        shot.deliver();
    return found;
}

}  // namespace kit
