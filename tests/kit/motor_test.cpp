// The character motor: movement, turning, weapons, the death handling and the respawn.
#include <gtest/gtest.h>

#include "engine/render/animator.hpp"
#include "kit/minimap_marker.hpp"
#include "tests/kit/kit_fixture.hpp"

namespace kit_test {
ENGINE_REGISTER_COMPONENT(HitRecorder)

class Motor : public KitFixture {};

TEST_F(Motor, MovesByInputTimesSpeedInScaledTimeAndTurnsToTheLookTarget) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    auto& m = motor(c);
    m.move_speed = 4.0f;
    m.set_movement({2.0f, 0.0f, 0.0f}, 0.5f);  // direction length does not matter
    m.set_look_target({10.0f, 0.0f, 0.0f});
    step(10, 0.02f);
    EXPECT_NEAR(c.position().x, 10 * 0.02f * 2.0f, 1e-4f);
    EXPECT_NEAR(c.euler_angles_world().y, 72.0f, 0.01f) << "360 deg/s for 0.2 s";
    engine::set_time_scale(0.5f);
    const float x = c.position().x;
    step(10, 0.02f);
    EXPECT_NEAR(c.position().x - x, 10 * 0.01f * 2.0f, 1e-4f);
    EXPECT_NEAR(c.euler_angles_world().y, 90.0f, 0.01f) << "reaches the heading without passing it";
}

TEST_F(Motor, DrivesADynamicBodyByVelocityKeepingItsFall) {
    engine::Object& c = character("C", {0.0f, 5.0f, 0.0f});
    auto* body = c.add_component<engine::Rigidbody>();
    motor(c).set_movement({0.0f, 0.0f, 1.0f}, 1.0f);
    step(5, 0.02f);
    EXPECT_NEAR(body->velocity().z, 4.0f, 1e-3f);
    EXPECT_LT(body->velocity().y, 0.0f) << "gravity still pulls";
    EXPECT_GT(c.position().z, 0.1f);
}

TEST_F(Motor, PauseHookHoldsAllMovement) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    bool paused = true;
    kit::ExtensionPoints::is_paused = [&] { return paused; };
    motor(c).set_movement({1.0f, 0.0f, 0.0f}, 1.0f);
    motor(c).set_look_target({0.0f, 0.0f, -10.0f});
    step(10);
    EXPECT_EQ(c.position(), engine::Vec3(0.0f));
    EXPECT_NEAR(c.euler_angles_world().y, 0.0f, 1e-3f);
    paused = false;
    step(1);
    EXPECT_GT(c.position().x, 0.0f);
}

TEST_F(Motor, WeaponsByIndexWithZeroAsNoWeaponRaised) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    kit::Gun& rifle = arm(c);
    engine::Object& pistol_model = make_object("Pistol", &c);
    auto* pistol = pistol_model.add_component<kit::Gun>();
    motor(c).weapons.push_back(pistol_model.ref());
    motor(c).select_weapon(2);
    EXPECT_EQ(motor(c).current_gun(), pistol);
    EXPECT_FALSE(rifle.object().active_self());
    EXPECT_TRUE(pistol_model.active_self());
    motor(c).select_weapon(0);
    EXPECT_EQ(motor(c).current_gun(), nullptr);
    EXPECT_FALSE(pistol_model.active_self());
    motor(c).select_weapon(7);  // kept, though nothing is listed there
    EXPECT_EQ(motor(c).current_weapon(), 7);
    EXPECT_EQ(motor(c).current_gun(), nullptr);
}

struct DeathCase {
    const char* role;
    bool ai;
    bool player;
    int ai_calls;
    int player_calls;
};

class Death : public Motor, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(Death, FirstDeadMessageOnlyRunsTheHandlingOfTheRole) {
    const DeathCase& p = GetParam();
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    c.set_layer(8);
    if (p.ai) c.add_component<kit::AIController>();
    if (p.player) c.add_component<kit::PlayerController>();
    engine::Object& icon = make_object("Icon", &c);
    auto* marker = icon.add_component<kit::MinimapMarker>();
    int ai_calls = 0, player_calls = 0;
    kit::ExtensionPoints::on_ai_death = [&](kit::CharacterMotor& m) {
        EXPECT_EQ(&m, &motor(c));
        ++ai_calls;
    };
    kit::ExtensionPoints::on_player_death = [&](kit::CharacterMotor&) { ++player_calls; };
    motor(c).dead_layer = 5;

