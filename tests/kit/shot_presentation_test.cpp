// What a shot looks and sounds like: the flash, the tracer, the report with its echo, the
// bolt, the recoil, and the impact by surface, heard as late as sound takes from there.
#include <gtest/gtest.h>

#include "engine/effects/effects.hpp"
#include "engine/render/mesh.hpp"
#include "kit/echo.hpp"
#include "kit/surface.hpp"
#include "tests/kit/hearing_mixer.hpp"
#include "tests/kit/kit_fixture.hpp"

namespace kit_test {

class ShotPresentation : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        engine::Effects::clear();
        ear = &install_hearing_mixer();
    }
    void TearDown() override {
        engine::AudioMixer::install(nullptr);
        engine::Effects::clear();
        KitFixture::TearDown();
    }
    /// The player's rifle with every sound set; muzzle 1 m ahead of the shoulder.
    kit::Gun& rifle(engine::Object& p) {
        kit::Gun& g = *motor(p).current_gun();
        engine::Object& muzzle = make_object("Muzzle", &g.object());
        muzzle.set_local_position({0.0f, 0.0f, 1.0f});
        g.muzzle = muzzle.ref();
        g.report = named_clip("report");
        g.echo = named_clip("echo");
        g.rechamber = named_clip("bolt");
        g.impact_dust = named_clip("dust");
        g.impact_wood = named_clip("wood");
        g.impact_metal = named_clip("metal");
        g.impact_flesh = named_clip("flesh");
        g.tracer = true;
        return g;
    }
    std::vector<engine::Effect> effects(engine::EffectKind kind) {
        std::vector<engine::Effect> out;
        for (const auto& e : engine::Effects::live(rt().time()))
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    /// The player looks at point and fires; the listener is at the camera.
    void shoot_at(engine::Object& p, engine::Vec3 point) {
        pc(p).aim_at(point);
        engine::AudioMixer::get().set_listener(cam().object().position(),
                                               cam().object().rotation());
        ASSERT_TRUE(pc(p).fire_once());
    }
    HearingMixer* ear = nullptr;
};

TEST_F(ShotPresentation, AShotIsSeenAndHeardAndTheGroundAnswers) {
    engine::Object& p = player();
    kit::Gun& g = rifle(p);
    wall({0.0f, 3.0f, 60.0f}, {40.0f, 8.0f, 1.0f});  // a bank 60 m off: the target and the echo
    shoot_at(p, {0.0f, 1.5f, 59.5f});
    const engine::Vec3 muzzle = g.muzzle->position();

    ASSERT_EQ(effects(engine::EffectKind::MuzzleFlash).size(), 1u);
    EXPECT_NEAR(glm::length(effects(engine::EffectKind::MuzzleFlash)[0].position - muzzle), 0.0f,
                1e-4f);
    EXPECT_EQ(effects(engine::EffectKind::Smoke).size(), 1u);
    ASSERT_EQ(effects(engine::EffectKind::Tracer).size(), 1u);
    const engine::Effect tracer = effects(engine::EffectKind::Tracer)[0];
    EXPECT_NEAR(tracer.end.z, 59.5f, 0.05f) << "to where the bullet landed";
    ASSERT_EQ(effects(engine::EffectKind::Dust).size(), 1u);
    const engine::Effect dust = effects(engine::EffectKind::Dust)[0];
    EXPECT_NEAR(dust.position.z, 59.5f, 0.05f);
    EXPECT_LT(dust.direction.z, -0.5f) << "thrown back out of the bank, toward the shooter";

    const float to_bank = 59.5f - cam().object().position().z;
    ASSERT_EQ(ear->of("report").size(), 1u);
    EXPECT_NEAR(glm::length(ear->of("report")[0].position - muzzle), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ear->of("report")[0].delay, 0.0f);
    ASSERT_EQ(ear->of("bolt").size(), 1u);
    EXPECT_FLOAT_EQ(ear->of("bolt")[0].delay, g.rechamber_delay);
    ASSERT_EQ(ear->of("dust").size(), 1u);
    EXPECT_NEAR(ear->of("dust")[0].delay, to_bank / engine::kSpeedOfSound, 0.01f)
        << "the impact is heard as late as sound takes from the bank";
    ASSERT_EQ(ear->of("echo").size(), 1u);
    const engine::Voice echo = ear->of("echo")[0];
    EXPECT_NEAR(echo.position.z, 59.5f, 0.5f) << "from the bank";
    EXPECT_NEAR(echo.delay, 2.0f * 59.0f / engine::kSpeedOfSound, 0.02f) << "there and back";
    EXPECT_TRUE(echo.spatial);
}

