// Whole hit points: the player's shared pool and the opponents' rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/audio/audio.hpp"
#include "engine/core/data.hpp"
#include "engine/ui/ui.hpp"
#include "game/objectives/game_random.hpp"
#include "tests/game/combat/combat_fixture.hpp"

namespace combat_tests {

// Exercises DamageManager through ApplyDamage and reads back hit points, bars, log lines and the
// static player pool plHP. Opponents lose their own HP, while hits on the player drain the shared
// pool and leave the component's HP alone. The helpers build a tagged object, connect its bar and
// step one frame, because the component takes its hit points from the tag when it starts. A test
// should therefore change fields or plHP after the helper returns, unless it wants to see start
// replace them.
class Damage : public CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // The explosion tests search for an object named "Boom", which is created from this
        // template through the list on the "controls" object.
        rt().register_template("Boom", engine::Data::parse_text("name: Boom\n", "boom"));
        engine::Object& controls = make_object("Controls");
        controls.set_tag("controls");
        controls.add_component<KT_RocketColisionChecker>()->bulletCarExplosion = {"Boom"};
    }
    // The tag has to be set before the step: start reads it to choose 500 for "tank" or 400 for
    // "car1".
    DamageManager& opponent(const std::string& tag) {
        engine::Object& o = make_object(tag + "Obj");
        o.set_tag(tag);
        engine::Object& bar = make_object(tag + "Bar");
        auto* d = o.add_component<DamageManager>();
        d->heath_bar = bar.ref();
        step(1);  // start: hit points by tag, armed
        return *d;
    }
    float bar_of(DamageManager& d) { return d.heath_bar->local_scale().x; }
    /// The player with its screen bar, and the dialog handler on "MainCamera".
    DamageManager& player() {
        // The camera object with its dialog panels is built before the player, since emptying the
        // pool opens the failure dialog found there.
        engine::Object& cam = make_object("MainCamera");
        cam.set_tag("MainCamera");
        cam.add_component<engine::AudioSource>();
        auto* dialogs = cam.add_component<RX19_Panels_Handler>();
        dialogs->PauseBtn = make_object("Pause", &cam).ref();
        dialogs->failedPanel = make_object("Failed", &cam).ref();
        engine::Object& p = make_object("Player");
        p.set_tag("Player");
        engine::Object& bar = make_object("PlayerBar");
        bar.add_component<engine::Image>();
        auto* d = p.add_component<DamageManager>();
        d->plbar = bar.ref();
        step(1);
        return *d;
    }
    // The fill is the share of the 8000-point pool that is left: 5000 gives 0.625.
    float fill_of(DamageManager& d) { return d.plbar->get_component<engine::Image>()->fill_amount; }
};

TEST_F(Damage, HitPointsByTagWhenStarted) {
    EXPECT_EQ(opponent("tank").HP, 500);
    EXPECT_EQ(opponent("car1").HP, 400);
    EXPECT_EQ(opponent("Untagged").HP, 400);
    // A nearly empty pool shows that the 8000 below comes from the start and is not left over.
    DamageManager::plHP = 10;
    EXPECT_EQ(player().HP, 40000);
    EXPECT_EQ(DamageManager::plHP, 8000) << "the pool is full again with each level";
}

TEST_F(Damage, CarTakingAHundred) {
    DamageManager& car = opponent("car1");
    car.HitSound = {engine::AudioClip::create("thud", 22050, std::vector<float>(100, 0.1f))};
    car.ApplyDamage(100);
    EXPECT_EQ(car.HP, 300);
    EXPECT_FLOAT_EQ(bar_of(car), 0.75f);
    // dmgvalue_all holds the share lost, 100 / 400 = 0.25, the counterpart of the bar's 0.75.
    EXPECT_DOUBLE_EQ(car.dmgvalue_all, 0.25);
    EXPECT_TRUE(car.object().active_self());
}

TEST_F(Damage, TankTakingFiveHundredExplodes) {
    DamageManager& tank = opponent("tank");
    tank.ApplyDamage(500);
    // The tank is deactivated and not destroyed, so the reference can still be read after the
    // explosion.
    EXPECT_EQ(tank.HP, 0);
    EXPECT_NEAR(bar_of(tank), 0.0f, 1e-6f);
    EXPECT_FALSE(tank.checkonetime);
    EXPECT_FALSE(tank.object().active_self());
    EXPECT_NE(rt().find("Boom"), nullptr);
}

TEST_F(Damage, TurretAtZeroTakesOneMoreHitThenIgnoresDamage) {
    DamageManager& turret = opponent("turret");
    turret.ApplyDamage(400);
    ASSERT_EQ(turret.HP, 0);
    ASSERT_FALSE(turret.checkonetime);
    const float bar = bar_of(turret);
    turret.ApplyDamage(50);  // 0 is not below 0
    EXPECT_EQ(turret.HP, -50);
    // 50 of 400 points is 0.125, so the bar scale goes below zero along with HP. The next hit
    // finds HP at -50 and changes neither.
    EXPECT_FLOAT_EQ(bar_of(turret), bar - 0.125f);
    turret.ApplyDamage(50);
    EXPECT_EQ(turret.HP, -50) << "ignored below 0";
    EXPECT_FLOAT_EQ(bar_of(turret), bar - 0.125f);
}

