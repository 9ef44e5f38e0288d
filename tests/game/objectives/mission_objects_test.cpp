// The destroyer (mission objects, explosives, vehicles, traffic-car wrecks) and the checkpoints.
#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/physics/physics.hpp"
#include "game/objectives/CheckPoint.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "game/objectives/game_random.hpp"
#include "tests/game/objectives/objective_scene.hpp"

namespace objective_tests {
namespace {

// Checks what the destroyer and the checkpoints do to a scene: which objects vanish, how many
// explosions and sounds appear, and whether the objective advances. MissionObjects loads this
// object list behind a chosen level, then calls show_damgaecar or hands a collision to a
// component. Results are read from the handler's Progress, the log and the number of living copies
// of the boom and wreck templates. The order of the lists matters, since the level index picks
// from Mission_OBJ and the place in Explosives picks from Assosiated_Obj.
const char* kDestroyerObjects = R"(
  - name: Destroyer
    tag: control
    components:
      - KT_RocketColisionChecker:
          bulletCarExplosion: boom
          dummyCar: wreck
          Mission_OBJ: [Site/M0, Site/M1]
          Explosives: [Site/Barrel, Site/Barrel2, Site/Barrel]
          Assosiated_Obj: [Site/A, Site/B, Site/C]
          expsound: objective_test_boom
  - name: Site
    children:
      - {name: M0}
      - {name: M1}
      - {name: Target, tag: MissionObj, position: [5, 0, 0]}
      - {name: Barrel, tag: explosive}
      - {name: Barrel2, tag: explosive}
      - {name: Loose, tag: explosive}
      - {name: A}
      - {name: B}
      - {name: C}
      - {name: Tank, tag: tank}
      - {name: Car, tag: TrafficCar, position: [1, 2, 3], rotation: [0, 90, 0]}
      - {name: Walker, tag: Enemy}
  - name: CheckPointA
    components: [CheckPoint]
)";

class MissionObjects : public ObjectiveScene {
  protected:
    // Registers the two templates and the sound that the scene names, so it has to run before any
    // load. SetUp runs for each test, hence the checks for templates that are already there.
    void SetUp() override {
        ObjectiveScene::SetUp();
        engine::AudioMixer::install(nullptr);
        GameRandom::set_seed(GameRandom::kDefaultSeed);
        if (!rt().has_template("boom"))
            rt().register_template("boom", engine::Data::parse_text("name: Boom\n", "boom"));
        if (!rt().has_template("wreck"))
            rt().register_template("wreck", engine::Data::parse_text(R"(
name: Wreck
children:
  - name: Door
  - name: Wheel
    children:
      - name: Hub
)",
                                                                     "wreck"));
        // 22050 samples at 22050 Hz last one second, long enough for the voice to be still playing
        // when a test counts sounds right after a blast.
        engine::register_audio_clip(
            "objective_test_boom",
            engine::AudioClip::create("boom", 22050, std::vector<float>(22050, 0.1f)));
    }
    // Makes three levels and replaces the chosen one with def, by default four "Secure"
    // objectives, so one completed objective does not end the list. The level index is set before
    // the load, and InitObjeiveMech follows it because the handler has to exist first.
    void load_level(int level, LevelDef def = LevelDef(4, ObjDef{"Secure"})) {
        std::vector<LevelDef> levels(3, LevelDef{{"Secure"}, {"Secure"}});
        levels.at(static_cast<size_t>(level)) = std::move(def);
        GlobalScripts::CurrLevelIndex = level;
        load(levels, {}, kDestroyerObjects);
        handler().InitObjeiveMech();
    }
    KT_RocketColisionChecker& destroyer() {
        return *obj("Destroyer").get_component<KT_RocketColisionChecker>();
    }
    // Leaves out objects already marked for destruction, which can still be listed until they are
    // removed.
    int named(const std::string& name) {
        int n = 0;
        for (engine::Object* o : rt().all_objects())
            if (o->name() == name && !o->destroy_pending()) ++n;
        return n;
    }
    int sounds() { return engine::AudioMixer::get().voice_count(rt().real_time()); }
    // Delivers the collision straight to the component, without physics. Only other is filled in,
    // so a handler tested this way gets no contact data.
    void touch(engine::Component& c, engine::Object& other) {
        engine::Collision col;
        col.other = &other;
        engine::ComponentAccess::collision_enter(c, col);
    }
};

