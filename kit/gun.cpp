/*
 * Resolves a shot as one ray and shows what came of it. fire aims through the view for the player,
 * fire_at from the muzzle at a given point; both refuse a bad aim first, then claim the shot with
 * begin_shot, then call raycast, then present. raycast also notes the shot on the body it met and
 * delivers the hit, or hands it to the shot rule. It leaves the rule's answer in held_, which
 * present reads, so the order of those two calls matters.
 */
#include "kit/gun.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/effects/effects.hpp"
#include "engine/render/animator.hpp"
#include "engine/ui/ui.hpp"
#include "kit/character_motor.hpp"
#include "kit/echo.hpp"
#include "kit/extension_points.hpp"
#include "kit/player_controller.hpp"
#include "kit/surface.hpp"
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
    t.field("report", &Gun::report);
    t.field("echo", &Gun::echo);
    t.field("echo_distance", &Gun::echo_distance);
    t.field("rechamber", &Gun::rechamber);
    t.field("rechamber_delay", &Gun::rechamber_delay);
    t.field("muzzle_flash", &Gun::muzzle_flash);
    t.field("tracer", &Gun::tracer);
    t.field("recoil", &Gun::recoil);
    t.field("impact_dust", &Gun::impact_dust);
    t.field("impact_wood", &Gun::impact_wood);
    t.field("impact_metal", &Gun::impact_metal);
    t.field("impact_flesh", &Gun::impact_flesh);
    t.field("shots", &Gun::shots_);  // shots fired so far (read it; the gun counts)
    t.op("fire", &Gun::fire_op);
}
ENGINE_REGISTER_COMPONENT(Gun)

engine::Object& Gun::owner_object() const {
    // Takes the set owner first, then the nearest object upward with a CharacterMotor, then the
    // gun's own object, so there is always one to return.
    if (engine::Object* o = owner.get()) return *o;
    for (engine::Object* o = &object(); o; o = o->parent())
        if (o->get_component<CharacterMotor>()) return *o;
    return object();
}

bool Gun::is_player_gun() const {
    return owner_object().get_component<PlayerController>() != nullptr;
}

bool Gun::can_fire() const {
    // The small slack lets through a shot that rounding puts a hair under the interval, such as
    // 0.4999999 s against 0.5.
    return engine::runtime().time() - last_shot_ >= fire_interval - 1e-6;
}

bool Gun::begin_shot() {
    if (!can_fire()) return false;
    // Time and count change only here, after the interval check, so a refused shot neither
    // restarts the wait nor adds to shots_.
    last_shot_ = engine::runtime().time();
    ++shots_;
    if (auto* animator = owner_object().get_component<engine::Animator>())
        animator->set_trigger("Fire");
    return true;
}

bool Gun::fire() {
    if (!is_player_gun()) return false;
    // The player shoots where the screen centre points: the aim camera's view ray.
    engine::Object* view = nullptr;
    ThirdPersonCamera* rig = nullptr;
    // rig stays null when the main camera is used instead, which means no kick and an unscoped
    // shot.
    if (auto* pc = owner_object().get_component<PlayerController>())
        if ((rig = pc->aim_camera())) view = &rig->object();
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
    const auto hit = raycast(origin, dir);
    const bool scoped = rig && rig->ISSZooom;
    present(dir, hit, scoped);
    // Comes after the ray, so recoil moves the view only for later shots; recoil 2 kicks by 2, or
    // 3.2 when scoped.
    if (rig && recoil > 0.0f) rig->kick(scoped ? recoil * 1.6f : recoil);
    return true;
}

bool Gun::fire_at(engine::Vec3 point) {
    engine::Object& from = muzzle ? *muzzle : object();
    const engine::Vec3 origin = from.position();
    const engine::Vec3 dir = point - origin;
    // Compared by squared length, so this refuses points within 0.0001 units of the muzzle, where
    // there is no direction to take.
    if (glm::dot(dir, dir) < 1e-8f) return false;
    if (!begin_shot()) return false;
    const auto hit = raycast(origin, dir);
    // raycast makes its own unit vector, but present multiplies dir by range for the tracer's end
    // and needs one already normalized.
    present(glm::normalize(dir), hit, false);
    return true;
}

