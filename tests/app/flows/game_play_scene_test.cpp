// The game's own "Game_Play" scene, played in part: the player's two health bars, continuing in
// place after the shared hit points ran out, the timer's pause, and the roadblock that wrecks
// the traffic of level 5.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/ui.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/hit_record.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// Each test plays the real scene from its loading onwards. start_level runs the intro frame by
// frame and presses Play, then the test acts through components, button clicks and hit messages,
// and reads the result back from the scene's objects. Objects are looked up by path at each use,
// so a lookup answers for the scene as it is at that moment. The level index and the shared hit
// points are statics outside the scene, and physics is reset on both sides of every test.
class GamePlayScene : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Physics::reset();
    }

    // Throws instead of returning null, so a path that no longer exists fails the test with that
    // path in the message. Use find_path directly where absence is itself the thing being checked.
    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool click(const std::string& path) {
        return obj(path).require_component<engine::Button>().click();
    }
    /// Loads the level, waits out its intro and presses Play.
    void start_level(int level) {
        // Set before the load, so that the scene comes up with this level already chosen.
        GlobalScripts::CurrLevelIndex = level;
        rt().load_scene_now("Game_Play");
        // The intro ends paused, with the objectives set up and the Play control showing.
        auto waiting = [&] {
            // The instance is tested first because this runs once before any frame has been
            // stepped. All three conditions must hold together: objectives started, Play showing
            // and time stopped.
            return KTOne_ObjectiveHandler::instance && KTOne_ObjectiveHandler::instance->Started &&
                   obj("UI/Play").active_self() && rt().time_scale() == 0.0f;
        };
        // Gives up after 1200 frames, so an intro that never pauses ends in the failed click below
        // and not in an endless loop.
        for (int i = 0; i < 60 * 20 && !waiting(); ++i) step();
        ASSERT_TRUE(click("UI/Play")) << "the intro never ended";
        step();
    }
    DamageManager& pool() { return obj("Player").require_component<DamageManager>(); }
    float pool_bar() { return pool().plbar->require_component<engine::Image>().fill_amount; }
};

TEST_F(GamePlayScene, ScriptedDamageAndGunHitsEachShowOnTheirOwnBar) {
    start_level(0);
    auto& health = obj("Player").require_component<RUVKane_CharacterHealth>();
    ASSERT_TRUE(pool().plbar);
    ASSERT_TRUE(health.HealthImage);
    // The expected 0.625 is 5000 / 8000, the share left when 3000 is taken from 8000. The two
    // frames give any other script that draws on this bar the chance to overwrite it before it is
    // read.
    pool().ApplyDamage(3000);
    step(2);
    EXPECT_FLOAT_EQ(pool_bar(), 0.625f) << "the shared hit points' bar is redrawn by another";
    EXPECT_FLOAT_EQ(health.HealthImage->fill_amount, 1.0f);

    // The second kind of damage arrives as a message to the player object. Only a drop is required
    // of the health bar, while the pool's bar must keep exactly its earlier value.
    rt().send_message(obj("Player"), kit::kHitMessage,
                      kit::HitRecord{obj("Player").position(), {0, 0, -1}, 100.0f, {}});
    step(2);
    EXPECT_LT(health.HealthImage->fill_amount, 1.0f);
    EXPECT_FLOAT_EQ(pool_bar(), 0.625f);
}

