#include "game/cameras/LastBulletHitt.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "game/cameras/Bullet_Anim.hpp"
#include "game/cameras/ShotFeedback.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"

void LastBulletHitt::describe(engine::TypeBuilder<LastBulletHitt>& t) {
    t.field("bulletcam", &LastBulletHitt::bulletcam);
    t.field("Brendr1", &LastBulletHitt::Brendr1);
    t.field("Brendr2", &LastBulletHitt::Brendr2);
    t.field("bloodd", &LastBulletHitt::bloodd);
    t.field("ObjConn", &LastBulletHitt::ObjConn);
    t.field("bulleteffect", &LastBulletHitt::bulleteffect);
}
ENGINE_REGISTER_COMPONENT(LastBulletHitt)

bool LastBulletHitt::counts(const engine::Object& obj) {
    return obj.compare_tag(tags::Enemy) && obj.get_component<kit::AIController>() != nullptr;
}

void LastBulletHitt::on_collision_enter(const engine::Collision& c) {
    engine::Object* other = c.other.get();
    if (!other || !counts(*other)) return;  // the flight goes on
    const engine::Vec3 point = c.contacts.empty() ? object().position() : c.contacts.front().point;
    impact(*other, point);
}

// 5. The bullet's arrival at the enemy:
void LastBulletHitt::impact(engine::Object& enemy, engine::Vec3 point) {
    // The first contact only: the model is switched off at the end.
    if (!object().active_in_hierarchy()) return;
    // 1. The flight stops.
    auto& flight = bulletcam->require_component<Bullet_Anim>();
    flight.set_enabled(false);
    // 2. The enemy dies of the killing shot.
    auto& health = enemy.require_component<RUVKane_CharacterHealth>();
    health.lastbullethitt();
    // 3. Its health bar goes.
    if (health.bar) health.bar->set_active(false);
    // 4. The impact sound.
    bulletcam->require_component<engine::AudioSource>().play();
    // 5. Blood at the point of impact, on the enemy's body.
    engine::Object& blood =
        engine::instantiate(bloodd, point, engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    blood.set_parent(&*enemy.require_component<kit::CharacterMotor>().aim_bones.at(0), true);
    // 6. The hit is logged.
    engine::debug_log("Hittt buttle To Bottle");
    // 7. The trail goes.
    bulleteffect->set_active(false);
    // 8. The bullet model goes.
    object().set_active(false);
    flight.landed();
    if (ShotFeedback* fb = ShotFeedback::instance.get()) fb->hit(true);
    // The kill has landed. Unless it ended the level, play goes on from the main camera once
    // the target has fallen.
    KTOne_ObjectiveHandler* handler = KTOne_ObjectiveHandler::instance.get();
    if (!handler || !handler->LevelCompleted) {
        if (flight.hold > 0.0f)
            flight.invoke("return_to_main_view", flight.hold, true);
        else
            flight.return_to_main_view();
    }
}
