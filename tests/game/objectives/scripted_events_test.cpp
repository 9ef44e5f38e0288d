// The per-level scripted events, the objective messages and the level-4 retuning.
#include <algorithm>
#include <map>

#include "engine/ui/ui.hpp"
#include "tests/game/objectives/objective_scene.hpp"

namespace objective_tests {
namespace {

class ScriptedEvents : public ObjectiveScene {
  protected:
    /// Loads 15 plain levels with `level` replaced, and plays that level from its start.
    void play(int level, LevelDef def) {
        // Fifteen levels cover indices 0 to 14, the highest that has a script here. The order is
        // the authored one, so `level` also fits the marker names.
        std::vector<LevelDef> levels(15, LevelDef{{"Secure"}});
        levels.at(static_cast<size_t>(level)) = std::move(def);
        GlobalScripts::CurrLevelIndex = level;
        load(levels);
        handler().InitObjeiveMech();
    }
    /// Completes objectives (each switch run to its end) until Progress is p.
    void complete_until(int p) {
        while (handler().Progress < p) {
            handler().Progressed();
            // Once the level is complete, Progressed changes nothing more, so without this return
            // a p beyond the last objective would loop for ever.
            if (handler().LevelCompleted) return;
            finish_fade();
        }
    }
    bool panel_shown() { return obj("Hud/Panel").active_self(); }
    std::string message() { return obj("Hud/Panel/Message").get_component<engine::Text>()->text; }
};

struct MessageCase {
    int level;
    int progress;
    const char* text;  // "" for no message
};

class ScriptedMessages : public ScriptedEvents,
                         public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ScriptedMessages, ReachingTheObjectiveShowsItsMessageFromThreeToEightSeconds) {
    const MessageCase& c = GetParam();
    // Six objectives keep the highest progress tested, 4, away from the end of the level, where
    // the success dialog would stop game time.
    play(c.level, LevelDef(6, ObjDef{"Secure"}));
    handler().Progress = c.progress - 1;  // straight there: no earlier message in the way
    handler().Progressed();
    const double t0 = rt().time();
    ASSERT_EQ(handler().Progress, c.progress);
    // The text is written at once, while the panel that shows it stays hidden until 3 s have
    // passed.
    EXPECT_EQ(message(), c.text);
    const bool shows = *c.text != '\0';
    struct Probe {
        double at;
        bool shown;
    };
    for (const Probe p :
         {Probe{2.9, false}, Probe{3.1, shows}, Probe{7.9, shows}, Probe{8.1, false}}) {
        // Each probe is measured from t0, so the overshoot of one run does not add to the next:
        // from the probe at 2.9 s to the one at 3.1 s only about 0.2 s is run.
        run_game_time(t0 + p.at - rt().time());
        EXPECT_EQ(panel_shown(), p.shown) << "at " << p.at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedMessages,
    ::testing::Values(MessageCase{1, 3, " Now Shoot Barral to Destroy Tank "},
                      MessageCase{1, 4, " Go to the Final Check Point. "}, MessageCase{1, 2, ""},
                      MessageCase{10, 1, "Nice Work Now Get to the Next Station "},
                      MessageCase{10, 2, " \nYou Completed the mission"},
                      MessageCase{10, 3, " \nCongurlate You Saved Station"}, MessageCase{10, 4, ""},
                      MessageCase{3, 3, ""}));

TEST_F(ScriptedEvents, LevelTenLogsEveryProgressAndQuickMessagesHideOnTheirOwnTimes) {
    play(10, LevelDef(5, ObjDef{"Secure"}));
    handler().Progressed();
    // The three messages start at 0, 0.5 and 1.0 s, so they show at 3, 3.5 and 4 s and hide at 8,
    // 8.5 and 9 s. They share one panel and one text, and an earlier message's hide is not held
    // back by a later one.
    run_game_time(0.5);
    handler().Progressed();
    run_game_time(0.5);
    handler().Progressed();
    EXPECT_TRUE(log.contains("Current 1"));
    EXPECT_TRUE(log.contains("Current 2"));
    EXPECT_TRUE(log.contains("Current 3"));
    EXPECT_EQ(message(), " \nCongurlate You Saved Station");  // always the latest
    run_game_time(2.1);                                       // 3.1 s after the first
    EXPECT_TRUE(panel_shown());
    run_game_time(5.0);  // 8.1 s after the first: its hide comes before the last one's 8 s
    EXPECT_FALSE(panel_shown());
    run_game_time(0.5);
    EXPECT_FALSE(panel_shown());
    EXPECT_EQ(message(), " \nCongurlate You Saved Station");
}

TEST_F(ScriptedEvents, AfterAKillObjectiveTheMessageComesAboutTenRealSecondsLater) {
    // Progress 3 is reached through a kill objective here, because its last kill sets the time
    // scale to 0.3 and nothing sets it back.
    play(1, LevelDef{{"Secure"}, {"Secure"}, {"Kill", 1}, {"Secure"}, {"Secure"}});
    complete_until(2);
    handler().EnemyKilled();
    ASSERT_EQ(handler().Progress, 3);
    ASSERT_FLOAT_EQ(rt().time_scale(), 0.3f);
    // The 3 s delay is game time: 9.8 real seconds make 2.94 s and 10.2 make 3.06 s, one on each
    // side of it.
    run_for(9.8f);
    EXPECT_FALSE(panel_shown());
    run_for(0.4f);
    EXPECT_TRUE(panel_shown());
    EXPECT_EQ(message(), " Now Shoot Barral to Destroy Tank ");
}

TEST_F(ScriptedEvents, LevelTwoCompletesTheFreedPrisonersObjectiveByItself) {
    // Five objectives leave one to go after the scripted completion takes Progress from 3 to 4, so
    // the level stays open.
    play(2, LevelDef(5, ObjDef{"Secure"}));
    complete_until(2);
    handler().Progressed();
    const double t0 = rt().time();
    EXPECT_EQ(message(), "Congratulations All prisoners are free Now");
    // 2.9 s is just before the delayed completion and the further 0.2 s carries the clock past its
    // 3 s.
    run_game_time(t0 + 2.9 - rt().time());
    EXPECT_EQ(handler().Progress, 3);
    run_game_time(0.2);
    EXPECT_EQ(handler().Progress, 4);
    EXPECT_FALSE(handler().LevelCompleted);
}

// Reaching 3 both ends this level and starts the script's 3 s wait, so the completion comes due
// when there is no objective left for it.
TEST_F(ScriptedEvents, LevelTwoEndingAtThreeObjectivesIgnoresTheDelayedCompletion) {
    play(2, LevelDef(3, ObjDef{"Secure"}));
    complete_until(3);
    EXPECT_TRUE(handler().LevelCompleted);
    // The success dialog stops time 1.5 s on; let it run on so that the completion comes due.
    run_for(2.0f);
    ASSERT_EQ(rt().time_scale(), 0.0f) << "the success dialog did not open";
    // The wait stood still at about 1.5 s when the dialog stopped time. Two more seconds of game
    // time bring it to about 3.5 s, past the 3 s at which the completion is due.
    engine::set_time_scale(1.0f);
    run_game_time(2.0);
    EXPECT_EQ(handler().Progress, 3);
}

TEST_F(ScriptedEvents, DelayedCompletionDoesNothingOnceThePlayerHasMovedOn) {
    play(2, LevelDef(6, ObjDef{"Secure"}));
    complete_until(2);
    handler().Progressed();
    // The delayed completion was set up at Progress 3 and falls due at 3 s. The player moves on at
    // 1 s, and 1.0 + 2.5 = 3.5 s later it must have been dropped, or Progress would read 5.
    run_game_time(1.0);
    handler().Progressed();  // the player finishes objective 3 first
    ASSERT_EQ(handler().Progress, 4);
    run_game_time(2.5);
    EXPECT_EQ(handler().Progress, 4) << "objective 4 must not complete by itself";
}

// One row of scene objects that a level's script removes; `removed` lists only those entries that
// the loaded scene really has.
struct RemovalCase {
    int level;
    int entries;               // entries of objective 0 (enemy copies at markers)
    std::vector<int> removed;  // markers deactivated on reaching objective 2
    bool completes_by_itself;
};

class ScriptedRemovals : public ScriptedEvents,
                         public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ScriptedRemovals, ReachingObjectiveTwoRemovesTheNamedSceneObjects) {
    const RemovalCase& c = GetParam();
    // The copies and markers are not removable at the switch (DisableOnNext is false), so a marker
    // found inactive below can only have been switched off by the script.
    play(c.level,
         LevelDef{{"Kill", c.entries, 0, false}, {"Secure"}, {"Secure"}, {"Secure"}, {"Secure"}});
    for (int e = 0; e < c.entries; ++e) handler().EnemyKilled();
    finish_fade();
    complete_until(2);
    for (int e = 0; e < c.entries; ++e) {
        const bool removed = std::find(c.removed.begin(), c.removed.end(), e) != c.removed.end();
        // The script acts on the entry's scene object, here the marker, and not on the enemy
        // copied to it, which is checked separately.
        EXPECT_EQ(obj("Markers/" + marker(c.level, 0, e)).active_self(), !removed) << "entry " << e;
        EXPECT_TRUE(entry(0, e).Instanced->active_self()) << "the copy is not touched";
    }
    // The script's delay began when Progress became 2, before complete_until had run the fade, so
    // 3.1 s more is past it in any case.
    run_game_time(3.1);
    EXPECT_EQ(handler().Progress, c.completes_by_itself ? 3 : 2);
}

// The short rows cut the list before a named entry: level 13 names 2 and 3, and with three entries
// only 2 exists. Level 11 with one entry has nothing to remove but still completes by itself.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedRemovals,
    ::testing::Values(RemovalCase{11, 3, {1}, true}, RemovalCase{12, 2, {1}, true},
                      RemovalCase{13, 4, {2, 3}, false}, RemovalCase{14, 2, {1}, false},
                      // entries the scene lacks are skipped; the rest of
                      // the row still runs
                      RemovalCase{11, 1, {}, true}, RemovalCase{13, 3, {2}, false}));