// Level 1 picks entry 1 of Mission_OBJ, which is M1. The target and M1 each explode, giving two
// blasts and two sounds, while M0 stays.
TEST_F(MissionObjects, MissionObjectCompletesTheObjectiveAndTakesTheLevelsEntryDown) {
    load_level(1);
    destroyer().show_damgaecar(&obj("Site/Target"));
    EXPECT_FALSE(obj("Site/Target").active_self());
    EXPECT_EQ(handler().Progress, 1);
    EXPECT_FALSE(obj("Site/M1").active_self());
    EXPECT_TRUE(obj("Site/M0").active_self());
    EXPECT_EQ(named("Boom"), 2);
    EXPECT_EQ(sounds(), 2);
    EXPECT_TRUE(log.contains("Mission OBj Destroyed "));
    EXPECT_EQ(destroyer().curLevel, 1);
}

// Level 2 has no entry in a list of two. The target still vanishes and counts, but there is only
// its own blast.
TEST_F(MissionObjects, MissionObjectBeyondTheListStillCompletesTheObjective) {
    load_level(2);
    destroyer().show_damgaecar(&obj("Site/Target"));
    EXPECT_EQ(handler().Progress, 1);
    EXPECT_EQ(named("Boom"), 1);
    EXPECT_TRUE(obj("Site/M0").active_self());
    EXPECT_TRUE(obj("Site/M1").active_self());
}

// Barrel stands at places 0 and 2 of Explosives, so A and C go down and B stays. The blasts are
// one for the barrel and one for each of those two.
TEST_F(MissionObjects, ExplosiveListedTwiceTakesBothAssociatedObjectsDown) {
    load_level(0);
    destroyer().show_damgaecar(&obj("Site/Barrel"));
    EXPECT_FALSE(obj("Site/Barrel").active_self());
    EXPECT_FALSE(obj("Site/A").active_self());
    EXPECT_TRUE(obj("Site/B").active_self());
    EXPECT_FALSE(obj("Site/C").active_self());
    EXPECT_EQ(named("Boom"), 3);
    EXPECT_EQ(log.count("Obj Destroyed"), 2);
    EXPECT_EQ(destroyer().temp.get(), &obj("Site/Barrel")) << "the search ran to the end";
    EXPECT_EQ(handler().Progress, 0);
}

// Loose carries the explosive tag but is not in the Explosives list, so it takes nothing else with
// it and logs nothing, just like the tank.
TEST_F(MissionObjects, OtherObjectsOnlyExplodeAndVanish) {
    load_level(0);
    for (const char* path : {"Site/Tank", "Site/Loose"}) {
        SCOPED_TRACE(path);
        destroyer().show_damgaecar(&obj(path));
        EXPECT_FALSE(obj(path).active_self());
    }
    EXPECT_EQ(named("Boom"), 2);
    EXPECT_EQ(handler().Progress, 0);
    EXPECT_FALSE(log.contains("Obj Destroyed"));
    for (const char* path : {"Site/A", "Site/B", "Site/C", "Site/M0"})
        EXPECT_TRUE(obj(path).active_self()) << path;
}

TEST_F(MissionObjects, ASecondHitOnAnInactiveObjectDoesNothing) {
    load_level(1);
    destroyer().show_damgaecar(&obj("Site/Target"));
    destroyer().show_damgaecar(&obj("Site/Target"));
    EXPECT_EQ(handler().Progress, 1);
    // Both blasts, the target's and that of M1, are from the first hit.
    EXPECT_EQ(named("Boom"), 2);
    EXPECT_EQ(log.count("Mission OBj Destroyed "), 1);
}

TEST_F(MissionObjects, BlastsAreSilentWithoutAnAudioSourceOnUI) {
    load_level(0);
    // The sound source is found through the tag on UI, so taking the tag away silences the blast
    // but not the explosion itself.
    obj("UI").set_tag("Untagged");
    destroyer().show_damgaecar(&obj("Site/Tank"));
    EXPECT_EQ(named("Boom"), 1);
    EXPECT_EQ(sounds(), 0);
}

TEST_F(MissionObjects, CheckpointCountsOnceAndOnlyForThePlayer) {
    load_level(0);
    auto& cp = *obj("CheckPointA").get_component<CheckPoint>();
    touch(cp, obj("Site/Walker"));
    EXPECT_EQ(handler().Progress, 0);
    EXPECT_TRUE(obj("CheckPointA").active_self());
    touch(cp, obj("Player"));
    EXPECT_EQ(handler().Progress, 1);
    EXPECT_EQ(log.count("checkpoint"), 1);
    EXPECT_FALSE(obj("CheckPointA").active_self());
}

