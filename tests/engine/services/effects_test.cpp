// Effects as data: particles that follow from seed and age, tracers that fly, bursts that play
// each time their object comes on, and trails.
#include <gtest/gtest.h>

#include "engine/effects/effects.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Spawns effects, or lets scene components spawn them, and asks what they look like at chosen
// times. Particles and streaks are computed from an effect and a time, so most checks query past
// or future moments without stepping frames. The list of live effects is shared between tests, so
// the fixture empties it on both sides of each one. Trails differ: they gather their points as
// frames are stepped.
class EffectsTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Effects::clear();
    }
    void TearDown() override {
        engine::Effects::clear();
        RuntimeFixture::TearDown();
    }
    std::vector<engine::Particle> particles(const engine::Effect& e, double at) {
        std::vector<engine::Particle> out;
        engine::effect_particles(e, at, out);
        return out;
    }
    // An empty set gives the zero vector instead of a division by zero.
    static engine::Vec3 mean(const std::vector<engine::Particle>& ps) {
        engine::Vec3 m(0.0f);
        for (const auto& p : ps) m += p.position;
        return ps.empty() ? m : m / static_cast<float>(ps.size());
    }
};

TEST_F(EffectsTest, ImpactsSprayOutAlongTheirDirectionFallAndEnd) {
    engine::Effect dust;
    dust.kind = engine::EffectKind::Dust;
    dust.position = {0, 1, 0};
    dust.direction = {0, 0, -1};
    // The spawned effect carries the start time and duration that the checks below use, so they
    // read e and not the local dust.
    const engine::Effect& e = engine::Effects::spawn(dust);
    EXPECT_FLOAT_EQ(e.duration, engine::effect_duration(engine::EffectKind::Dust));
    const double t0 = e.start;
    const auto start = particles(e, t0);
    ASSERT_FALSE(start.empty());
    // At age 0 every particle still sits at the effect's position.
    for (const auto& p : start) EXPECT_NEAR(glm::length(p.position - dust.position), 0.0f, 1e-5f);
    // Single particles scatter, so the direction is judged by their mean.
    const engine::Vec3 soon = mean(particles(e, t0 + 0.3));
    EXPECT_LT(soon.z, -0.5f) << "out along the direction";
    EXPECT_LT(mean(particles(e, t0 + 1.2)).y, soon.y) << "then falling";
    // The same effect at the same age: the same particles.
    const auto a = particles(e, t0 + 0.5), b = particles(e, t0 + 0.5);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_TRUE(particles(e, t0 + e.duration + 0.01).empty());
    EXPECT_EQ(engine::Effects::live(t0 + 0.5).size(), 1u);
    EXPECT_TRUE(engine::Effects::live(t0 + e.duration + 0.01).empty());
}

TEST_F(EffectsTest, ATracerFliesFromTheMuzzleToWhereTheBulletLanded) {
    engine::Effect t;
    t.kind = engine::EffectKind::Tracer;
    t.position = {0, 1, 0};
    t.end = {0, 1, 150};
    const engine::Effect& e = engine::Effects::spawn(t);
    // 150 units at 750 per second take 0.2 s, and 0.03 s is added: 0.23 s in all.
    EXPECT_NEAR(e.duration, 150.0f / 750.0f + 0.03f, 1e-4f) << "as long as the bullet flies";
    const auto early = engine::effect_streak(e, e.start + 0.02);
    const auto later = engine::effect_streak(e, e.start + 0.1);
    ASSERT_TRUE(early && later);
    // The head is at 0.02 * 750 = 15, and at 0.1 s it is at 75 with its tail 12 behind, at 63.
    EXPECT_NEAR(early->to.z, 15.0f, 0.1f);
    EXPECT_NEAR(later->to.z, 75.0f, 0.1f);
    EXPECT_NEAR(later->to.z - later->from.z, 12.0f, 0.1f) << "a streak of fixed length";
    EXPECT_FALSE(engine::effect_streak(e, e.start + e.duration + 0.01));
    engine::Effect dust = t;
    dust.kind = engine::EffectKind::Dust;
    EXPECT_FALSE(engine::effect_streak(dust, 0.0)) << "only a tracer streaks";
}

TEST_F(EffectsTest, ABurstPlaysEachTimeItsObjectComesOnAndATrailKeepsItsPath) {
    load_scene_text(R"(
objects:
  - name: Blood
    position: [1, 2, 3]
    rotation: [90, 0, 0]
    components:
      - ParticleBurst: {kind: blood}
  - name: Bullet
    components:
      - Trail: {points: 5}
)");
    auto live = [&] { return engine::Effects::live(rt().time()); };
    // Loading the scene is enough to play the burst; no frame has been stepped.
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0].kind, engine::EffectKind::Blood);
    EXPECT_EQ(live()[0].position, engine::Vec3(1, 2, 3));
    // A turn of 90 degrees about x takes the up axis (0, 1, 0) to (0, 0, 1).
    EXPECT_NEAR(live()[0].direction.z, 1.0f, 1e-4f) << "along the object's up axis";
    engine::Object& blood = *rt().find_path("Blood");
    blood.set_active(false);
    blood.set_active(true);
    // The first burst is still alive because no time has passed, so the second adds to it.
    EXPECT_EQ(live().size(), 2u) << "a pooled copy taken again plays again";

    engine::Object& bullet = *rt().find_path("Bullet");
    const auto& trail = *bullet.get_component<engine::Trail>();
    for (int i = 1; i <= 8; ++i) {
        // Moved before the step, so that each frame records a new place. Eight places in a trail
        // of five points leave z = 4 to 8.
        bullet.set_position({0, 0, static_cast<float>(i)});
        step(1);
    }
    ASSERT_EQ(trail.path().size(), 5u);
    EXPECT_EQ(trail.path().front(), engine::Vec3(0, 0, 4)) << "oldest first";
    EXPECT_EQ(trail.path().back(), engine::Vec3(0, 0, 8));
    bullet.set_active(false);
    bullet.set_active(true);
    EXPECT_TRUE(trail.path().empty()) << "a new flight, a new trail";
}

TEST_F(EffectsTest, AnUnknownBurstFailsItsCallback) {
    // Has to come before the load, since that is when the burst tries to play. The error does not
    // escape load_scene_text; it only leaves no effect alive.
    allow_error_lines("no effect named 'glitter'");
    load_scene_text(
        "objects:\n  - name: A\n    components:\n      - ParticleBurst: {kind: glitter}\n");
    EXPECT_TRUE(engine::Effects::live(rt().time()).empty());
}

}  // namespace
