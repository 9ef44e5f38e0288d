// The ends of a level: success and the rate prompt, the last level, restarts, failure and the
// in-place continuation, pause and resume, time-up, next and main menu.
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/camcontroller.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/game_registry.hpp"
#include "kit/character_motor.hpp"
#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayFixture;

class ControllerResults : public GameplayFixture {};

// In these rows level 0 does not prompt but may log the line, while levels 4 and 9 prompt. Both
// need a game that is not yet rated and a prompt seen fewer than two times. Without a prompt the
// success dialog takes its place, so exactly one of the two is open after the delay.
TEST_F(ControllerResults, RatePromptRuleByLevelRateSeenAndRated) {
    struct Case {
        int level, seen, rated;
        bool prompt;
        bool rate_show_line;
    };
    const Case cases[] = {
        {0, 0, 0, false, true},  {0, 1, 0, false, true},  {0, 2, 0, false, false},
        {0, 0, 1, false, false}, {4, 0, 0, true, false},  {4, 1, 0, true, false},
        {4, 2, 0, false, false}, {4, 0, 1, false, false}, {9, 1, 0, true, false},
        {1, 0, 0, false, false}, {2, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " seen " << c.seen << " rated " << c.rated);
        // Each row gets an empty store, so progress saved by the row before cannot affect it. The
        // flags go in before the level starts.
        engine::set_store(engine::make_memory_store());
        engine::store().set_int(keys::RateSeen, c.seen);
        engine::store().set_int(keys::Rated, c.rated);
        // Just levels 0 and 1 are really started. The index is then overwritten with the row's
        // level, which is enough to steer the prompt: the rows for 4 and 9 run on level 1's
        // content and still get it.
        start_level(c.level == 0 ? 0 : 1);
        GlobalScripts::CurrLevelIndex = c.level;
        log.clear();
        controller().OnSuccessAfter();
        EXPECT_FALSE(mobile().enabled());
        EXPECT_FALSE(active("MainCamera/PauseBtn"));
        EXPECT_EQ(log.contains("rateShow"), c.rate_show_line);
        // The two runs bracket the delay: nothing is open at 1.4 s of game time, and one of the
        // dialogs is at 1.6 s. The controls and the pause button are gone at once, before the
        // delay starts to count.
        run_game_time(1.4);
        EXPECT_FALSE(active("MainCamera/Rate"));
        EXPECT_FALSE(active("MainCamera/Success"));
        run_game_time(0.2);
        EXPECT_EQ(active("MainCamera/Rate"), c.prompt);
        EXPECT_EQ(active("MainCamera/Success"), !c.prompt);
        EXPECT_EQ(controller().State, GameStates::Paused);
        EXPECT_EQ(engine::time_scale(), 0.0f) << "the prompt holds the game like a dialog";
    }
}

// The unlocked count goes up by one when the level played has reached it and is otherwise left
// alone. Level 1 with 1 unlocked gives 2, and with 3 unlocked it stays 3. Level 2 with 1 unlocked
// gives 2, not 3. The saved mission follows the level index, not the unlocked count.
TEST_F(ControllerResults, SuccessRaisesUnlockedOnlyAtTheHighestOpenLevelAndSavesTheNextIndex) {
    struct Case {
        int level, unlocked_before, unlocked_after;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{1, 3, 3}, Case{2, 1, 2}}) {
        SCOPED_TRACE(c.level);
        engine::store().set_int(keys::Unlocked, c.unlocked_before);
        start_level(c.level);
        controller().OnSuccessAfter();
        run_game_time(1.6);
        EXPECT_EQ(stored(keys::Unlocked), c.unlocked_after);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.level + 1);
        EXPECT_EQ(stored(keys::CurrentMission), c.level + 1);
        EXPECT_TRUE(log.contains("Mission Successs"));
    }
}