// Uses real physics where the other tests call the collision by hand. The ball's lowest point is
// at 1.5 and the pad's top at 0.5, so it falls one unit and lands well within the two seconds.
TEST_F(MissionObjects, ThePlayerLandingOnASolidCheckpointCompletesTheObjective) {
    engine::Physics::install();
    std::vector<LevelDef> levels{LevelDef(3, ObjDef{"Secure"})};
    load(levels, {}, R"(
  - name: Faller
    tag: Player
    position: [50, 2, 50]
    components:
      - SphereCollider: {radius: 0.5}
      - Rigidbody
  - name: Pad
    position: [50, 0, 50]
    components:
      - BoxCollider: {size: [4, 1, 4]}
      - CheckPoint
)");
    handler().InitObjeiveMech();
    run_for(2.0f);
    EXPECT_EQ(handler().Progress, 1);
    // The log shows one checkpoint even though the ball could go on resting on the pad, because
    // the pad switches itself off at the first contact.
    EXPECT_EQ(log.count("checkpoint"), 1);
    EXPECT_FALSE(obj("Pad").active_self());
}

TEST_F(MissionObjects, TrafficCarWreckFliesApartAndIsGoneAfterThreeSeconds) {
    load_level(0);
    touch(destroyer(), obj("Site/Walker"));  // anything else is ignored
    EXPECT_EQ(named("Wreck"), 0);
    touch(destroyer(), obj("Site/Car"));
    EXPECT_FALSE(obj("Site/Car").active_self());
    EXPECT_EQ(named("Boom"), 1);
    EXPECT_EQ(sounds(), 0) << "no sound for a traffic car";
    // Held as ObjectRef and not as raw pointers, since the parts are destroyed during the test and
    // a reference can then be asked whether its object is still there.
    std::vector<engine::ObjectRef> parts;
    for (const char* name : {"Wreck", "Door", "Wheel", "Hub"}) {
        engine::Object* part = nullptr;
        for (engine::Object* o : rt().all_objects())
            if (o->name() == name) part = o;
        ASSERT_NE(part, nullptr) << name;
        // Door, Wheel and Hub begin as children in the template. Each must be cut loose and given
        // its own body to fly off alone.
        EXPECT_EQ(part->parent(), nullptr) << name << " stands alone";
        EXPECT_NE(part->get_component<engine::Rigidbody>(), nullptr) << name;
        parts.emplace_back(part);
    }
    EXPECT_NEAR(parts[0]->position().x, 1.0f, 1e-4f);
    // The car is turned 90 degrees about the vertical axis, which points its forward direction
    // along x.
    EXPECT_NEAR(parts[0]->forward().x, 1.0f, 1e-4f) << "the wreck takes the car's rotation";
    // 2.9 s and then 3.1 s enclose the three-second life of the wreck.
    run_game_time(2.9);
    for (auto& p : parts) EXPECT_TRUE(p);
    run_game_time(0.2);
    for (auto& p : parts) EXPECT_FALSE(p);
}

TEST_F(MissionObjects, WreckImpulsesAreDrawnFromTheSeededGeneratorInRange) {
    // The impulses come from the one game generator: the same seed draws the same ones.
    auto draws = [] {
        std::vector<float> out;
        for (int i = 0; i < 12; ++i) out.push_back(GameRandom::range(-10.0f, 10.0f));
        return out;
    };
    GameRandom::set_seed(7);
    const auto a = draws();
    GameRandom::set_seed(7);
    EXPECT_EQ(draws(), a);
    for (float v : a) {
        EXPECT_GE(v, -10.0f);
        EXPECT_LE(v, 10.0f);
    }
    // Without this, a generator that returned one constant value would pass all the checks above.
    EXPECT_NE(a[0], a[1]);

    auto wreck_velocities = [&] {
        // Seeded before the load, so anything drawn while the scene is set up is the same in both
        // runs as well.
        GameRandom::set_seed(42);
        load_level(0);
        touch(destroyer(), obj("Site/Car"));
        // The impulses show up as velocities only once the simulation has moved on.
        step(2);
        std::vector<engine::Vec3> v;
        // The player may have a body too and is left out, so the list holds just the parts of the
        // wreck.
        for (engine::Object* o : rt().all_objects())
            if (auto* body = o->get_component<engine::Rigidbody>(); body && o->name() != "Player")
                v.push_back(body->velocity());
        return v;
    };
    const auto first = wreck_velocities();
    const auto second = wreck_velocities();
    // Four bodies: Wreck, Door, Wheel and Hub. It is also an ASSERT on the second call's ground,
    // since parts left from an earlier load would raise the number.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first, second);
    for (const auto& v : first) EXPECT_GT(glm::length(v), 0.0f);
}

}  // namespace
}  // namespace objective_tests
