#include "game/cameras/killing_shot_rule.hpp"

#include <cstdint>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/Objectscontt.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/ai_controller.hpp"
#include "kit/gun.hpp"
#include "kit/third_person_camera.hpp"

std::optional<PendingKillShot>& pending_kill_shot() {
    static std::optional<PendingKillShot> pending;
    return pending;
}

bool bullet_camera_up() {
    // The scene's references, looked for again only when objects or components came or went
    // (this is asked every frame).
    static std::uint64_t version = ~std::uint64_t{0};
    static std::vector<Objectscontt*> holders;
    engine::Runtime& rt = engine::runtime();
    if (version != rt.structure_version()) {
        version = rt.structure_version();
        holders = rt.find_components<Objectscontt>();
    }
    for (const Objectscontt* objs : holders) {
        const engine::Object* cam = objs->Bulletcam.get();
        if (cam && cam->active_in_hierarchy()) return true;
    }
    return false;
}

namespace {

Objectscontt& scene_objects() {
    engine::Object* holder = engine::find_with_tag(tags::objconn);
    if (!holder) throw engine::MissingReference("no object tagged objconn");
    return holder->require_component<Objectscontt>();
}

// The kit camera of the main camera object (on it or below it).
kit::ThirdPersonCamera& main_camera_rig(engine::Object& mcam) {
    if (auto* cam = mcam.get_component_in_children<kit::ThirdPersonCamera>(true)) return *cam;
    throw engine::MissingReference(mcam.name() + " has no ThirdPersonCamera");
}

// Without a running objective handler no kill objective is under way.
int enemies_remaining() {
    KTOne_ObjectiveHandler* handler = KTOne_ObjectiveHandler::instance.get();
    return handler ? handler->Enemies : 0;
}

void deliver_as_ordinary(kit::Shot& shot, engine::Object& target) {
    shot.deliver();
    if (target.get_component<RUVKane_CharacterHealth>()) engine::debug_log("Onhittt");
}

// 5. Starting the bullet camera:
void start_bullet_camera(kit::Shot& shot, engine::Object& target) {
    // Every scene part is found before anything changes: a scene that lacks one fails the shot
    // as a whole instead of leaving the view half switched.
    Objectscontt& objs = scene_objects();
    engine::Object& mcam = *objs.Mcam;
    engine::Image& aim = main_camera_rig(mcam).AimImg->require_component<engine::Image>();
    engine::Object& bulletcam = *objs.Bulletcam;
    engine::Object& playerr = *objs.playerr;
    auto& ai = target.require_component<kit::AIController>();
    // 1. The target's AI and mover stop, and the shot is kept for the flight.
    PendingKillShot pending{target.ref(), shot.record, ai.enabled(), false};
    ai.set_enabled(false);
    if (auto* mover = target.get_component<CharterScript>()) {
        pending.mover_was_enabled = mover->enabled();
        mover->set_enabled(false);
    }
    pending_kill_shot() = pending;
    // The bullet lands it: the shot shows no impact of its own now.
    shot.lands_later = true;
    // 2. A gun without a marker template leaves the flight without a target; the bullet
    // camera then hands the shot back as an ordinary hit.
    if (shot.gun->hitposs) {
        engine::Object& marker = engine::instantiate(shot.gun->hitposs, shot.hit.point,
                                                     engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        marker.set_parent(&target, true);
    }
    // 3. The main camera goes.
    mcam.set_active(false);
    // 4. The aim image goes.
    aim.set_enabled(false);
    // 5. The bullet camera comes on.
    bulletcam.set_active(true);
    // 6. The player's stand-in comes on.
    playerr.set_active(true);
    // 7. Slow motion.
    engine::set_time_scale(kBulletTimeScale);
}

}  // namespace

// 3. The hit collider has been chosen; this decides what it receives.
void killing_shot_rule(kit::Shot& shot) {
    engine::Object& target = *shot.target;
    // 1. A target without an AI controller takes the hit as it is.
    if (!target.get_component<kit::AIController>()) {
        deliver_as_ordinary(shot, target);
        return;
    }
    // 2. The hit is logged.
    engine::debug_log("Onhittt");
    // 3. Unless it is the last enemy of a kill objective, the hit lands as it is.
    if (enemies_remaining() != 1) {
        deliver_as_ordinary(shot, target);
        return;
    }
    // 4. The last enemy, weak enough: the bullet camera instead of the hit.
    if (target.compare_tag(tags::Enemy)) {
        const float health = target.require_component<RUVKane_CharacterHealth>().Health;
        if (health <= kKillingShotHealth)
            start_bullet_camera(shot, target);
        else
            shot.deliver();
    }
    // 6. An explosive takes the hit.
    if (target.compare_tag(tags::explosive)) shot.deliver();
    // 7. Anything else with an AI controller receives nothing while one enemy remains.
}