TEST_F(ControllerResults, RateNowStoresRatedUnlocksOpensTheStoreAndSkipsTheAdOnce) {
    engine::store().set_string(keys::BundleIdentifier, "com.example.hunt");
    engine::store().set_int(keys::Unlocked, 1);
    start_level(1);
    // The level is started as level 1, then the index and the unlocked count are moved to 4
    // together. Index 4 brings the prompt, and the matching count lets the success raise it to 5.
    GlobalScripts::CurrLevelIndex = 4;
    engine::store().set_int(keys::Unlocked, 4);
    controller().OnSuccessAfter();
    run_game_time(1.6);
    ASSERT_TRUE(active("MainCamera/Rate"));
    // Both records are emptied once the prompt is open, so the counts below cover what OnRated
    // causes and nothing from the level start or the success delay.
    log.clear();
    events.clear();
    controller().OnRated();
    EXPECT_FALSE(active("MainCamera/Rate"));
    EXPECT_TRUE(active("MainCamera/Success"));
    EXPECT_EQ(stored(keys::Rated), 1);
    EXPECT_EQ(stored(keys::Unlocked), 5) << "rating does not cost the next level";
    EXPECT_EQ(stored(keys::CurrentMission), 5);
    EXPECT_EQ(count_events("open_url market://details?id=com.example.hunt"), 1);
    EXPECT_FALSE(log.contains("SB SPFT"));
    EXPECT_EQ(count_events("ad "), 0) << "no banner change and no interstitial";
    // The flag is static, so it would outlive this dialog if it stayed set. It reads false again
    // here, which limits the skipped ads to a single success dialog.
    EXPECT_FALSE(RX19_Panels_Handler::rateUsFlag);
    // The next success dialog shows its ads again.
    dialogs().Dia_Success();
    EXPECT_TRUE(log.contains("SB SPFT"));
    EXPECT_GT(count_events("ad "), 0);
}

// Putting the rating off moves on to the same success dialog as rating does, but with its ad line.
// The seen count goes from 0 to 1, and by the prompt rule a count of 2 stops further prompts.
TEST_F(ControllerResults, RateLaterRaisesRateSeenAndOpensTheSuccessDialogWithItsAd) {
    start_level(1);
    GlobalScripts::CurrLevelIndex = 9;
    controller().OnSuccessAfter();
    run_game_time(1.6);
    ASSERT_TRUE(active("MainCamera/Rate"));
    log.clear();
    controller().OnLater();
    EXPECT_FALSE(active("MainCamera/Rate"));
    EXPECT_TRUE(active("MainCamera/Success"));
    EXPECT_EQ(stored(keys::RateSeen), 1);
    EXPECT_TRUE(log.contains("SB SPFT"));
    EXPECT_EQ(controller().State, GameStates::Paused);
}

TEST_F(ControllerResults, LastLevelHidesContinueKeepsTheIndexAndRestartReplaysIt) {
    start_level(2);
    log.clear();
    // The argument marks the last level. Continue is hidden straight away rather than when the
    // dialog opens, and the index is not advanced because there is no level to go on to.
    controller().OnSuccessAfter(true);
    EXPECT_FALSE(active("UI/Continue"));
    EXPECT_FALSE(log.contains("rateShow"));
    run_game_time(1.6);
    EXPECT_TRUE(active("MainCamera/Success"));
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
    EXPECT_EQ(stored(keys::CurrentMission), 2);

    // After an ordinary success, restarting takes the index one back. Here it was not advanced, so
    // the same step back would replay level 1 instead of 2.
    controller().OnTapRestartAfterSuccess();
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2) << "the level just played, not the one before";
    EXPECT_EQ(stored(keys::CurrentMission), 2);
    EXPECT_TRUE(rt().scene_load_pending());
}

// Success has already moved the index and the saved mission on to 2, so the restart must take both
// back to 1 before the scene loads, or the next level would start instead.
TEST_F(ControllerResults, RestartAfterSuccessReplaysTheSameLevel) {
    start_level(1);
    controller().OnSuccessAfter();
    run_game_time(1.6);
    ASSERT_EQ(GlobalScripts::CurrLevelIndex, 2);
    controller().OnTapRestartAfterSuccess();
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 1);
    EXPECT_EQ(stored(keys::CurrentMission), 1);
    EXPECT_EQ(engine::time_scale(), 1.0f);
    EXPECT_TRUE(log.contains("HB BR"));
    // A scene load is requested first and carried out in a later frame, so its log line is looked
    // for after one step.
    step();
    EXPECT_TRUE(log.contains(gameplay_test::load_line(gameplay_test::kSceneName)));
}