TEST_F(ShotPresentation, TheSurfaceDecidesTheImpact) {
    engine::Object& p = player();
    rifle(p);
    struct Case {
        const char* what;
        std::function<void(engine::Object&)> dress;
        const char* sound;
        std::optional<engine::EffectKind> effect;
    };
    const std::vector<Case> cases{
        {"a stand named wood",
         [](engine::Object& o) { o.add_component<kit::Surface>()->kind = "wood"; }, "wood",
         engine::EffectKind::Wood},
        {"a part of a truck",
         [this](engine::Object& o) {
             engine::Object& truck = make_object("Truck");
             truck.add_component<engine::MeshFilter>()->mesh = "truck";
             o.set_parent(&truck);
         },
         "metal", engine::EffectKind::Sparks},  // a bare part of a model is of the model
        {"a fuel barrel",
         [](engine::Object& o) { o.add_component<engine::MeshFilter>()->mesh = "barrel"; }, "metal",
         engine::EffectKind::Sparks},
        {"a rock", [](engine::Object&) {}, "dust", engine::EffectKind::Dust},
        {"a deer", [](engine::Object& o) { o.add_component<kit::CharacterMotor>(); }, "flesh",
         std::nullopt},  // its own hit effect shows the wound
    };
    float x = -20.0f;
    for (const Case& c : cases) {
        engine::Effects::clear();
        ear->heard.clear();
        engine::Object& thing = wall({x, 1.0f, 30.0f}, {2.0f, 2.0f, 2.0f});
        c.dress(thing);
        run_for(1.0f);
        shoot_at(p, {x, 1.0f, 29.0f});
        EXPECT_EQ(ear->of(c.sound).size(), 1u) << c.what;
        for (auto k : {engine::EffectKind::Dust, engine::EffectKind::Wood,
                       engine::EffectKind::Sparks, engine::EffectKind::Blood})
            EXPECT_EQ(effects(k).size(), c.effect == k ? 1u : 0u)
                << c.what << " " << engine::effect_name(k);
        x += 10.0f;
    }
}

TEST_F(ShotPresentation, NoTracerThroughTheScopeAndAHitLandedLaterShowsNoImpactNow) {
    engine::Object& p = player();
    rifle(p);
    wall({0.0f, 1.0f, 30.0f}, {4.0f, 4.0f, 1.0f});
    cam().states = {{"Scope", 20.0f, 0.0f, true}};
    cam().set_state("Scope");
    shoot_at(p, {0.0f, 1.0f, 29.5f});
    EXPECT_TRUE(effects(engine::EffectKind::Tracer).empty());
    EXPECT_EQ(effects(engine::EffectKind::Dust).size(), 1u);

    engine::Effects::clear();
    ear->heard.clear();
    kit::ExtensionPoints::shot_rule = [](kit::Shot& s) { s.lands_later = true; };
    cam().set_state("");
    cam().states.clear();
    run_for(1.0f);
    shoot_at(p, {0.0f, 1.0f, 29.5f});
    EXPECT_EQ(ear->of("report").size(), 1u) << "the shot is heard";
    EXPECT_EQ(effects(engine::EffectKind::MuzzleFlash).size(), 1u) << "and seen";
    EXPECT_TRUE(ear->of("dust").empty()) << "but its impact waits for the bullet";
    EXPECT_TRUE(effects(engine::EffectKind::Dust).empty());
    EXPECT_TRUE(effects(engine::EffectKind::Tracer).empty());
}

TEST_F(ShotPresentation, HeadlessAShotIsSeenButNothingIsWorkedOutForTheEar) {
    engine::AudioMixer::install(nullptr);  // silent
    engine::Object& p = player();
    rifle(p);
    wall({0.0f, 1.0f, 30.0f}, {4.0f, 4.0f, 1.0f});
    pc(p).aim_at({0.0f, 1.0f, 29.5f});
    ASSERT_TRUE(pc(p).fire_once());
    EXPECT_EQ(engine::AudioMixer::get().voice_count(rt().real_time()), 0);
    EXPECT_EQ(effects(engine::EffectKind::Dust).size(), 1u) << "effects are data, headless too";
}