TEST_F(ScriptedEvents, AMessageWithoutItsTextObjectStillLetsTheRowGoOn) {
    play(2, LevelDef(5, ObjDef{"Secure"}));
    // With no text object the message step has nowhere to write. The completion after 3 s belongs
    // to the same row and must still take Progress from 3 to 4.
    handler().lastcheckpointtext = nullptr;
    complete_until(3);
    run_game_time(3.1);
    EXPECT_EQ(handler().Progress, 4);
}

TEST_F(ScriptedEvents, SetTextOnTextShowsFromATenthToThreeSecondsAndClearsWithoutText) {
    play(0, LevelDef{{"Secure"}});
    handler().settextontext("Hello");
    EXPECT_EQ(message(), "Hello");
    ASSERT_TRUE(rt().call_op(handler(), "settextontext"));  // a binding without its argument
    EXPECT_EQ(message(), "");
    // The probes fall at 0.05, 0.15, 2.85 and 3.05 s after the call, on either side of the show at
    // 0.1 s and the hide at 3 s.
    run_game_time(0.05);
    EXPECT_FALSE(panel_shown());
    run_game_time(0.1);
    EXPECT_TRUE(panel_shown());
    run_game_time(2.7);
    EXPECT_TRUE(panel_shown());
    run_game_time(0.2);
    EXPECT_FALSE(panel_shown());
}