// Both delays count game time. After 1.0 s the success has about 0.5 s left and the failure 2.0 s.
// The ten seconds spent paused use up none of it.
TEST_F(ControllerResults, PauseFreezesTheSuccessAndFailureDelaysUntilResume) {
    start_level(1);
    controller().OnSuccessAfter();
    controller().OnFailAfter(3.0f);
    run_game_time(1.0);
    controller().OnTapPause();
    EXPECT_EQ(controller().State, GameStates::Paused);
    EXPECT_TRUE(active("MainCamera/Paused"));
    EXPECT_FALSE(active("UI/GameControls"));
    EXPECT_FALSE(mobile().enabled());
    run_for(10.0f);
    EXPECT_FALSE(active("MainCamera/Success"));
    EXPECT_FALSE(active("MainCamera/Failed"));

    controller().OnTapResume();
    EXPECT_EQ(controller().State, GameStates::Start);
    EXPECT_FALSE(active("MainCamera/Paused"));
    // Together with the second before the pause this makes 1.45 s, still short of the dialog. The
    // next 0.1 s brings it to 1.55 s and over the delay, which shows that the pause neither
    // restarted nor shortened it.
    run_game_time(0.45);
    EXPECT_FALSE(active("MainCamera/Success"));
    run_game_time(0.1);
    EXPECT_TRUE(active("MainCamera/Success"));
    // The success dialog stopped time: the failure's remaining 1.5 s wait behind it.
    EXPECT_FALSE(active("MainCamera/Failed"));
}

TEST_F(ControllerResults, TimeUpInsideTheSuccessDelayWins) {
    start_level(1);
    // The limit is cut after the level has started, because starting it writes the level's own
    // limit over this value.
    timer().timeToCompleteLevel = 0.5f;
    controller().OnSuccessAfter();
    run_game_time(0.6);
    EXPECT_TRUE(active("MainCamera/TimeUp"));
    EXPECT_EQ(engine::time_scale(), 0.0f);
    // Time-up came at 0.5 s and stopped game time, so the success call that was due about a second
    // later cannot come up. The level index is advanced by that call and not when the success is
    // requested, so it still reads 1.
    run_for(5.0f);
    EXPECT_FALSE(active("MainCamera/Success"));
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 1);
    EXPECT_TRUE(controller().is_invoking("OnSuccess")) << "still pending behind the dialog";
}

// The failure is due 3 s after the request, and the runs to 2.9 s and 3.1 s bracket it.
TEST_F(ControllerResults, FailureOpensTheDialogOnceAndPausesEachTime) {
    start_level(1);
    controller().OnFailAfter(3.0f);
    run_game_time(2.9);
    EXPECT_FALSE(active("MainCamera/Failed"));
    run_game_time(0.2);
    EXPECT_TRUE(active("MainCamera/Failed"));
    EXPECT_EQ(controller().State, GameStates::Paused);
    EXPECT_FALSE(mobile().enabled());
    EXPECT_TRUE(log.contains("Level Failed here Called in game manager"));
    // The state is put back by hand to show that a second failure pauses again. Its message is
    // logged twice, but the dialog's own line appears once, because a failure does not open a
    // dialog that has been opened already.
    controller().State = GameStates::Start;
    controller().OnFail();
    EXPECT_EQ(controller().State, GameStates::Paused);
    EXPECT_EQ(log.count("Mission Faillll"), 2);
    EXPECT_EQ(log.count("SB SPFT"), 1);
}

