/*
 * Keeps the health of a character or prop and carries out its end. Hit messages lower Health by
 * the current difficulty, while the late update draws it on the bars and then regenerates it. When
 * a hit leaves no health, a prop is handed on to explode and anything else goes through the shared
 * death step. The bullet camera's victim reaches that same step without its health being read.
 */
#include "game/combat/RUVKane_CharacterHealth.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "game/combat/Activedeer1.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/Chartertwoo.hpp"
#include "game/combat/Ragggdolll.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"

void RUVKane_CharacterHealth::describe(engine::TypeBuilder<RUVKane_CharacterHealth>& t) {
    t.field("Health", &RUVKane_CharacterHealth::Health);
    t.field("MaxHealth", &RUVKane_CharacterHealth::MaxHealth);
    t.field("Regeneration", &RUVKane_CharacterHealth::Regeneration);
    t.field("HealthImage", &RUVKane_CharacterHealth::HealthImage);
    t.field("bar", &RUVKane_CharacterHealth::bar);
    t.field("ActiveColl", &RUVKane_CharacterHealth::ActiveColl);
    t.field("Deerparts", &RUVKane_CharacterHealth::Deerparts);
    t.field("BloodImg", &RUVKane_CharacterHealth::BloodImg);
    t.field("ourman", &RUVKane_CharacterHealth::ourman);
    t.field("IsDeath", &RUVKane_CharacterHealth::IsDeath);
    t.op("lastbullethitt", &RUVKane_CharacterHealth::lastbullethitt);
    t.op("DeerDeath", &RUVKane_CharacterHealth::DeerDeath);
    t.message(kit::kHitMessage, &RUVKane_CharacterHealth::OnHit);
}
ENGINE_REGISTER_COMPONENT(RUVKane_CharacterHealth)

namespace {

// The fill amounts, drawn before a hit, at which the blood overlay shows.
bool in_blood_band(float fill) {
    struct Band {
        float lo, hi;
    };
    // The gaps between bands count as well: a fill of 0.72 shows the overlay, 0.8 does not.
    static constexpr Band kBands[] = {
        {0.9f, 0.99f}, {0.7f, 0.75f}, {0.32f, 0.39f}, {0.45f, 0.5f}, {0.2f, 0.25f}};
    for (const Band& b : kBands)
        if (fill >= b.lo && fill <= b.hi) return true;
    return fill <= 0.05f;
}

}  // namespace

// 1. The bars show the health of the end of the previous frame.
void RUVKane_CharacterHealth::on_late_update() {
    // MaxHealth must be above 0, since both bars divide by it.
    if (bar) bar->set_local_scale({Health / MaxHealth, 1.0f, 1.0f});
    // OnHit tests this fill for the blood overlay, so it sees the health last drawn and not the
    // loss from the hit itself.
    if (HealthImage) HealthImage->set_fill_amount(Health / MaxHealth);
    // Between a hit and this clamp Health can be negative: 10 left and a Hard hit of 30 give -50,
    // which is brought back into range here.
    Health = engine::clamp(Health + Regeneration * engine::delta_time(), 0.0f, MaxHealth);
}

// 2. A hit:
void RUVKane_CharacterHealth::OnHit(const kit::HitRecord& hit) {
    // 1. The damage by difficulty (Medium also alerts the herd).
    const std::string& mode = Game_Mode::CurrentMode;
    // A hit of 30 costs 30 on Easy and 60 on Hard or Medium. Any other mode name takes nothing
    // off, yet the steps below still run.
    if (mode == "Easy") {
        Health -= hit.damage;
        engine::debug_log("Healt Decrease Easy");
    } else if (mode == "Hard") {
        Health -= 2.0f * hit.damage;
        engine::debug_log("Healt Decrease Hard");
    } else if (mode == "Medium") {
        Health -= 2.0f * hit.damage;
        engine::debug_log("Healt Decrease Medium");
        engine::debug_log("Acitve Other Deers");
        // Set even when the deer survives the hit: RunnDeer passes over an object with IsDeath,
        // which keeps this one out of the herd's flight. It comes before the manager is enabled so
        // that the flag is in place when the herd is sent off.
        IsDeath = true;
        if (ActiveColl) {
            auto& manager = ActiveColl->require_component<Activedeer1>();
            // The manager's start returns at once without this flag and runs only on the first
            // enable, so the flag has to be set first.
            manager.Isactivemanger = true;
            manager.set_enabled(true);
        }
    }
    // 2. The player's death view and the blood overlay.
    if (HealthImage) {
        if (Health <= 0.001f && ourman) {
            engine::Object* cam = engine::find_with_tag(tags::MainCamera);
            if (!cam) throw engine::MissingReference("no object tagged MainCamera");
            cam->require_component<engine::GrayscaleEffect>().set_enabled(true);
            cam->require_component<engine::BlurEffect>().set_enabled(true);
            engine::debug_log("Death1");
        }
        if (in_blood_band(HealthImage->fill_amount)) {
            if (BloodImg) BloodImg->set_active(true);
            start_routine(blood());
        }
    }
    // 3. At no health, a prop explodes and anything else dies.
    if (Health > 0.0f) return;
    engine::Object& self = object();
    // A prop ends here; neither the dead message nor DeerDeath follows.
    if (self.compare_tag(tags::explosive) || self.compare_tag(tags::MissionObj)) {
        engine::debug_log("explode");
        engine::Object* control = engine::find_with_tag(tags::control);
        if (!control) throw engine::MissingReference("no object tagged control");
        control->require_component<KT_RocketColisionChecker>().show_damgaecar(self.ref());
        return;
    }
    send_message(kit::kDeadMessage);
    engine::debug_log("Death2");
    DeerDeath();
}

engine::Routine RUVKane_CharacterHealth::blood() {
    // OnHit does not wait for this; the overlay is hidden when the routine resumes.
    co_await engine::wait_seconds(kBloodSeconds);
    if (BloodImg) BloodImg->set_active(false);
}

void RUVKane_CharacterHealth::lastbullethitt() {
    // The killing shot was held back and time slowed to kBulletTimeScale, so normal speed returns
    // first and death follows directly, whatever Health still holds.
    engine::set_time_scale(1.0f);
    send_message(kit::kDeadMessage);
    DeerDeath();
}

// 3. Parts the object does not have are skipped.
void RUVKane_CharacterHealth::DeerDeath() {
    engine::debug_log("deer death");
    if (auto* collider = get_component<engine::Collider>()) collider->set_enabled(false);
    // With its collider off the body would have nothing to rest on; freezing every axis also
    // replaces the free height that RunnDeer leaves.
    if (auto* body = get_component<engine::Rigidbody>())
        body->set_constraints(engine::RigidbodyConstraints::FreezeAll);
    // Goes off before the ragdoll is started, so that the animation does not keep posing the body.
    if (auto* animator = get_component<engine::Animator>()) animator->set_enabled(false);
    if (Deerparts) Deerparts->require_component<Ragggdolll>().ACtiveraggDoll();
    // RunnDeer swaps the calm follower for this one, so either may be moving the deer when it dies
    // and both are stopped.
    if (auto* follower = get_component<CharterScript>()) follower->set_enabled(false);
    // A corpse must not walk on along its calm path either.
    if (auto* calm = get_component<Chartertwoo>()) calm->set_enabled(false);
}