TEST_F(ScriptedEvents, LevelFourWidensTheStandRangeOfChosenEnemies) {
    // 13 and 17 entries reach the highest indices the script touches, 12 in the first objective
    // and 16 in the second. DisableOnNext is false so that both sets of copies can still be read
    // after their switch.
    play(4,
         LevelDef{
             {"Kill", 13, 0, false}, {"Kill", 17, 0, false}, {"Secure"}, {"Secure"}, {"Secure"}});
    for (int e = 0; e < 13; ++e) handler().EnemyKilled();
    finish_fade();
    ASSERT_EQ(handler().Progress, 1);
    for (int e = 0; e < 17; ++e) {
        // The script runs after the switch has given each new copy level 4's maximum of 10, so 30
        // on entries 7 to 9 has to be written last.
        const bool widened = e == 7 || e == 8 || e == 9;
        EXPECT_FLOAT_EQ(ai(entry(1, e).Instanced).max_stand_distance, widened ? 30.0f : 10.0f) << e;
    }
    const std::map<int, float> friend_hurt{{2, 25}, {3, 15}, {4, 20}, {5, 20}, {8, 20}, {12, 15}};
    for (int e = 0; e < 13; ++e) {
        const float want = friend_hurt.count(e) ? friend_hurt.at(e) : 10.0f;  // Medium's 10
        EXPECT_FLOAT_EQ(ai(entry(0, e).Instanced).friend_hurt_distance, want) << e;
    }
    for (int e = 0; e < 17; ++e) handler().EnemyKilled();
    finish_fade();
    complete_until(3);
    // Entries 15 and 16 are widened by the time Progress is 3. Their neighbour 14 keeps its 10,
    // which shows that the range is not wider than these two.
    for (int e : {15, 16})
        EXPECT_FLOAT_EQ(ai(entry(1, e).Instanced).max_stand_distance, 30.0f) << e;
    EXPECT_FLOAT_EQ(ai(entry(1, 14).Instanced).max_stand_distance, 10.0f);
}

TEST_F(ScriptedEvents, LevelFourRetuningSkipsEntriesTheSceneLacks) {
    // Eight entries end at index 7, so 8 and 9 are missing; three in the first objective end at 2,
    // so of the retuned entries there only 2 exists.
    play(4, LevelDef{{"Kill", 3, 0, false}, {"Kill", 8, 0, false}, {"Secure"}});
    for (int e = 0; e < 3; ++e) handler().EnemyKilled();
    finish_fade();
    EXPECT_FLOAT_EQ(ai(entry(1, 7).Instanced).max_stand_distance, 30.0f);
    EXPECT_FLOAT_EQ(ai(entry(0, 2).Instanced).friend_hurt_distance, 25.0f)
        << "the steps after the missing entries 8 and 9 still ran";
    EXPECT_EQ(handler().Enemies, 8);
}

}  // namespace
}  // namespace objective_tests
