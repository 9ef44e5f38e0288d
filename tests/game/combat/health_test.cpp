// Target health and hit reactions: damage by difficulty, overlays, regeneration, the death of
// characters and the blast of props, the impact effect.
#include <gtest/gtest.h>

#include "engine/core/data.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "game/combat/Activedeer1.hpp"
#include "game/combat/CharterScript.hpp"
#include "game/combat/Chartertwoo.hpp"
#include "game/combat/HitEffect_ruvkane.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/combat/Ragggdolll.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "kit/object_pool.hpp"
#include "kit/player_controller.hpp"
#include "tests/game/combat/combat_fixture.hpp"

namespace combat_tests {

// Sends hit records as runtime messages to a RUVKane_CharacterHealth and reads the reaction
// straight afterwards from its fields, the log and the objects around it. The difficulty in
// Game_Mode::CurrentMode scales the damage, and the tag and the other components on the object
// decide what death means: a failed level, a ragdoll or an explosion. target() does not step a
// frame, so a test can add components and set fields before anything runs. Tests that depend on
// frames, such as regeneration or timed hiding, step explicitly.
class Health : public CombatFixture {
  protected:
    RUVKane_CharacterHealth& target(const std::string& name, const std::string& tag = "Enemy") {
        engine::Object& o = make_object(name);
        o.set_tag(tag);
        return *o.add_component<RUVKane_CharacterHealth>();
    }
    // Builds a record with a fixed point and normal, so the damage is the one thing that differs
    // between hits.
    static kit::HitRecord shot(float damage) {
        return kit::HitRecord{{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, damage, {}};
    }
    // The message is handled during the call, so its effects can be checked without stepping a
    // frame.
    void hit(RUVKane_CharacterHealth& h, float damage) {
        rt().send_message(h.object(), kit::kHitMessage, shot(damage));
    }
    /// A health bar image for h; its fill is what was drawn before the next hit.
    engine::Image& bar_image(RUVKane_CharacterHealth& h, float fill) {
        auto* img = make_object(h.object().name() + "Bar").add_component<engine::Image>();
        img->fill_amount = fill;
        h.HealthImage = engine::Ref<engine::Image>(img);
        return *img;
    }
    engine::Object& main_camera() {
        engine::Object& cam = make_object("MainCamera");
        cam.set_tag("MainCamera");
        // Both effects start disabled, so finding them enabled later shows that the death switched
        // them on.
        cam.add_component<engine::GrayscaleEffect>()->set_enabled(false);
        cam.add_component<engine::BlurEffect>()->set_enabled(false);
        return cam;
    }
};

// An empty line means that no log line is looked for. The herd flag stands for several results at
// once: the alert line, IsDeath, and the herd component being marked and enabled.
struct DifficultyCase {
    const char* mode;
    float health_after;
    const char* line;
    bool herd;
};

class Difficulty : public Health, public ::testing::WithParamInterface<DifficultyCase> {};

// Health starts at 80 and the shot is 30. "Easy" takes 30 and leaves 50, "Medium" and "Hard" take
// 60 and leave 20, and lower-case "easy" matches no mode and leaves 80.
TEST_P(Difficulty, DamageLogAndHerdAlert) {
    const DifficultyCase& c = GetParam();
    Game_Mode::CurrentMode = c.mode;
    RUVKane_CharacterHealth& deer = target("Deer");
    engine::Object& manager = make_object("Herd");
    auto* herd = manager.add_component<Activedeer1>();
    herd->set_enabled(false);
    deer.ActiveColl = manager.ref();
    hit(deer, 30.0f);
    EXPECT_FLOAT_EQ(deer.Health, c.health_after);
    if (*c.line) {
        EXPECT_EQ(log.count(c.line), 1);
    }
    EXPECT_EQ(log.count("Acitve Other Deers"), c.herd ? 1 : 0);
    // IsDeath does not mean zero health here: on "Medium" it is set while 20 points remain.
    EXPECT_EQ(deer.IsDeath, c.herd);
    EXPECT_EQ(herd->Isactivemanger, c.herd);
    EXPECT_EQ(herd->enabled(), c.herd);
}

// The index is added to the mode, giving names such as Easy0 and easy3 that differ in more than
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Modes, Difficulty,
    ::testing::Values(DifficultyCase{"Easy", 50.0f, "Healt Decrease Easy", false},
                      DifficultyCase{"Medium", 20.0f, "Healt Decrease Medium", true},
                      DifficultyCase{"Hard", 20.0f, "Healt Decrease Hard", false},
                      DifficultyCase{"easy", 80.0f, "", false}),
    [](const auto& info) { return std::string(info.param.mode) + std::to_string(info.index); });

TEST_F(Health, UnknownDifficultyLeavesTheLogSilent) {
    Game_Mode::CurrentMode = "Nightmare";
    RUVKane_CharacterHealth& h = target("T");
    // The damage is several times the 80 points, so an unknown mode that let even part of it
    // through would show.
    hit(h, 500.0f);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FLOAT_EQ(h.Health, 80.0f);
}

// The fill is what the bar shows at the moment of the hit, not the health left afterwards.
struct BandCase {
    float fill;
    bool blood;
};

class BloodBands : public Health, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BloodBands, OverlayShowsForFillsDrawnInsideTheBands) {
    Game_Mode::CurrentMode = "Easy";
    RUVKane_CharacterHealth& p = target("Player", "Player");
    p.ourman = true;
    engine::Object& blood = make_object("Blood");
    blood.set_active(false);
    p.BloodImg = blood.ref();
    bar_image(p, GetParam().fill);
    // The hit leaves 79 of 80 points, a share of 0.9875 that would itself lie in the top band. The
    // rows that expect no blood therefore show that the fill drawn before the hit is what counts.
    hit(p, 1.0f);
    EXPECT_EQ(blood.active_self(), GetParam().blood) << GetParam().fill;
}

