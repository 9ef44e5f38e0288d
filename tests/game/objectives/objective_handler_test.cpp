// The objective handler: level order, objective start, kills, the fade and the objective switch,
// the carry stance, the difficulty table and the single success call.
#include "tests/game/objectives/objective_scene.hpp"

namespace objective_tests {
namespace {

using Handler = ObjectiveScene;

// Slot i of AllObjectives takes authored level order[i], while AllObjectivesTemp keeps the
// authored sequence. With order {2, 0, 1} and index 1 the level played is order[1] = 0, and its
// single enemy tells it apart from the levels with two and three.
TEST_F(Handler, LevelsOrderPutsTheAuthoredLevelsIntoPlayOrder) {
    GlobalScripts::CurrLevelIndex = 1;
    load({{{"Kill", 1}}, {{"Kill", 2}}, {{"Kill", 3}}}, {2, 0, 1});
    auto& h = handler();
    ASSERT_EQ(h.AllObjectives.size(), 3u);
    EXPECT_EQ(h.AllObjectives[0].Name, "Authored2");
    EXPECT_EQ(h.AllObjectives[1].Name, "Authored0");
    EXPECT_EQ(h.AllObjectives[2].Name, "Authored1");
    ASSERT_EQ(h.AllObjectivesTemp.size(), 3u);
    EXPECT_EQ(h.AllObjectivesTemp[0].Name, "Authored0");
    EXPECT_EQ(h.AllObjectivesTemp[2].Name, "Authored2");
    EXPECT_EQ(h.currentLevel, 1);
    EXPECT_EQ(h.Player.get(), &obj("Player"));  // handed over by the mission handler
    h.InitObjeiveMech();
    EXPECT_EQ(h.Enemies, 1);  // level index 1 plays the first authored level
    EXPECT_EQ(enemies().size(), 1u);
}

TEST_F(Handler, StartLogsTheModeShowsTheTotalAfterATenthAndAgainWhenTheMechanicsRun) {
    Game_Mode::CurrentMode = "Hard";
    load({{{"Kill", 3}}});
    EXPECT_TRUE(log.contains("Mode In GameHard"));
    auto total = [&] { return obj("Hud/Total").get_component<engine::Text>()->text; };
    // 0.08 s stops short of the 0.1 s delay and the next 0.04 s passes it, so the two reads of the
    // text lie on either side of the moment it is first written.
    run_game_time(0.08);
    EXPECT_EQ(total(), "");
    run_game_time(0.04);
    EXPECT_EQ(total(), "0") << "the count as it stands 0.1 s after the start";
    // The intro's end sets the first objective up, much later: the total follows.
    run_game_time(3.0);
    handler().InitObjeiveMech();
    // Read without a frame in between, so InitObjeiveMech itself has to write the text. The two
    // steps after it check that no later frame overwrites the 3.
    EXPECT_EQ(total(), "3");
    step(2);
    EXPECT_EQ(total(), "3");
    EXPECT_EQ(obj("Hud/Target").get_component<engine::Text>()->text, "0");
}

TEST_F(Handler, PreObjectiveAppliesTheFirstObjectivesListsAndSpawnsNothing) {
    // The extra objects are pasted at the end of the scene text, so two spaces of indentation make
    // them top-level objects that obj() finds by bare name.
    load({{{"Kill", 2}}}, {}, "  - name: On\n    active: false\n  - name: Off\n");
    auto& first = handler().AllObjectives[0].All[0];
    first.Use = true;
    // Both lists hold an empty reference, last in one and first in the other. In the disable list
    // it comes before "Off", so a loop that stopped at an empty entry would leave "Off" active.
    first.AsociatedObjectsToEnable = {&obj("On"), engine::ObjectRef()};
    first.AsociatedObjectsToDisable = {engine::ObjectRef(), &obj("Off")};
    // 5 is beyond the level's single objective, so the lists are found only if Progress goes back
    // to 0 before it is used as an index.
    handler().Progress = 5;
    handler().PreObjective();
    EXPECT_EQ(handler().Progress, 0);
    EXPECT_TRUE(obj("On").active_self());
    EXPECT_FALSE(obj("Off").active_self());
    EXPECT_TRUE(enemies().empty());
}

TEST_F(Handler, KillObjectiveWithThreeEnemiesCountsDownThenCompletes) {
    // The secure objective after the kills makes the third kill start a switch with a fade instead
    // of ending the level.
    load({{{"Kill", 3}, {"Secure"}}, {{"Kill", 1}}});
    auto& h = handler();
    h.InitObjeiveMech();
    ASSERT_EQ(h.Enemies, 3);
    ASSERT_EQ(enemies().size(), 3u);
    // The copies are compared by index, so this also checks that they are listed in entry order:
    // entry 1 stands at its marker's (1, 0, 0).
    EXPECT_EQ(enemies()[1]->position(), obj("Markers/" + marker(0, 0, 1)).position());
    h.EnemyKilled();
    EXPECT_EQ(h.Enemies, 2);
    h.EnemyKilled();
    EXPECT_EQ(h.Enemies, 1);
    EXPECT_FLOAT_EQ(rt().time_scale(), 1.0f);
    EXPECT_FALSE(vignette_on());
    h.EnemyKilled();
    EXPECT_EQ(h.Enemies, 0);
    EXPECT_EQ(h.enemies_killedd, 3);
    EXPECT_TRUE(log.contains("Objevtive Complete Kill"));
    EXPECT_FLOAT_EQ(rt().time_scale(), 0.3f);
    EXPECT_TRUE(vignette_on());
    EXPECT_EQ(h.Progress, 1);
    // The covering half begins inside EnemyKilled, before any frame has run. Progress has already
    // moved on, while the old copies stay until the screen is covered.
    EXPECT_TRUE(h.fading && h.fadeIn && !h.fadeOut);
    EXPECT_TRUE(obj("Fade").active_self());
    EXPECT_FALSE(h.LevelCompleted);
    finish_fade();
    EXPECT_TRUE(enemies().empty()) << "the finished objective's copies are removed at full cover";
    EXPECT_FLOAT_EQ(rt().time_scale(), 0.3f) << "nothing sets the slow motion back";
}

TEST_F(Handler, LastKillObjectiveReportsSuccessWithoutRemovingItsEnemies) {
    // The second level keeps level 0 from being the last one, which would take the NoNext path.
    load({{{"Kill", 2}}, {{"Kill", 1}}});
    auto& h = handler();
    h.InitObjeiveMech();
    h.EnemyKilled();
    h.EnemyKilled();
    EXPECT_TRUE(log.contains("Level Complete Kill"));
    EXPECT_TRUE(h.LevelCompleted);
    EXPECT_FALSE(h.fading);
    EXPECT_EQ(log.count("rateShow"), 1);  // the controller's success path at level 0
    // Two frames give a queued removal time to take effect, so a count of 2 means that none was
    // asked for.
    step(2);
    EXPECT_EQ(enemies().size(), 2u);
}

// The count goes from 0 to -1 and the objective still completes, so a test for exactly zero after
// the decrement would leave such an objective stuck.
TEST_F(Handler, KillObjectiveWithNoEnemiesCompletesOnTheFirstKill) {
    load({{{"Kill", 0}, {"Secure"}}});
    auto& h = handler();
    h.InitObjeiveMech();
    EXPECT_EQ(h.Enemies, 0);
    h.EnemyKilled();
    EXPECT_EQ(h.Enemies, -1);
    EXPECT_EQ(h.enemies_killedd, 1);
    EXPECT_EQ(h.Progress, 1);
    EXPECT_TRUE(h.fading);
}

TEST_F(Handler, KillsCountOnlyDuringAKillObjectiveWhoseEnemiesAreIn) {
    load({{{"Secure", 0, 1}, {"Kill", 2}, {"Kill", 1}}});
    auto& h = handler();
    h.EnemyKilled();  // before the mechanics start: nobody's kill
    EXPECT_EQ(h.enemies_killedd, 0);
    h.InitObjeiveMech();
    EXPECT_TRUE(obj("Props/" + prop(0, 0, 0)).active_self());
    h.EnemyKilled();  // during the secure objective
    EXPECT_EQ(h.enemies_killedd, 0);
    EXPECT_EQ(h.Enemies, 0);
    EXPECT_EQ(h.Progress, 0);

    h.Progressed();  // secure done; the kill objective's enemies come in at full cover
    // Progress already names the kill objective here, but its enemies arrive only at full cover.
    // SwitchPending marks that gap; a kill counted in it would take Enemies from 0 to -1 and
    // complete an objective that has not begun.
    EXPECT_TRUE(h.SwitchPending);
    h.EnemyKilled();  // between the completion and the switch: not counted
    EXPECT_EQ(h.enemies_killedd, 0);
    EXPECT_EQ(h.Progress, 1);
    finish_fade();
    EXPECT_FALSE(h.SwitchPending);
    EXPECT_EQ(h.Enemies, 2);
    EXPECT_FALSE(obj("Props/" + prop(0, 0, 0)).active_self()) << "retired at the switch";
    h.EnemyKilled();
    h.EnemyKilled();
    EXPECT_EQ(h.enemies_killedd, 2);
    EXPECT_EQ(h.Progress, 2);
    // The third objective is a kill objective too, so checking the type at Progress is not enough
    // to refuse this kill. Only the pending switch tells that its enemies are still to come.
    h.EnemyKilled();  // the third objective's enemies are not in yet
    EXPECT_EQ(h.enemies_killedd, 2);
    finish_fade();
    EXPECT_EQ(h.Enemies, 1);
    h.EnemyKilled();
    EXPECT_TRUE(h.LevelCompleted);
}

TEST_F(Handler, SuccessIsReportedOnceWhateverArrivesAfterIt) {
    load({{{"Secure"}}, {{"Secure"}}});
    auto& h = handler();
    h.InitObjeiveMech();
    h.Progressed();
    EXPECT_TRUE(h.LevelCompleted);
    EXPECT_EQ(log.count("rateShow"), 1);
    h.Progressed();  // a checkpoint inside the success delay
    h.EnemyKilled();
    // Progress stays at 1, the size of the objective list, so the late calls neither advance it
    // further nor look up an objective past the end.
    EXPECT_EQ(h.Progress, 1);
    EXPECT_EQ(h.enemies_killedd, 0);
    EXPECT_EQ(log.count("rateShow"), 1);
}

TEST_F(Handler, TheLastLevelReportsSuccessWithNoNext) {
    struct Case {
        int level;
        int index_after;  // NoNext takes the index back by one before the success dialog
    };
    // Index 0 has a successor and is left alone; index 2 is the last of three, so it drops to 1
    // and the Continue button is hidden. The index is set before each load because the handler
    // takes its level during the first frame.
    for (const Case c : {Case{0, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.level);
        GlobalScripts::CurrLevelIndex = c.level;
        load({{{"Secure"}}, {{"Secure"}}, {{"Secure"}}});
        handler().InitObjeiveMech();
        handler().Progressed();
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.index_after);
        EXPECT_EQ(obj("UI/Continue").active_self(), c.level != 2);
    }
}

// The repeat comes after one kill on purpose: a second setup would put Enemies back to 2 and leave
// four copies in the scene, instead of one enemy to go and two copies.
TEST_F(Handler, ARepeatedStartSpawnsNothingTwice) {
    load({{{"Kill", 2}, {"Kill", 1}}});
    handler().InitObjeiveMech();
    handler().EnemyKilled();
    handler().InitObjeiveMech();
    EXPECT_EQ(enemies().size(), 2u);
    EXPECT_EQ(handler().Enemies, 1);
}

// Covering lasts one second of scaled time, so at scale 0.3 it takes 1 / 0.3 = 3.33 real seconds.
// The first frame with fadeOut set marks full cover, and the 0.05 s tolerance allows for whole
// frames.
TEST_F(Handler, FadeTakesOneSecondOfGameTimeAndStretchesWithTheTimeScale) {
    struct Case {
        float scale;
        double real_seconds;
    };
    for (const Case c : {Case{1.0f, 1.0}, Case{0.3f, 1.0 / 0.3}}) {
        SCOPED_TRACE(c.scale);
        load({{{"Secure"}, {"Secure"}, {"Secure"}}});
        handler().InitObjeiveMech();
        rt().set_time_scale(c.scale);
        // Cleared so that the lines counted below come from this one fade and not from the start
        // or the previous case.
        log.clear();
        const double start = rt().real_time();
        handler().Progressed();
        double covered_at = -1;
        // The 10 s limit ends the loop if the fade never finishes; the check that fading is false
        // then fails instead of the test hanging.
        while (handler().fading && rt().real_time() - start < 10.0) {
            step();
            if (covered_at < 0 && handler().fadeOut) covered_at = rt().real_time() - start;
        }
        EXPECT_NEAR(covered_at, c.real_seconds, 0.05);
        EXPECT_FALSE(obj("Fade").active_self());
        EXPECT_FALSE(handler().fadeIn || handler().fadeOut || handler().fading);
        EXPECT_TRUE(log.contains("in: 0"));
        int outs = 0;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test,
        // and its true or false is added as 1 or 0.
        for (const auto& l : log.lines()) outs += l.rfind("out: ", 0) == 0;
        EXPECT_GT(outs, 10);
        // The alpha ends where the fade-out stopped (at or just under 0), and the next fade
        // starts from there.
        EXPECT_LE(fade().color.a, 0.0f);
        EXPECT_GT(fade().color.a, -0.1f);
    }
}

TEST_F(Handler, AProgressDuringTheFadeRestartsCoveringFromTheCurrentAlpha) {
    load({{{"Secure"}, {"Secure"}, {"Secure"}, {"Secure"}}});
    auto& h = handler();
    h.InitObjeiveMech();
    h.Progressed();
    // One second covers the screen and 0.3 s more falls into the uncovering, which leaves the
    // alpha between 0 and 1.
    run_game_time(1.3);  // covered, switch done, uncovering
    ASSERT_TRUE(h.fadeOut);
    const float alpha = fade().color.a;
    ASSERT_LT(alpha, 1.0f);
    h.Progressed();
    EXPECT_TRUE(h.fadeIn);
    EXPECT_EQ(h.Progress, 2);
    step();
    // Above the old alpha yet below 1 after a single frame: covering goes on from where it stood,
    // with no restart at 0 and no jump to full cover.
    EXPECT_GT(fade().color.a, alpha);
    EXPECT_LT(fade().color.a, 1.0f);
}

// One row of the difficulty table as the first objective's copies should show it. The mode string
// is matched by case, so "easy" is unknown and spawns nothing; the distances in that row are not
// read.
struct DifficultyCase {
    const char* mode;
    bool spawns;
    float sight, notice, friend_hurt, min_stand;
    const char* log_line;
};

class HandlerDifficulty : public ObjectiveScene,
                          public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(HandlerDifficulty, FirstObjectiveEnemiesFollowTheTableLaterOnesTheFixedDistances) {
    const DifficultyCase& c = GetParam();
    Game_Mode::CurrentMode = c.mode;
    load({{{"Kill", 2}, {"Kill", 2}}});
    auto& h = handler();
    h.InitObjeiveMech();
    EXPECT_EQ(h.Enemies, 2) << "set from the count whatever the difficulty";
    if (!c.spawns) {
        EXPECT_TRUE(enemies().empty());
        return;
    }
    ASSERT_EQ(enemies().size(), 2u);
    // The difficulty table leaves max_stand_distance alone, so the expected value is read from a
    // fresh AIController instead of being written here as a number.
    const float template_max =
        make_object("Probe").add_component<kit::AIController>()->max_stand_distance;
    for (int e = 0; e < 2; ++e) {
        auto& a = ai(entry(0, e).Instanced);
        EXPECT_FLOAT_EQ(a.sight_distance, c.sight);
        EXPECT_FLOAT_EQ(a.notice_distance, c.notice);
        EXPECT_FLOAT_EQ(a.friend_hurt_distance, c.friend_hurt);
        EXPECT_FLOAT_EQ(a.min_stand_distance, c.min_stand);
        EXPECT_FLOAT_EQ(a.max_stand_distance, template_max);
    }
    // The line is logged once for each copy set up, hence 2 for two enemies.
    EXPECT_EQ(log.count(c.log_line), 2);
    h.EnemyKilled();
    h.EnemyKilled();
    finish_fade();
    // These copies exist only after the switch at full cover. They get the same five distances in
    // each spawning mode, so the mode shapes the first objective alone.
    for (int e = 0; e < 2; ++e) {
        auto& a = ai(entry(1, e).Instanced);
        EXPECT_FLOAT_EQ(a.sight_distance, 25.0f);
        EXPECT_FLOAT_EQ(a.notice_distance, 10.0f);
        EXPECT_FLOAT_EQ(a.friend_hurt_distance, 10.0f);
        EXPECT_FLOAT_EQ(a.min_stand_distance, 4.0f);
        EXPECT_FLOAT_EQ(a.max_stand_distance, 20.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HandlerDifficulty,
    ::testing::Values(DifficultyCase{"Easy", true, 15, 10, 10, 5, "Game In Easy ModeEasy"},
                      DifficultyCase{"Medium", true, 25, 10, 10, 10, "Game In Medium ModeMedium"},
                      DifficultyCase{"Hard", true, 30, 25, 10, 15, "Game In Hard ModeHard"},
                      DifficultyCase{"easy", false, 0, 0, 0, 0, ""}),
    [](const auto& info) {
        // The suffix gives the lower-case row a name that differs from "Easy" by more than its
        // case.
        return std::string(info.param.mode) + (info.param.spawns ? "" : "Unknown");
    });

TEST_F(Handler, SwitchMaximumStandIsTenOnLevelFourAndTwentyElsewhere) {
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        GlobalScripts::CurrLevelIndex = level;
        // Six levels keep both 3 and 4 from being the last. Three enemies stay below entry 7,
        // where the level-4 script begins to widen the stand distance to 30, so the plain value of
        // the switch is what gets measured.
        std::vector<LevelDef> levels(6, LevelDef{{"Secure"}, {"Kill", 3}});
        load(levels);
        handler().InitObjeiveMech();
        handler().Progressed();
        finish_fade();
        for (int e = 0; e < 3; ++e)
            EXPECT_FLOAT_EQ(ai(entry(1, e).Instanced).max_stand_distance,
                            level == 4 ? 10.0f : 20.0f);
    }
}

TEST_F(Handler, CopiesWithoutAnAIControllerAreSpawnedAndLeftAsTheyAre) {
    rt().register_template("crate_for_objective_test",
                           engine::Data::parse_text("name: Crate\n", "crate"));
    load({{{"Secure"}, {"Secure"}}});
    auto& first = handler().AllObjectives[0].All[0];
    auto& second = handler().AllObjectives[0].All[1];
    // The entries are replaced after load but before InitObjeiveMech, which is what spawns the
    // first objective's copies. Both lists therefore start with an empty Instanced, and a set one
    // proves a spawn.
    first.AsociatedObjects = {
        AssociatedObject{true, {"crate_for_objective_test"}, &obj("Player"), {}}};
    second.AsociatedObjects = first.AsociatedObjects;
    handler().InitObjeiveMech();
    ASSERT_TRUE(first.AsociatedObjects[0].Instanced);
    EXPECT_TRUE(log.contains("Game In Medium ModeMedium"));
    handler().Progressed();
    finish_fade();
    EXPECT_TRUE(second.AsociatedObjects[0].Instanced);
    // Progress at 1 with the fade over shows that the switch ran to its end although the copy had
    // no AIController to tune.
    EXPECT_EQ(handler().Progress, 1);
    EXPECT_FALSE(handler().fading);
}

// The switch from a secure to a rescue objective remembers the weapon in hand, selects weapon 0
// and sets Carry. Finishing the rescue undoes both: weapon 2 goes to 0 and comes back as 2.
TEST_F(Handler, CarryStanceFromSecureToRescue) {
    load({{{"Secure"}, {"Rescue"}}});
    auto& h = handler();
    motor().select_weapon(2);
    h.InitObjeiveMech();
    h.Progressed();
    finish_fade();
    EXPECT_EQ(motor().current_weapon(), 0);
    EXPECT_TRUE(animator().get_bool("Carry"));
    EXPECT_EQ(h.w, 2);
    h.Progressed();  // the rescue was the last objective
    EXPECT_TRUE(h.LevelCompleted);
    EXPECT_FALSE(animator().get_bool("Carry"));
    EXPECT_EQ(motor().current_weapon(), 2);
}

// The stance begins only at a switch from secure to rescue, so weapon 1 stays in hand here. The
// end of a rescue still gives back the remembered weapon, and as none was stored that is 0, not 1.
TEST_F(Handler, RescueWithoutAnEarlierSecureGivesBackWeaponZero) {
    load({{{"Kill", 0}, {"Rescue"}, {"Secure"}}});
    auto& h = handler();
    motor().select_weapon(1);
    h.InitObjeiveMech();
    h.Progressed();
    finish_fade();
    EXPECT_EQ(motor().current_weapon(), 1) << "nothing after a kill objective";
    h.Progressed();  // rescue done, switching to the secure objective
    finish_fade();
    EXPECT_EQ(motor().current_weapon(), 0);
    EXPECT_FALSE(animator().get_bool("Carry"));
}

TEST_F(Handler, SwitchPlayerMovesThePlayerAndPlayerRotYTurnsAndTiltsTheCamera) {
    load({{{"Secure", 0, 0, true, true}, {"Secure", 0, 0, true, true}}});
    auto& h = handler();
    h.InitObjeiveMech();
    EXPECT_EQ(obj("Player").position(), obj("Markers/" + position_ref(0, 0)).position());
    h.Player_RotY();
    auto& cam = *obj("MainCamera").get_component<kit::ThirdPersonCamera>();
    EXPECT_NEAR(cam.yaw, 30.0f, 1e-3f);    // the first objective's PositionRef yaw
    EXPECT_NEAR(cam.pitch, -8.0f, 1e-3f);  // and its tilt, up toward a slope
    h.Progressed();
    finish_fade();
    EXPECT_EQ(obj("Player").position(), obj("Markers/" + position_ref(0, 1)).position());
    // The yaw follows the current objective: its PositionRef is authored with 30 + 10 * 1 = 40
    // degrees and a tilt of 5, against 30 and -8 for the first.
    h.Player_RotY();
    EXPECT_NEAR(cam.yaw, 40.0f, 1e-3f);
    EXPECT_NEAR(cam.pitch, 5.0f, 1e-3f);
}

TEST_F(Handler, PauseAndResumeEnemiesTouchOnlyRemovableSceneEnemiesOfAKillObjective) {
    // Props have no template, so starting the objective activates the scene objects themselves.
    // Both are removable through the default of disable_on_next, which is what lets the pause
    // reach them.
    load({{{"Kill", 0, 2}, {"Secure"}}});
    auto& h = handler();
    h.InitObjeiveMech();
    ASSERT_TRUE(obj("Props/" + prop(0, 0, 1)).active_self());
    h.Pauseenemies();
    EXPECT_FALSE(obj("Props/" + prop(0, 0, 0)).active_self());
    EXPECT_FALSE(obj("Props/" + prop(0, 0, 1)).active_self());
    h.Resumeenemies();
    EXPECT_TRUE(obj("Props/" + prop(0, 0, 1)).active_self());
}

// Ending the level through Progressed clears both kinds of entry: copies are destroyed and props
// deactivated. The last kill of a kill objective differs and leaves its copies standing.
TEST_F(Handler, LevelCompletionRemovesTheLastObjectivesRemovableObjects) {
    load({{{"Secure", 2, 1}}});
    handler().InitObjeiveMech();
    ASSERT_EQ(enemies().size(), 2u);
    handler().Progressed();
    step();
    EXPECT_TRUE(enemies().empty());
    EXPECT_FALSE(obj("Props/" + prop(0, 0, 0)).active_self());
}

TEST_F(Handler, SharedInstanceGoesWithTheComponent) {
    load({{{"Secure"}}});
    ASSERT_TRUE(KTOne_ObjectiveHandler::instance);
    rt().destroy(obj("Mission"));
    // The frame lets the destruction of the Mission object run; the shared instance has to be
    // empty afterwards, since handler() dereferences it.
    step();
    EXPECT_FALSE(KTOne_ObjectiveHandler::instance);
}

}  // namespace
}  // namespace objective_tests