    rt().send_message(c, kit::kDeadMessage);
    rt().send_message(c, kit::kDeadMessage);
    EXPECT_TRUE(motor(c).is_dead());
    EXPECT_EQ(ai_calls, p.ai_calls);
    EXPECT_EQ(player_calls, p.player_calls);
    EXPECT_EQ(marker->visible, !p.ai);
    run_for(2.9f);
    EXPECT_EQ(c.layer(), 8);
    run_for(0.2f);
    EXPECT_EQ(c.layer(), p.ai ? 5 : 8) << "3 s of scaled time after the death";
}

INSTANTIATE_TEST_SUITE_P(Roles, Death,
                         ::testing::Values(DeathCase{"ai", true, false, 1, 0},
                                           DeathCase{"player", false, true, 0, 1},
                                           DeathCase{"prop", false, false, 0, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(Motor, DisabledAIControllerStillMakesTheKillCount) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    c.add_component<kit::AIController>()->set_enabled(false);
    int calls = 0;
    kit::ExtensionPoints::on_ai_death = [&](kit::CharacterMotor&) { ++calls; };
    rt().send_message(c, kit::kDeadMessage);
    EXPECT_EQ(calls, 1);
}

TEST_F(Motor, LayerMoveWaitsWhileTimeStandsStill) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    c.add_component<kit::AIController>();
    rt().send_message(c, kit::kDeadMessage);
    engine::set_time_scale(0.0f);
    run_for(5.0f);
    EXPECT_EQ(c.layer(), 0);
    engine::set_time_scale(1.0f);
    run_for(3.1f);
    EXPECT_EQ(c.layer(), motor(c).dead_layer);
}

TEST_F(Motor, RespawnUndoesTheDeathAndALaterDeathCountsAgain) {
    engine::Object& p = character("P", {0.0f, 0.0f, 0.0f}, "Player");
    p.add_component<kit::PlayerController>();
    auto* body = p.add_component<engine::Rigidbody>();
    body->use_gravity = false;
    auto* animator = p.add_component<engine::Animator>();
    // The state the scene gave the body before any death.
    body->set_constraints(engine::RigidbodyConstraints::FreezeRotation);
    int deaths = 0, respawns = 0;
    kit::ExtensionPoints::on_player_death = [&](kit::CharacterMotor&) { ++deaths; };
    kit::ExtensionPoints::respawn = [&](kit::CharacterMotor& m) {
        EXPECT_FALSE(m.is_dead()) << "the hook sees a living character";
        ++respawns;
    };
    rt().send_message(p, kit::kDeadMessage);
    // What the game's death reaction does to the body.
    p.get_component<engine::Collider>()->set_enabled(false);
    body->set_constraints(engine::RigidbodyConstraints::FreezeAll);
    animator->set_enabled(false);

    motor(p).respawn();
    EXPECT_FALSE(motor(p).is_dead());
    EXPECT_EQ(respawns, 1);
    EXPECT_TRUE(p.get_component<engine::Collider>()->enabled());
    EXPECT_EQ(static_cast<int>(body->constraints), engine::RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(animator->enabled());
    motor(p).set_movement({1.0f, 0.0f, 0.0f}, 1.0f);
    step(3);
    EXPECT_GT(p.position().x, 0.0f) << "it moves again";
    rt().send_message(p, kit::kDeadMessage);
    EXPECT_EQ(deaths, 2);
}

TEST_F(Motor, RespawnOfALivingCharacterLeavesItsBodyAlone) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    c.set_layer(9);
    auto* body = c.add_component<engine::Rigidbody>();
    body->set_constraints(engine::RigidbodyConstraints::FreezeRotation);
    int respawns = 0;
    kit::ExtensionPoints::respawn = [&](kit::CharacterMotor&) { ++respawns; };
    motor(c).respawn();
    EXPECT_EQ(respawns, 1);
    EXPECT_EQ(c.layer(), 9);
    EXPECT_EQ(static_cast<int>(body->constraints), engine::RigidbodyConstraints::FreezeRotation);
}

TEST_F(Motor, RespawnCancelsThePendingLayerMove) {
    engine::Object& c = character("C", {0.0f, 0.0f, 0.0f});
    c.add_component<kit::AIController>();
    motor(c).dead_layer = 6;
    rt().send_message(c, kit::kDeadMessage);
    run_for(1.0f);
    motor(c).respawn();
    run_for(3.0f);
    EXPECT_EQ(c.layer(), 0);
}

}  // namespace kit_test