TEST_F(GamePlayScene, ContinuingInPlaceFillsTheSharedHitPointsAgain) {
    start_level(0);
    // The first objective's deer, so that the level would continue in place.
    for (const char* deer : {"Groups/G0/Deer1", "Groups/G0/Deer2", "Groups/G0/Deer3"})
        rt().send_message(obj(deer), kit::kHitMessage,
                          kit::HitRecord{obj(deer).position(), {0, 0, -1}, 1000.0f, {}});
    for (int i = 0; i < 60 * 10 && KTOne_ObjectiveHandler::instance->Progress < 1; ++i) step();
    ASSERT_EQ(KTOne_ObjectiveHandler::instance->Progress, 1);

    // Takes the whole pool in one call. No frame is stepped from here to the bar check, so the
    // dialog, the refill and the redrawn bar must all come within the calls themselves.
    pool().ApplyDamage(DamageManager::kPlayerHitPoints);
    ASSERT_TRUE(obj("UI/Dialogs/Failed").active_self());
    ASSERT_TRUE(click("UI/Dialogs/Failed/Continue"));
    EXPECT_FALSE(obj("UI/Dialogs/Failed").active_self());
    EXPECT_EQ(DamageManager::plHP, DamageManager::kPlayerHitPoints);
    EXPECT_FLOAT_EQ(pool_bar(), 1.0f);

    // A small hit is a small hit again.
    pool().ApplyDamage(10);
    step();
    EXPECT_EQ(DamageManager::plHP, DamageManager::kPlayerHitPoints - 10);
    EXPECT_FALSE(obj("UI/Dialogs/Failed").active_self());
    // Two more seconds catch anything delayed from the failure that would still remove the player
    // after continuing.
    run_for(2.0f);
    EXPECT_NE(rt().find_path("Player"), nullptr);
}

TEST_F(GamePlayScene, TheTimersPauseHidesTheScopeAndResumingKeepsTheZoomControl) {
    start_level(0);
    // Checked up front so that the last expectation shows the control survived the pause.
    ASSERT_TRUE(obj("UI/Mobile/Controls/Zoom").active_self());
    obj("UI/ZoomImage").set_active(true);  // looking through the scope
    obj("UI").require_component<TimeController>().Pasue();
    EXPECT_TRUE(obj("UI/Dialogs/Paused").active_self());
    EXPECT_FALSE(obj("UI/ZoomImage").active_self());
    ASSERT_TRUE(click("UI/Dialogs/Paused/Resume"));
    step();
    // active_self reads an object's own flag and not its parents', so the controls' root and the
    // zoom control are checked separately.
    EXPECT_TRUE(obj("UI/Mobile/Controls").active_self());
    EXPECT_TRUE(obj("UI/Mobile/Controls/Zoom").active_self()) << "the zoom control is gone";
}

TEST_F(GamePlayScene, ACarDrivingIntoTheRoadblockIsWreckedAndItsPartsAreGoneThreeSecondsOn) {
    start_level(5);
    // The reference is used again after the crash: the wrecked car is switched off, not destroyed,
    // and its position is still read.
    engine::Object& car = obj("Groups/G5/Traffic3");
    ASSERT_TRUE(car.active_in_hierarchy());
    int frames = 0;
    for (; frames < 60 * 30 && car.active_self(); ++frames) step();
    ASSERT_FALSE(car.active_self()) << "the car never reached the roadblock";
    EXPECT_GT(car.position().x, 525.0f) << "wrecked away from the roadblock";
    // The wreck's three parts stand alone in the world, each with its own body.
    int parts = 0;
    for (engine::Object* o : rt().all_objects())
        if (o->name() == "CarWreck" || o->name() == "Door" || o->name() == "Wheel") {
            ++parts;
            // A part still parented to the car would be switched off along with it.
            EXPECT_EQ(o->parent(), nullptr) << o->name();
            EXPECT_NE(o->get_component<engine::Rigidbody>(), nullptr) << o->name();
        }
    EXPECT_EQ(parts, 3);
    // The extra 0.2 s puts the check safely past the three-second mark.
    run_for(3.2f);
    for (engine::Object* o : rt().all_objects())
        EXPECT_TRUE(o->name() != "CarWreck" && o->name() != "Door" && o->name() != "Wheel")
            << o->path();
    // The road's own traffic drives on.
    EXPECT_TRUE(obj("Groups/G5/Traffic1").active_self());
    EXPECT_TRUE(obj("Groups/G5/Traffic2").active_self());
}

}  // namespace