// The samples that show the overlay form the groups 0 to 0.05, 0.2 to 0.25, 0.32 to 0.39, 0.45 to
// 0.5, 0.7 to 0.75 and 0.9 to 0.99, with hidden samples between them. Moving a band's edge means
// revisiting the samples on both sides of it.
INSTANTIATE_TEST_SUITE_P(
    Fills, BloodBands,
    ::testing::Values(BandCase{0.95f, true}, BandCase{0.8f, false}, BandCase{0.05f, true},
                      BandCase{0.9f, true}, BandCase{0.99f, true}, BandCase{0.995f, false},
                      BandCase{0.7f, true}, BandCase{0.75f, true}, BandCase{0.76f, false},
                      BandCase{0.32f, true}, BandCase{0.39f, true}, BandCase{0.42f, false},
                      BandCase{0.45f, true}, BandCase{0.5f, true}, BandCase{0.6f, false},
                      BandCase{0.2f, true}, BandCase{0.25f, true}, BandCase{0.1f, false},
                      BandCase{0.0f, true}));

// The hits fall at 0 s and 1 s. The overlay is still up at 2.9 s and gone at 3.1 s, when the
// second hit is just 2.1 s old: a later hit does not extend the time.
TEST_F(Health, EachOverlayHidesThreeSecondsAfterItsOwnHit) {
    Game_Mode::CurrentMode = "Easy";
    RUVKane_CharacterHealth& p = target("Player", "Player");
    engine::Object& blood = make_object("Blood");
    blood.set_active(false);
    p.BloodImg = blood.ref();
    engine::Image& img = bar_image(p, 0.95f);
    p.MaxHealth = p.Health = 1000.0f;  // the drawn fill stays where the test puts it
    hit(p, 1.0f);
    run_for(1.0f);
    // The fill is put back into a band, so that the second hit asks for the overlay too, whatever
    // the frames did to the bar.
    img.fill_amount = 0.95f;
    hit(p, 1.0f);
    run_for(1.9f);
    img.fill_amount = 0.0f;
    EXPECT_TRUE(blood.active_self());
    run_for(0.2f);
    EXPECT_FALSE(blood.active_self()) << "the first hit's hide, 3 s after it";
}

TEST_F(Health, BarsShowThePreviousFrameAndRegenerationStopsAtTheMaximum) {
    RUVKane_CharacterHealth& h = target("T");
    engine::Object& bar = make_object("WorldBar");
    h.bar = bar.ref();
    engine::Image& img = bar_image(h, 1.0f);
    h.Health = 40.0f;
    h.Regeneration = 5.0f;
    // The bars are drawn before the health grows: they show 40 / 80 = 0.5, and then 5 per second
    // over 0.02 s brings the health to 40.1.
    step(1, 0.02f);
    EXPECT_FLOAT_EQ(img.fill_amount, 0.5f);
    EXPECT_FLOAT_EQ(bar.local_scale().x, 0.5f);
    EXPECT_NEAR(h.Health, 40.1f, 1e-4f);
    // One second at 5 per second would reach 83, so the result of 80 comes from the cap.
    h.Health = 78.0f;
    run_for(1.0f, 0.02f);
    EXPECT_FLOAT_EQ(h.Health, 80.0f);
    // With the clock stopped a frame adds no game time, so nothing regenerates.
    engine::set_time_scale(0.0f);
    h.Health = 10.0f;
    run_for(1.0f, 0.02f);
    EXPECT_FLOAT_EQ(h.Health, 10.0f) << "scaled time";
}

