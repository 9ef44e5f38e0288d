#pragma once
// A small world for the kit: characters with capsules, a player with a camera rig, and a
// recorder of the hits an object receives.
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "kit/extension_points.hpp"
#include "kit/gun.hpp"
#include "kit/hit_record.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace kit_test {

/// Keeps every hit its object receives.
class HitRecorder : public engine::Component {
    ENGINE_COMPONENT(HitRecorder)
  public:
    std::vector<kit::HitRecord> hits;
    void OnHit(const kit::HitRecord& h) { hits.push_back(h); }
    static void describe(engine::TypeBuilder<HitRecorder>& t) {
        t.message(kit::kHitMessage, &HitRecorder::OnHit);
    }
};

class KitFixture : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
        kit::ExtensionPoints::reset();
    }
    void TearDown() override {
        kit::ExtensionPoints::reset();
        RuntimeFixture::TearDown();
        engine::Physics::reset();
    }

    /// A character: capsule (feet at pos, 2 units tall), motor, hit recorder.
    engine::Object& character(const std::string& name, engine::Vec3 pos,
                              const std::string& tag = "Untagged") {
        engine::Object& o = make_object(name);
        o.set_tag(tag);
        o.set_position(pos);
        auto* capsule = o.add_component<engine::CapsuleCollider>();
        capsule->center = {0.0f, 1.0f, 0.0f};
        capsule->radius = 0.4f;
        capsule->height = 2.0f;
        o.add_component<kit::CharacterMotor>();
        o.add_component<HitRecorder>();
        return o;
    }
    /// A gun carried by a character as its weapon 1 (weapon 0: none raised).
    kit::Gun& arm(engine::Object& who, float damage = 30.0f) {
        engine::Object& model = make_object(who.name() + "Rifle", &who);
        model.set_local_position({0.3f, 1.5f, 0.3f});
        auto* gun = model.add_component<kit::Gun>();
        gun->damage = damage;
        auto& motor = *who.get_component<kit::CharacterMotor>();
        motor.weapons = {engine::ObjectRef(), model.ref()};
        motor.select_weapon(1);
        return *gun;
    }
    /// The player at pos, with its camera rig following it; armed.
    engine::Object& player(engine::Vec3 pos = {0.0f, 0.0f, 0.0f}) {
        engine::Object& p = character("Player", pos, "Player");
        auto* pc = p.add_component<kit::PlayerController>();
        engine::Object& rig = make_object("MainCam");
        rig.set_tag("MainCamera");
        rig.add_component<engine::Camera>();
        auto* cam = rig.add_component<kit::ThirdPersonCamera>();
        cam->target = p.ref();
        pc->camera = engine::Ref<kit::ThirdPersonCamera>(cam);
        cam->apply_pose();
        arm(p);
        return p;
    }
    kit::ThirdPersonCamera& cam() {
        return *rt().find_path("MainCam")->get_component<kit::ThirdPersonCamera>();
    }
    kit::PlayerController& pc(engine::Object& p) {
        return *p.get_component<kit::PlayerController>();
    }
    kit::CharacterMotor& motor(engine::Object& o) {
        return *o.get_component<kit::CharacterMotor>();
    }
    std::vector<kit::HitRecord>& hits(engine::Object& o) {
        return o.get_component<HitRecorder>()->hits;
    }
    /// A solid box (a wall) of size at pos.
    engine::Object& wall(engine::Vec3 pos, engine::Vec3 size) {
        engine::Object& w = make_object("Wall");
        w.set_position(pos);
        w.add_component<engine::BoxCollider>()->size = size;
        return w;
    }
};

}  // namespace kit_test
