#include "game/cameras/Bullet_Anim.hpp"

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/LastBulletHitt.hpp"
#include "game/cameras/killing_shot_rule.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/gameplay/Objectscontt.hpp"
#include "game/gameplay/game_registry.hpp"
#include "kit/ai_controller.hpp"
#include "kit/third_person_camera.hpp"

void Bullet_Anim::describe(engine::TypeBuilder<Bullet_Anim>& t) {
    t.field("speed", &Bullet_Anim::speed);
    t.field("speedbullet", &Bullet_Anim::speedbullet);
    t.field("position", &Bullet_Anim::position);
    t.field("bullet", &Bullet_Anim::bullet);
    t.field("hold", &Bullet_Anim::hold);
    t.op("return_to_main_view", &Bullet_Anim::return_to_main_view);
}
ENGINE_REGISTER_COMPONENT(Bullet_Anim)

namespace {

Objectscontt& scene_objects() {
    engine::Object* holder = engine::find_with_tag(tags::objconn);
    if (!holder) throw engine::MissingReference("no object tagged objconn");
    return holder->require_component<Objectscontt>();
}

// The main camera and its aim image back, the bullet camera and its companion off.
void restore_main_view() {
    Objectscontt& objs = scene_objects();
    engine::Object& mcam = *objs.Mcam;
    mcam.set_active(true);
    if (auto* rig = mcam.get_component_in_children<kit::ThirdPersonCamera>(true))
        if (engine::Object* aim = rig->AimImg.get())
            if (auto* image = aim->get_component<engine::Image>()) image->set_enabled(true);
    if (engine::Object* p = objs.playerr.get()) p->set_active(false);
    objs.Bulletcam->set_active(false);
}

}  // namespace

engine::Routine Bullet_Anim::settimescale() {
    co_await engine::wait_seconds(2.0f);
    engine::set_time_scale(kBulletTimeScale);
}

void Bullet_Anim::on_create() {
    // Where a flight starts from, so that the camera can fly again.
    engine::Object& cam = object();
    cam_start_pos_ = cam.local_position();
    cam_start_rot_ = cam.local_rotation();
    if (engine::Object* b = bullet.get()) {
        bullet_start_pos_ = b->local_position();
        bullet_start_rot_ = b->local_rotation();
    }
    poses_saved_ = true;
}

void Bullet_Anim::on_start() {
    find_target();
}

void Bullet_Anim::on_enable() {
    // A re-armed camera looks for its new marker each time it is switched on again.
    if (rearmed_) {
        rearmed_ = false;
        find_target();
    }
}

void Bullet_Anim::find_target() {
    frames_ = 0;
    has_swept_ = false;
    engine::Object* marker = engine::find_with_tag(tags::hitttposss);
    position = marker ? marker->ref() : engine::ObjectRef();
    if (!marker) abort_flight();
}

// A flight without a target: it ends at once, the view goes back to the main camera, and the
// shot lands as an ordinary hit, so the level never hangs in slow motion.
void Bullet_Anim::abort_flight() {
    engine::set_time_scale(1.0f);
    std::optional<PendingKillShot> pending = pending_kill_shot();
    pending_kill_shot().reset();
    rearmed_ = true;  // the next switch-on looks for a marker again
    restore_main_view();
    if (!pending) return;
    engine::Object* target = pending->target.get();
    if (!target) return;
    if (auto* ai = target->get_component<kit::AIController>())
        ai->set_enabled(pending->ai_was_enabled);
    if (auto* mover = target->get_component<CharterScript>())
        mover->set_enabled(pending->mover_was_enabled);
    if (target->active_in_hierarchy())
        engine::runtime().send_message(*target, kit::kHitMessage, pending->record);
}

// 4. Per rendered frame: no frame time, no time scale.
void Bullet_Anim::on_update() {
    ++frames_;
    engine::Object& cam = object();
    const engine::Vec3 goal = position->position();
    // 1.-2. The camera looks at the marker and moves toward it.
    cam.look_at(goal);
    cam.translate(engine::kForward * speed, engine::Space::Self);
    // 3.-4. The bullet looks at the marker and moves toward it until it arrives.
    engine::Object& b = *bullet;
    b.look_at(goal);
    if (arrived(b.position() + b.forward() * speedbullet)) return;
    b.translate(engine::kForward * speedbullet, engine::Space::Self);
    swept_from_ = b.position();
    has_swept_ = true;
}

// The bullet sweeps the whole stretch it covers in a frame, carried by the camera and moving
// on its own (contacts come only once per physics step, far fewer than frames at a time scale
// of 0.1), and lands on the marker when the marker is within that stretch.
bool Bullet_Anim::arrived(engine::Vec3 to) {
    engine::Object& b = *bullet;
    auto* hitter = b.get_component<LastBulletHitt>();
    if (!hitter) return false;
    const engine::Vec3 from = has_swept_ ? swept_from_ : b.position();
    const engine::Vec3 goal = position->position();
    const float reach = glm::length(to - from);
    if (reach > 1e-6f)
        for (auto& hit : engine::Physics::raycast_all(from, (to - from) / reach, reach)) {
            engine::Object* o = hit.object.get();
            if (!o || !LastBulletHitt::counts(*o)) continue;
            b.set_position(hit.point);
            hitter->impact(*o, hit.point);
            return true;
        }
    if (glm::length(goal - from) > reach) return false;
    b.set_position(goal);
    // The marker sits on the enemy it was placed on.
    for (engine::Object* o = position->parent(); o; o = o->parent())
        if (LastBulletHitt::counts(*o)) {
            hitter->impact(*o, goal);
            return true;
        }
    return false;
}

void Bullet_Anim::return_to_main_view() {
    // The view first: the bullet camera is switched off before its parts are reset.
    restore_main_view();
    // The marker of this flight goes with it (untagged at once, so that no lookup in this
    // frame finds it); the next shot places a new one.
    if (engine::Object* marker = position.get()) {
        marker->set_tag("Untagged");
        engine::destroy(*marker);
    }
    position = engine::ObjectRef();
    pending_kill_shot().reset();
    engine::Object& cam = object();
    if (poses_saved_) {
        cam.set_local_position(cam_start_pos_);
        cam.set_local_rotation(cam_start_rot_);
    }
    if (engine::Object* b = bullet.get()) {
        if (poses_saved_) {
            b->set_local_position(bullet_start_pos_);
            b->set_local_rotation(bullet_start_rot_);
        }
        b->set_active(true);
        if (auto* hitter = b->get_component<LastBulletHitt>())
            if (engine::Object* fx = hitter->bulleteffect.get()) fx->set_active(true);
    }
    rearmed_ = true;
    set_enabled(true);
}
