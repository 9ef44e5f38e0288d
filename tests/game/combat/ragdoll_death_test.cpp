// Deaths as the shipped templates have them: a killed deer or soldier falls as the ragdoll of
// its skeleton, away from the shot, settles on the ground and is kept there, out of the guns'
// way; the same death twice falls the same way.
#include <gtest/gtest.h>

#include "engine/physics/ragdoll.hpp"
#include "engine/render/animator.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "tests/game/combat/combat_fixture.hpp"

namespace {

using engine::Vec3;

class RagdollDeath : public combat_tests::CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        rt().set_content_dir(testing_support::source_dir() + "/content");
        Game_Mode::CurrentMode = "Easy";
        engine::Object& ground = make_object("Ground");
        auto* box = ground.add_component<engine::BoxCollider>();
        box->size = Vec3(100, 1, 100);
        box->center = Vec3(0, -0.5f, 0);
    }
    /// A copy of a template standing at the origin, facing +z.
    engine::Object& copy(const char* name) {
        return rt().instantiate(engine::TemplateRef(name), Vec3(0.0f), engine::Quat(1, 0, 0, 0));
    }
    engine::RagdollRig& rig_of(engine::Object& body) {
        return *body.get_component_in_children<engine::RagdollRig>();
    }
    static Vec3 centroid(const engine::RagdollRig& rig) {
        Vec3 c(0.0f);
        for (const engine::ObjectRef& b : rig.bones()) c += b->position();
        return c / static_cast<float>(rig.bones().size());
    }
    /// A rifle to the west, aimed at the body's chest: its shot flies east (+x).
    kit::Gun& rifle_west() {
        engine::Object& shooter = make_object("Shooter");
        shooter.set_position(Vec3(-20, 1, 0));
        shooter.add_component<kit::CharacterMotor>();
        auto* gun = shooter.add_component<kit::Gun>();
        gun->damage = 1000.0f;
        gun->fire_interval = 0.0f;
        return *gun;
    }
};

TEST_F(RagdollDeath, AKilledDeerOrSoldierFallsAwayFromTheShotAndLiesStill) {
    for (const char* kind : {"deer", "soldier"}) {
        SCOPED_TRACE(kind);
        engine::Object& body = copy(kind);
        step(30);  // standing a moment, animated: the bones are kinematic triggers
        engine::RagdollRig& rig = rig_of(body);
        ASSERT_FALSE(rig.bones().empty());
        EXPECT_FALSE(rig.limp());
        const Vec3 standing = centroid(rig);
        kit::Gun& gun = rifle_west();
        ASSERT_TRUE(gun.fire_at(Vec3(0, 1.0f, 0)));
        EXPECT_TRUE(body.get_component<kit::CharacterMotor>()->is_dead());
        EXPECT_TRUE(rig.limp());
        // Falling, its bones are solid but on the dead layer: a shot down through them meets
        // the ground.
        step(5, engine::Runtime::kFixedStep);
        const Vec3 falling = centroid(rig);
        const auto through = gun.raycast(falling + Vec3(0, 3, 0), Vec3(0, -1, 0));
        ASSERT_TRUE(through);
        EXPECT_EQ(through->object->name(), "Ground");
        int steps = 0;
        while (!rig.settled() && steps < 500) step(1, engine::Runtime::kFixedStep), ++steps;
        ASSERT_TRUE(rig.settled());
        const Vec3 lying = centroid(rig);
        EXPECT_LT(lying.y, standing.y * 0.6f);   // down on the ground
        EXPECT_GT(lying.x - standing.x, 0.15f);  // thrown the way the shot flew
        for (const engine::ObjectRef& bone : rig.bones()) EXPECT_GT(bone->position().y, -0.05f);
        engine::destroy(body);
        engine::destroy(gun.object());
        step(1);
    }
}

TEST_F(RagdollDeath, TheSameDeathFallsTheSameWay) {
    auto fall = [&] {
        engine::Object& body = copy("deer");
        step(20);
        kit::Gun& gun = rifle_west();
        gun.fire_at(Vec3(0, 1.0f, 0.3f));
        step(90, engine::Runtime::kFixedStep);
        std::vector<Vec3> at;
        for (const engine::ObjectRef& b : rig_of(body).bones()) at.push_back(b->position());
        engine::destroy(body);
        engine::destroy(gun.object());
        step(1);
        return at;
    };
    const auto first = fall();
    engine::Physics::reset();
    EXPECT_EQ(fall(), first);
}

}  // namespace