TEST_F(Health, PlayersDeathGreysTheViewThenFailsTheLevelThreeSecondsLater) {
    Game_Mode::CurrentMode = "Medium";
    RX19_Game_Controller& game = idle_game_controller();
    engine::Object& cam = main_camera();
    RUVKane_CharacterHealth& p = target("Player", "Player");
    p.ourman = true;
    p.object().add_component<kit::CharacterMotor>();
    p.object().add_component<kit::PlayerController>();
    bar_image(p, 0.8f);
    // "Medium" doubles the 5 to 10, which leaves 0.0005: close enough to zero for the grey view
    // and "Death1", but still above it, so the motor lives and no failure is scheduled.
    p.Health = 10.0005f;
    hit(p, 5.0f);
    EXPECT_NEAR(p.Health, 0.0005f, 1e-4f);
    EXPECT_TRUE(cam.get_component<engine::GrayscaleEffect>()->enabled());
    EXPECT_TRUE(cam.get_component<engine::BlurEffect>()->enabled());
    EXPECT_EQ(log.count("Death1"), 1);
    EXPECT_FALSE(p.get_component<kit::CharacterMotor>()->is_dead());
    EXPECT_FALSE(game.is_invoking("OnFail"));
    // This hit takes the health below zero, which logs "Death2", kills the motor and schedules
    // OnFail on the game controller.
    hit(p, 5.0f);
    EXPECT_EQ(log.count("Death2"), 1);
    EXPECT_TRUE(p.get_component<kit::CharacterMotor>()->is_dead());
    EXPECT_TRUE(game.is_invoking("OnFail"));
    hit(p, 5.0f);  // the kit counts the first death only
    EXPECT_EQ(log.count("Death2"), 2);
}

TEST_F(Health, APlayerDyingWithoutAMainCameraFailsThatHitWithALine) {
    // The runtime reports an error inside a message handler as a log line. It is announced
    // beforehand because the test expects it.
    allow_error_lines("Player:RUVKane_CharacterHealth.OnHit: no object tagged MainCamera");
    RUVKane_CharacterHealth& p = target("Player", "Player");
    p.ourman = true;
    bar_image(p, 1.0f);
    hit(p, 1000.0f);
    EXPECT_EQ(log.count("Player:RUVKane_CharacterHealth.OnHit: no object tagged MainCamera"), 1);
    // The camera lookup fails before "Death1" is written, so the rest of that reaction is skipped.
    EXPECT_EQ(log.count("Death1"), 0);
    step();  // and the game goes on
}

TEST_F(Health, RespawnBringsThePlayerBackToFullHealthAndClearsTheGreyView) {
    // The death reaction needs this object; without one the hit ends in the error line of the
    // previous test.
    engine::Object& cam = main_camera();
    RUVKane_CharacterHealth& p = target("Player", "Player");
    p.ourman = true;
    auto* motor = p.object().add_component<kit::CharacterMotor>();
    p.object().add_component<kit::PlayerController>();
    bar_image(p, 0.5f);
    hit(p, 100.0f);
    // Respawning proves nothing unless the player really died, so the test stops here if the hit
    // did not kill.
    ASSERT_TRUE(motor->is_dead());
    // Reviving the motor also refills the health component and clears the view within the same
    // call, with no frame between.
    motor->respawn();
    EXPECT_FALSE(motor->is_dead());
    EXPECT_FLOAT_EQ(p.Health, p.MaxHealth);
    EXPECT_FALSE(cam.get_component<engine::GrayscaleEffect>()->enabled());
    EXPECT_FALSE(cam.get_component<engine::BlurEffect>()->enabled());
}