// The level-0 continuation: a failure at objective step 1 or 2 goes on in place.
class ContinueInPlace : public GameplayFixture {
  protected:
    // Kills the player and sets up by hand what a death leaves behind, so that the continuation
    // has something to undo. It needs a started level. The OnFail it asks for is still pending on
    // return, so callers run more than 3 s to see the dialog.
    void die() {
        auto* h = obj("Player").get_component<RUVKane_CharacterHealth>();
        h->Health = 0;
        // The kit's death: its player-death handling asks for OnFail 3 s later.
        rt().send_message(obj("Player"), "OnDead");
        ASSERT_TRUE(controller().is_invoking("OnFail"));
        // What the death reaction leaves on the player and the camera.
        obj("Player").get_component<engine::Collider>()->set_enabled(false);
        obj("Player").get_component<engine::Animator>()->set_enabled(false);
        obj("Player").get_component<engine::Rigidbody>()->set_constraints(
            engine::RigidbodyConstraints::FreezeAll);
        obj("MainCamera").get_component<engine::GrayscaleEffect>()->set_enabled(true);
        obj("MainCamera").get_component<engine::BlurEffect>()->set_enabled(true);
        // The body is due to be removed after 5 s, later than the failure dialog at 3 s. A
        // continuation that forgot this would lose the player a little later.
        engine::destroy(obj("Player"), 5.0f);
    }
};

TEST_F(ContinueInPlace, StepsOneAndTwoOfLevelZeroContinueWithFullHealthAndCanFailAgain) {
    for (int progress : {1, 2}) {
        SCOPED_TRACE(progress);
        start_level(0);
        // The reference is taken anew for each round because start_level sets up the level again.
        // Within a round it stays valid across the continuation, since the scene is not reloaded
        // and the player is not destroyed.
        engine::Object& p = obj("Player");
        objectives().Progress = progress;
        die();
        run_game_time(3.1);
        ASSERT_TRUE(active("MainCamera/Failed"));
        // The log is emptied after the dialog has opened, so the check for "here" below sees the
        // lines of the restart alone.
        log.clear();

        controller().RestartOnFail();
        EXPECT_EQ(log.contains("here"), progress == 1);
        EXPECT_FALSE(rt().scene_load_pending()) << "no reload";
        EXPECT_FALSE(active("MainCamera/Failed"));
        EXPECT_TRUE(active("MainCamera/PauseBtn"));
        EXPECT_EQ(engine::time_scale(), 1.0f);
        EXPECT_EQ(controller().State, GameStates::Start);
        auto* h = p.get_component<RUVKane_CharacterHealth>();
        EXPECT_FLOAT_EQ(h->Health, h->MaxHealth);
        EXPECT_TRUE(p.get_component<engine::Collider>()->enabled());
        EXPECT_TRUE(p.get_component<engine::Animator>()->enabled());
        // Position is free again but rotation stays locked. Clearing every constraint would let
        // physics tip the player over.
        EXPECT_EQ(static_cast<int>(p.get_component<engine::Rigidbody>()->constraints),
                  engine::RigidbodyConstraints::FreezeRotation);
        EXPECT_FALSE(obj("MainCamera").get_component<engine::GrayscaleEffect>()->enabled());
        EXPECT_FALSE(obj("MainCamera").get_component<engine::BlurEffect>()->enabled());
        // This mark has to be cleared along with the dialog, or the next failure would count as
        // already shown. The second death below relies on it.
        EXPECT_FALSE(dialogs().diaCalled);
        EXPECT_FALSE(p.get_component<kit::CharacterMotor>()->is_dead());
        // About 3.1 s of the 5 s had passed before the continuation, so 6 s more goes well beyond
        // the moment the player would have been removed.
        run_game_time(6.0);
        ASSERT_NE(rt().find_path("Player"), nullptr) << "the pending destroy was cancelled";

        // A second death in the same scene load opens the dialog again.
        die();
        run_game_time(3.1);
        EXPECT_TRUE(active("MainCamera/Failed"));
        EXPECT_EQ(controller().State, GameStates::Paused);
    }
}

TEST_F(ContinueInPlace, APendingFailureIsCancelledByTheContinuation) {
    start_level(0);
    objectives().Progress = 1;
    // Player damage opens the dialog at once; the death's delayed OnFail is still pending.
    controller().OnFailAfter(3.0f);
    dialogs().Dia_Failed();
    // The dialog is opened directly while the 3 s failure call still waits. Without the cancel,
    // that call would come up during the 3.5 s run and fail a level that had just been continued.
    controller().RestartOnFail();
    run_game_time(3.5);
    EXPECT_FALSE(active("MainCamera/Failed"));
    EXPECT_EQ(controller().State, GameStates::Start);
}