TEST_F(ShotPresentation, RecoilKicksTheViewUpSettlesAndDipsWithTheBolt) {
    engine::Object& p = player();
    rifle(p).recoil = 2.0f;
    character("Target", {0.0f, 0.0f, 20.0f});
    pc(p).aim_at({0.0f, 1.0f, 20.0f});
    const engine::Vec3 aimed = cam().object().forward();
    ASSERT_TRUE(pc(p).fire_once());
    ASSERT_EQ(hits(*rt().find_path("Target")).size(), 1u) << "the shot goes where it was aimed";
    step(2);
    EXPECT_GT(cam().recoil_offset().x, 1.0f) << "up";
    EXPECT_GT(cam().object().forward().y, aimed.y + 0.01f);
    run_for(0.25f);
    EXPECT_LT(std::fabs(cam().recoil_offset().x), 0.15f) << "settled";
    run_for(0.15f);
    EXPECT_LT(cam().recoil_offset().x, -0.1f) << "the bolt worked";
    run_for(0.3f);
    EXPECT_FLOAT_EQ(cam().recoil_offset().x, 0.0f);
    EXPECT_NEAR(glm::dot(cam().object().forward(), aimed), 1.0f, 1e-5f) << "back on the aim";
}

TEST_F(ShotPresentation, APoachersShotIsHeardFromHisRifleAndLandsWhereItLands) {
    engine::Object& p = player();
    engine::Object& poacher = character("Poacher", {0.0f, 0.0f, 40.0f});
    kit::Gun& g = arm(poacher, 2.0f);
    g.report = named_clip("enemy_report");
    g.impact_flesh = named_clip("flesh");
    engine::AudioMixer::get().set_listener(cam().object().position(), cam().object().rotation());
    ASSERT_TRUE(g.fire_at(p.position() + engine::Vec3(0.0f, 1.0f, 0.0f)));
    ASSERT_EQ(ear->of("enemy_report").size(), 1u);
    EXPECT_NEAR(glm::length(ear->of("enemy_report")[0].position - g.object().position()), 0.0f,
                1e-4f);
    EXPECT_EQ(effects(engine::EffectKind::MuzzleFlash).size(), 1u);
    EXPECT_TRUE(effects(engine::EffectKind::Tracer).empty()) << "no tracer unless asked";
    ASSERT_EQ(ear->of("flesh").size(), 1u) << "the hunter is hit";
    EXPECT_LT(ear->of("flesh")[0].delay, 0.02f) << "by the listener: at once";
}

TEST_F(ShotPresentation, TheEchoComesFromTheNearestRidgeOrTheFarOnes) {
    const engine::Vec3 origin{0.0f, 2.0f, 0.0f};
    wall({0.0f, 0.0f, 10.0f}, {20.0f, 20.0f, 1.0f});     // too near to be heard apart
    wall({120.0f, 10.0f, 0.0f}, {2.0f, 60.0f, 200.0f});  // a ridge 120 m to the right
    wall({-200.0f, 10.0f, 0.0f}, {2.0f, 60.0f, 200.0f});
    const kit::Echo e = kit::find_echo(origin, engine::kForward, origin, 300.0f);
    ASSERT_TRUE(e.found);
    EXPECT_NEAR(e.point.x, 119.0f, 0.5f);
    EXPECT_NEAR(e.delay, 2.0f * 119.0f / engine::kSpeedOfSound, 0.02f);

    engine::Physics::reset();
    engine::Physics::install();
    for (engine::Object* o : rt().roots()) engine::destroy(*o);
    step(1);
    const engine::Vec3 listener{0.0f, 2.0f, -10.0f};  // the bullet camera, say, elsewhere
    const kit::Echo far = kit::find_echo(origin, {1.0f, 0.5f, 0.0f}, listener, 300.0f);
    EXPECT_FALSE(far.found);
    EXPECT_NEAR(far.point.x, 300.0f, 1e-3f) << "along the shot, flat";
    EXPECT_NEAR(far.delay, (300.0f + glm::length(far.point - listener)) / engine::kSpeedOfSound,
                1e-3f);
}

}  // namespace kit_test