// --- what a shot looks and sounds like ---------------------------------------------------------

void Gun::present(engine::Vec3 dir, const std::optional<engine::RaycastHit>& hit, bool scoped) {
    const engine::Object& from = muzzle ? *muzzle : object();
    const engine::Vec3 at = from.position();
    if (muzzle_flash) {
        engine::Effect flash;
        flash.kind = engine::EffectKind::MuzzleFlash;
        flash.position = at;
        flash.direction = dir;
        engine::Effects::spawn(flash);
        flash.kind = engine::EffectKind::Smoke;
        engine::Effects::spawn(flash);
    }
    if (tracer && !scoped && !held_) {
        engine::Effect streak;
        streak.kind = engine::EffectKind::Tracer;
        streak.position = at;
        streak.direction = dir;
        streak.end = hit ? hit->point : at + dir * range;
        engine::Effects::spawn(streak);
    }
    engine::AudioMixer& mixer = engine::AudioMixer::get();
    if (mixer.audible()) {
        engine::play_sound_at(report, at);
        if (echo) {
            const Echo e = find_echo(at, dir, mixer.listener_position(), echo_distance);
            engine::play_sound_at(echo, e.point, 1.0f, e.delay);
        }
        engine::play_sound_at(rechamber, at, 1.0f, rechamber_delay);
    }
    if (hit && !held_) present_impact(*hit, dir);
}

void Gun::present_impact(const engine::RaycastHit& hit, engine::Vec3 dir) {
    const engine::Object* target = hit.object.get();
    // The handle can come back null if the object is gone, and the impact is then shown as dust.
    const SurfaceKind surface = target ? surface_of(*target) : SurfaceKind::Dust;
    engine::AudioClipRef sound = impact_dust;
    engine::Effect e;
    e.position = hit.point;
    // Out of the surface, and back toward the shooter a little, as an impact throws it.
    e.direction = glm::length(hit.normal) > 1e-4f ? hit.normal - dir * 0.5f : -dir;
    switch (surface) {
        case SurfaceKind::Dust:
            e.kind = engine::EffectKind::Dust;
            break;
        case SurfaceKind::Wood:
            e.kind = engine::EffectKind::Wood;
            sound = impact_wood;
            break;
        case SurfaceKind::Metal:
            e.kind = engine::EffectKind::Sparks;
            sound = impact_metal;
            break;
        case SurfaceKind::Flesh:
            e.kind = engine::EffectKind::Blood;
            sound = impact_flesh;
            break;
    }
    // A character shows its own wound (its hit effect): the kit adds none over it.
    if (surface != SurfaceKind::Flesh) engine::Effects::spawn(e);
    if (engine::AudioMixer::get().audible())
        engine::play_sound_at(sound, hit.point, 1.0f, engine::sound_travel_time(hit.point));
}

std::optional<engine::RaycastHit> Gun::raycast(engine::Vec3 origin, engine::Vec3 direction) {
    // Cleared before the early returns, or a miss would keep the last shot's held_ and lose its
    // tracer.
    held_ = false;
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
            // The collider may sit on a part below the character, so the walk goes up to the
            // nearest motor and stops there.
            motor->note_shot(found->point, dir, damage);
            break;
        }

    Shot shot;
    shot.gun = this;
    shot.target = found->object;
    shot.hit = *found;
    // The record's normal is the reversed flight, not the surface's normal; CharacterMotor::OnHit
    // negates it again. The surface normal stays in shot.hit.
    shot.record = HitRecord{found->point, -dir, damage, shooter.ref()};
    // Shared by each copy of deliver, so a rule that keeps one and calls the other still sends the
    // hit once.
    auto delivered = std::make_shared<bool>(false);
    // Captures by value, because a rule may keep deliver and call it after this shot is gone.
    shot.deliver = [target = shot.target, record = shot.record, delivered] {
        if (*delivered) return;
        *delivered = true;
        // Looked up at delivery, which can be much later; a target destroyed or inactive by then
        // gets no message, and the delivery still counts as done.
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
    // Read after the rule has run, as only the rule sets it; a hit delivered directly leaves it
    // false.
    held_ = shot.lands_later;
    return found;
}

}  // namespace kit