// The rows break one condition at a time: 0/0 is the right level at the wrong step, while 1/1 and
// 2/2 have a fitting step on another level. Continuing in place needs both.
TEST_F(ContinueInPlace, OtherLevelsAndStepsReloadTheScene) {
    struct Case {
        int level, progress;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.progress);
        start_level(c.level);
        // Progress and level are written after the start, since starting a level sets up fresh
        // objectives.
        objectives().Progress = c.progress;
        objectives().currentLevel = c.level;
        // OnFail is called without its delay, which stops time at once. The restart has to set
        // time running again itself, as the scale is checked before the load happens.
        controller().OnFail();
        controller().RestartOnFail();
        EXPECT_TRUE(rt().scene_load_pending());
        EXPECT_EQ(engine::time_scale(), 1.0f);
        step();
        EXPECT_TRUE(log.contains(gameplay_test::load_line(gameplay_test::kSceneName)));
    }
}

// Index 1 leads to 2, while 8 wraps round to 0. The player starts at 30 of 100, and both health
// and maximum are set for the next level: 1500 for level 2 and 100 for level 0, which logs no
// health line.
TEST_F(ControllerResults, NextHealsSetsUpTheNextLevelAndLoadsTheMenu) {
    struct Case {
        int index_before;  // CurrLevelIndex when the success dialog opens
        int next;          // the index the next steps use
        float health;      // the player's health and maximum afterwards
        const char* group;
        const char* intro;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1,
         2,
         1500,
         "Groups/G2",
         "Intros/I2",
         {"HB Bnext", "next_0", "health = 1500", "next_1", "next_2"}},
        {8, 0, 100, "Groups/G0", "Intros/I0", {"HB Bnext", "next_0", "next_1", "next_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index_before);
        start_level(1);
        GlobalScripts::CurrLevelIndex = c.index_before;
        auto* h = obj("Player").get_component<RUVKane_CharacterHealth>();
        h->MaxHealth = 100;
        h->Health = 30;
        // The dialog is opened directly, without the success delay. The log is emptied afterwards,
        // so the lines compared below come from the Next button.
        dialogs().Dia_Success();
        log.clear();
        controller().OnTapNext();
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.next);
        EXPECT_FLOAT_EQ(h->Health, c.health);
        EXPECT_FLOAT_EQ(h->MaxHealth, c.health);
        EXPECT_FALSE(active("MainCamera/Success"));
        EXPECT_TRUE(active(c.group));
        EXPECT_TRUE(active(c.intro));
        EXPECT_EQ(engine::time_scale(), 1.0f) << "the mission handler's intro step runs time again";
        // Lines that start with one of the three prefixes are kept in the order they were logged.
        // Comparing whole lists then catches a missing, repeated or swapped step, while other log
        // lines do not matter.
        std::vector<std::string> flow;
        for (const auto& l : log.lines())
            if (l.rfind("next_", 0) == 0 || l.rfind("HB", 0) == 0 || l.rfind("health", 0) == 0)
                flow.push_back(l);
        EXPECT_EQ(flow, c.lines);
        auto* cam = obj("CamControl").get_component<camcontroller>();
        EXPECT_EQ(cam->currentLevel, c.next);
        EXPECT_EQ(cam->num, c.next == 0 ? 1 : 0) << "level 0's intro camera restarted";
        // The next level's group, intro and camera are already set up before this step, and it is
        // the menu, not the gameplay scene, that loads in it.
        step();
        EXPECT_TRUE(log.contains(gameplay_test::load_line("Main_Menu")));
    }
}

// Pausing first stops time. The scale is checked before the step that loads the menu, so leaving
// must restore it by itself.
TEST_F(ControllerResults, MainMenuLoadsMainMenuWithTimeRunning) {
    start_level(1);
    controller().OnTapPause();
    controller().OnTapMain();
    EXPECT_EQ(engine::time_scale(), 1.0f);
    EXPECT_TRUE(log.contains("HB BHome"));
    step();
    EXPECT_TRUE(log.contains(gameplay_test::load_line("Main_Menu")));
}

}  // namespace
