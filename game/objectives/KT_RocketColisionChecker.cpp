#include "game/objectives/KT_RocketColisionChecker.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/game_random.hpp"

void KT_RocketColisionChecker::on_start() {
    curLevel = GlobalScripts::CurrLevelIndex;
}

void KT_RocketColisionChecker::blast_at(engine::Object& x) {
    engine::instantiate(bulletCarExplosion, x.position(), engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    // No "UI" object, or one without a source: the blast is silent.
    if (engine::Object* ui = engine::find_with_tag(tags::UI))
        if (auto* source = ui->get_component<engine::AudioSource>())
            source->play_one_shot(expsound);
}

void KT_RocketColisionChecker::show_damgaecar(engine::ObjectRef colinfo) {
    // A second hit in the same step finds the object already gone: it must not complete a
    // second objective or blast again.
    if (!colinfo->active_self()) return;
    // 1. The level being played.
    curLevel = GlobalScripts::CurrLevelIndex;
    // 2. The object explodes and vanishes.
    blast_at(*colinfo);
    colinfo->set_active(false);
    // 3. A mission object completes the objective and takes the level's entry down.
    if (colinfo->compare_tag(tags::MissionObj)) {
        KTOne_ObjectiveHandler::instance->Progressed();
        // A level beyond the list still completes its objective; nothing else blows up.
        if (curLevel >= 0 && static_cast<size_t>(curLevel) < Mission_OBJ.size()) {
            engine::Object& second = *Mission_OBJ[static_cast<size_t>(curLevel)];
            blast_at(second);
            second.set_active(false);
        }
        engine::debug_log("Mission OBj Destroyed ");
        return;
    }
    // 4. The search goes on past a match: an explosive listed twice takes both objects down.
    if (colinfo->compare_tag(tags::explosive)) {
        for (size_t i = 0; i < Explosives.size(); ++i) {
            temp = Explosives[i];
            if (temp == colinfo) {
                engine::Object& associated = *Assosiated_Obj.at(i);
                blast_at(associated);
                associated.set_active(false);
                engine::debug_log("Obj Destroyed");
            }
        }
    }
    // 5. Any other tag only explodes and vanishes.
}

void KT_RocketColisionChecker::on_collision_enter(const engine::Collision& c) {
    engine::Object* other = c.other.get();
    if (other && other->compare_tag(tags::TrafficCar)) wreck_traffic_car(*other);
}

void KT_RocketColisionChecker::wreck_traffic_car(engine::Object& car) {
    // 1. No explosion sound for a traffic car.
    engine::instantiate(bulletCarExplosion, car.position(), engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    car.set_active(false);
    // 2. The wreck at the car's place.
    engine::Object& wreck = engine::instantiate(dummyCar, car.position(), car.rotation());
    // 3. Every part, the root included, flies off on its own and goes after a while.
    std::vector<engine::Object*> parts{&wreck};
    for (size_t i = 0; i < parts.size(); ++i)
        for (const auto& child : parts[i]->children())
            if (engine::Object* o = child.get()) parts.push_back(o);
    for (engine::Object* part : parts) {
        part->set_parent(nullptr, true);
        auto* body = part->get_component<engine::Rigidbody>();
        if (!body) body = part->add_component<engine::Rigidbody>();
        const float x = GameRandom::range(-10.0f, 10.0f);
        const float y = GameRandom::range(0.0f, 10.0f);
        const float z = GameRandom::range(-10.0f, 10.0f);
        body->add_force(engine::Vec3{x, y, z}, engine::ForceMode::Impulse);
        engine::destroy(*part, kWreckLifetime);
    }
}

void KT_RocketColisionChecker::describe(engine::TypeBuilder<KT_RocketColisionChecker>& t) {
    t.static_field("instance", &KT_RocketColisionChecker::instance);
    t.field("bulletCarExplosion", &KT_RocketColisionChecker::bulletCarExplosion);
    t.field("dummyCar", &KT_RocketColisionChecker::dummyCar);
    t.field("bulletImpactFX", &KT_RocketColisionChecker::bulletImpactFX);
    t.field("Mission_OBJ", &KT_RocketColisionChecker::Mission_OBJ);
    t.field("Explosives", &KT_RocketColisionChecker::Explosives);
    t.field("Assosiated_Obj", &KT_RocketColisionChecker::Assosiated_Obj);
    t.field("expsound", &KT_RocketColisionChecker::expsound);
    t.field("curLevel", &KT_RocketColisionChecker::curLevel);
    t.field("temp", &KT_RocketColisionChecker::temp);
}
ENGINE_REGISTER_COMPONENT(KT_RocketColisionChecker)
