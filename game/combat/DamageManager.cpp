#include "game/combat/DamageManager.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "game/objectives/game_random.hpp"

void DamageManager::describe(engine::TypeBuilder<DamageManager>& t) {
    t.field("HitSound", &DamageManager::HitSound);
    t.field("Effect", &DamageManager::Effect);
    t.field("heath_bar", &DamageManager::heath_bar);
    t.field("plbar", &DamageManager::plbar);
    t.field("HP", &DamageManager::HP);
    t.static_field("plHP", &DamageManager::plHP);
    t.field("checkonetime", &DamageManager::checkonetime);
    t.field("dmgvalue", &DamageManager::dmgvalue);
    t.field("dmgvalue_all", &DamageManager::dmgvalue_all);
    t.field("dmgvalue_tank", &DamageManager::dmgvalue_tank);
    t.op("ApplyDamage", &DamageManager::ApplyDamage);
    t.op("Dead", &DamageManager::Dead);
}
ENGINE_REGISTER_COMPONENT(DamageManager)

// 1. When it starts: hit points by tag, and armed.
void DamageManager::on_start() {
    engine::Object& self = object();
    if (self.compare_tag(tags::Player)) {
        HP = 40000;
        plHP = kPlayerHitPoints;
    } else if (self.compare_tag("tank")) {
        HP = 500;
    } else {
        HP = 400;
    }
    checkonetime = true;
}

// 2. Each enable arms it again.
void DamageManager::on_enable() {
    checkonetime = true;
}

// 3. A hit of whole hit points:
void DamageManager::ApplyDamage(int damage) {
    // 1. Below 0 the hit is ignored.
    if (HP < 0) return;
    // 2. This hit's share of each kind of bar.
    dmgvalue_all = damage * 0.0025;
    dmgvalue_tank = damage * 0.002;
    dmgvalue = damage * 0.000125;
    engine::Object& self = object();
    // 3. One of the hit sounds, at the object.
    if (!HitSound.empty()) {
        const size_t pick = GameRandom::index(HitSound.size());
        engine::AudioSource::play_clip_at_point(HitSound.at(pick), self.position());
    }
    // 4. The player's shared pool and its bar.
    if (self.compare_tag(tags::Player)) {
        engine::debug_log("pl_Hitmm" + std::to_string(plHP));
        plHP -= damage;
        auto& image = plbar->require_component<engine::Image>();
        image.set_fill_amount(static_cast<float>(image.fill_amount - dmgvalue));
    }
    // 5. An opponent's bar and hit points.
    const bool tank = self.compare_tag("tank");
    if (tank || self.compare_tag("car1") || self.compare_tag("enemy") ||
        self.compare_tag("turret")) {
        const engine::Vec3 s = heath_bar->local_scale();
        heath_bar->set_local_scale(
            {static_cast<float>(s.x - (tank ? dmgvalue_tank : dmgvalue_all)), s.y, s.z});
        HP -= damage;
    }
    // 6. An empty player pool runs the death step of any armed component.
    if (plHP <= 0 && checkonetime) Dead();
    // 7. So do its own hit points at 0 or below.
    if (HP <= 0 && checkonetime) Dead();
}

// 4. The death step:
void DamageManager::Dead() {
    engine::Object& self = object();
    if (self.compare_tag(tags::Player)) {
        // Stays armed: further damage before the object is gone repeats this.
        engine::destroy(self, 1.5f);
        engine::Object* cam = engine::find_with_tag(tags::MainCamera);
        if (!cam) throw engine::MissingReference("no object tagged MainCamera");
        cam->require_component<RX19_Panels_Handler>().FailedBecause(FailureCause::Killed);
        engine::debug_log("Level Failed here in mmmm");
        engine::debug_log("attacked!!!");
        return;
    }
    checkonetime = false;
    engine::Object* controls = engine::find_with_tag(tags::controls);
    if (!controls) throw engine::MissingReference("no object tagged controls");
    controls->require_component<KT_RocketColisionChecker>().show_damgaecar(self.ref());
}

void DamageManager::refill_player_pool() {
    plHP = kPlayerHitPoints;
    if (plbar) plbar->require_component<engine::Image>().set_fill_amount(1.0f);
}