TEST_F(Damage, UntaggedObjectKeepsItsHitPoints) {
    DamageManager& thing = opponent("Untagged");
    // The damage is far above the 400 points, so a hit that counted could not go unnoticed.
    thing.ApplyDamage(1000);
    EXPECT_EQ(thing.HP, 400);
    EXPECT_TRUE(thing.object().active_self());
}

TEST_F(Damage, PlayersPoolFailsTheLevelOnTheSecondHit) {
    DamageManager& p = player();
    EXPECT_FLOAT_EQ(fill_of(p), 1.0f);
    p.ApplyDamage(3000);
    EXPECT_EQ(DamageManager::plHP, 5000);
    EXPECT_FLOAT_EQ(fill_of(p), 0.625f);
    // The log line carries the pool as it was before the hit: 8000 for the first, 5000 for the
    // second.
    EXPECT_EQ(log.count("pl_Hitmm8000"), 1);
    EXPECT_EQ(log.count("Level Failed here in mmmm"), 0);
    p.ApplyDamage(5000);
    EXPECT_EQ(DamageManager::plHP, 0);
    EXPECT_NEAR(fill_of(p), 0.0f, 1e-6f);
    EXPECT_EQ(log.count("pl_Hitmm5000"), 1);
    EXPECT_EQ(log.count("Level Failed here in mmmm"), 1);
    EXPECT_EQ(log.count("attacked!!!"), 1);
    EXPECT_TRUE(RX19_Panels_Handler::instance->diaCalled);
    EXPECT_TRUE(p.checkonetime) << "the player's component stays armed";
    EXPECT_EQ(p.HP, 40000);
    EXPECT_FLOAT_EQ(engine::time_scale(), 0.0f) << "the failure dialog stops the time";
    // The dialog left the clock stopped, so it is restarted before waiting. The checks then fall
    // at 1.4 s and 1.6 s, on either side of the 1.5 s delay. The player is looked up by name
    // because p refers to an object that will be destroyed.
    engine::set_time_scale(1.0f);
    run_for(1.4f);
    EXPECT_NE(rt().find("Player"), nullptr);
    run_for(0.2f);
    EXPECT_EQ(rt().find("Player"), nullptr) << "destroyed 1.5 s after the death";
}

TEST_F(Damage, EmptyPlayerPoolTakesDownTheNextArmedOpponentHit) {
    DamageManager& car = opponent("car1");
    // Set after opponent() so that no start code can refill it. The car still has 399 points when
    // it goes down, so the empty pool alone decides this.
    DamageManager::plHP = 0;
    car.ApplyDamage(1);
    EXPECT_EQ(car.HP, 399);
    EXPECT_FALSE(car.object().active_self());
}

// The hit sound is drawn from the game's seeded generator: a run with the same seed hears the
// same sounds, and every sound of the list is heard.
TEST_F(Damage, HitSoundsFollowTheGamesSeed) {
    std::vector<std::string> heard;
    // Notes each clip name and then passes the voice on to the silent mixer, so playback goes on
    // as usual without sound.
    struct Recorder : engine::SilentMixer {
        explicit Recorder(std::vector<std::string>& h) : heard(h) {}
        engine::VoiceId play(const engine::Voice& v, double now) override {
            heard.push_back(v.clip->name);
            return SilentMixer::play(v, now);
        }
        std::vector<std::string>& heard;
    };
    engine::AudioMixer::install(std::make_unique<Recorder>(heard));
    std::vector<engine::AudioClipRef> sounds;
    for (const char* name : {"a", "b", "c"})
        sounds.push_back(engine::AudioClip::create(name, 22050, std::vector<float>(10)));
    // Thirty hits of 1 leave 370 of 400 points, so the target stays armed for the whole run. The
    // tag changes between runs, but "car1" and "turret" both start at 400.
    auto thirty_hits = [&](const std::string& tag) {
        heard.clear();
        DamageManager& car = opponent(tag);
        car.HitSound = sounds;
        for (int i = 0; i < 30; ++i) car.ApplyDamage(1);
        return heard;
    };
    GameRandom::set_seed(5);
    const std::vector<std::string> first = thirty_hits("car1");
    // Seeding again restarts the sequence; without it the second run would continue from where the
    // first one stopped.
    GameRandom::set_seed(5);
    EXPECT_EQ(thirty_hits("turret"), first);
    for (const char* name : {"a", "b", "c"})
        EXPECT_NE(std::find(first.begin(), first.end(), name), first.end()) << name;
    // The installed recorder refers to the local list, so it has to be removed before the list
    // goes out of scope.
    engine::AudioMixer::install(nullptr);
}

}  // namespace combat_tests