TEST_F(Health, DeathReactionFreezesTheBodyAndHandsItToTheRagdoll) {
    Game_Mode::CurrentMode = "Hard";
    RUVKane_CharacterHealth& e = target("Enemy");
    engine::Object& o = e.object();
    auto* collider = o.add_component<engine::CapsuleCollider>();
    auto* body = o.add_component<engine::Rigidbody>();
    body->use_gravity = false;
    auto* animator = o.add_component<engine::Animator>();
    auto* calm = o.add_component<Chartertwoo>();
    auto* run = o.add_component<CharterScript>();
    o.add_component<kit::CharacterMotor>();
    o.add_component<kit::AIController>();
    engine::Object& parts = make_object("Parts", &o);
    engine::Object& bone = make_object("Bone", &parts);
    auto* bone_body = bone.add_component<engine::Rigidbody>();
    auto* bone_capsule = bone.add_component<engine::CapsuleCollider>();
    // The bone is listed in the ragdoll component and the health component points to its parent,
    // so a death reaches the bone through Deerparts.
    parts.add_component<Ragggdolll>()->deers = {bone.ref()};
    e.Deerparts = parts.ref();
    step(1);  // the ragdoll's bones start animated
    ASSERT_TRUE(bone_body->is_kinematic);
    int kills = 0;
    // Counts the kit's death reports, so the second hit can show that a corpse is not reported
    // again.
    kit::ExtensionPoints::on_ai_death = [&](kit::CharacterMotor&) { ++kills; };

    // "Hard" doubles 40 to 80, exactly the starting health, so one hit is enough to kill.
    hit(e, 40.0f);
    // The whole log is compared, in order, so any extra line written during the setup or the hit
    // would fail here.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Healt Decrease Hard", "Death2", "deer death"}));
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(static_cast<int>(body->constraints), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(bone_body->is_kinematic);
    EXPECT_TRUE(bone_capsule->enabled());
    EXPECT_FALSE(bone_capsule->is_trigger());
    EXPECT_FALSE(run->enabled());
    EXPECT_FALSE(calm->enabled()) << "a corpse does not walk on";
    EXPECT_EQ(kills, 1);
    hit(e, 40.0f);
    EXPECT_EQ(kills, 1);
}

TEST_F(Health, LastBulletHitRestoresTimeAndKills) {
    RUVKane_CharacterHealth& e = target("Enemy");
    auto* motor = e.object().add_component<kit::CharacterMotor>();
    e.object().add_component<kit::AIController>()->set_enabled(
        false);  // as the killing shot left it
    int kills = 0;
    kit::ExtensionPoints::on_ai_death = [&](kit::CharacterMotor&) { ++kills; };
    // The same slow motion that the bullet camera sets when the killing shot starts.
    engine::set_time_scale(0.1f);
    // Kills without a hit message and from full health. The death is still reported although the
    // AI controller is disabled.
    e.lastbullethitt();
    EXPECT_FLOAT_EQ(engine::time_scale(), 1.0f);
    EXPECT_TRUE(motor->is_dead());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(log.count("deer death"), 1);
}

TEST_F(Health, ExplosiveReachingZeroBlowsUpWithoutADeathMessage) {
    Game_Mode::CurrentMode = "Easy";
    rt().register_template("Boom", engine::Data::parse_text("name: Boom\n", "boom"));
    engine::Object& control = make_object("Control");
    // The tag is "control" here, while the damage manager tests use "controls"; the two are not
    // interchangeable.
    control.set_tag("control");
    control.add_component<KT_RocketColisionChecker>()->bulletCarExplosion = {"Boom"};
    RUVKane_CharacterHealth& barrel = target("Barrel", "explosive");
    auto* motor = barrel.object().add_component<kit::CharacterMotor>();
    barrel.Health = 10.0f;
    // 10 - 30 goes past zero. The motor is there so the test can show that the explosion replaces
    // the usual death: no "Death2", and the motor stays alive.
    hit(barrel, 30.0f);
    EXPECT_EQ(log.count("explode"), 1);
    EXPECT_EQ(log.count("Death2"), 0);
    EXPECT_FALSE(motor->is_dead());
    EXPECT_FALSE(barrel.object().active_self()) << "the destroyer took it down";
    EXPECT_NE(rt().find("Boom"), nullptr);
}

TEST_F(Health, ImpactEffectComesFromThePoolAlongTheNormalForFourSeconds) {
    rt().register_template("Spark", engine::Data::parse_text("name: Spark\n", "spark"));
    engine::Object& wall = make_object("Wall");
    wall.add_component<HitEffect_ruvkane>()->Effect = {"Spark"};
    kit::HitRecord h{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -1.0f}, 10.0f, {}};
    rt().send_message(wall, kit::kHitMessage, h);
    engine::Object* spark = rt().find("Spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->position(), engine::Vec3(1.0f, 2.0f, 3.0f));
    // Both vectors have length 1, so a dot product of 1 means the effect's up axis points along
    // the surface normal.
    EXPECT_NEAR(glm::dot(spark->up(), h.normal), 1.0f, 1e-5f);
    // The checks at 3.9 s and 4.1 s enclose the four seconds. The pointer stays usable because the
    // pool deactivates the instance instead of destroying it.
    run_for(3.9f);
    EXPECT_TRUE(spark->active_self());
    run_for(0.2f);
    EXPECT_FALSE(spark->active_self());
    // Sent after the first instance has gone back, so the pool can hand out the same one and its
    // size stays at 1.
    rt().send_message(wall, kit::kHitMessage, h);
    EXPECT_EQ(kit::ObjectPool::named("hits").size(), 1) << "the instance was reused";
}

}  // namespace combat_tests
