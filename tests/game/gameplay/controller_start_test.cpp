// Level start: the intro's end step before Play, the once-only Play, the timer held until Play,
// the instruction panel, the kill counter and the health table.
#include <gtest/gtest.h>

#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/game_registry.hpp"
#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayFixture;

class ControllerStart : public GameplayFixture {};

TEST_F(ControllerStart, CreationCopiesTheLevelAndTheFirstFrameShowsPlayWithStateNone) {
    // The index is set before loading because the controller copies it when it is created. The log
    // and the copied level are checked with no frame run yet.
    GlobalScripts::CurrLevelIndex = 2;
    load_scene_text(gameplay_test::gameplay_scene(), gameplay_test::kSceneName);
    EXPECT_TRUE(log.contains("Test Levels"));
    EXPECT_EQ(controller().CurrentLevel, 2);
    // Play is hidden and time is slowed by hand, so the checks after the step can hold only if the
    // first frame changed both.
    obj("UI/Play").set_active(false);
    engine::set_time_scale(0.5f);
    step();
    EXPECT_TRUE(active("UI/Play"));
    EXPECT_EQ(engine::time_scale(), 1.0f);
    EXPECT_EQ(controller().State, GameStates::None);
}

// Play depends on the intro's end step. Pressed too early it places no level, starts no timer and
// leaves the state at None, and it can still be pressed with full effect later.
TEST_F(ControllerStart, PlayDoesNothingUntilTheIntroHasEndedThenPlacesTheLevelOnce) {
    load(1);
    ASSERT_FALSE(objectives().Started);
    controller().StartGame();
    EXPECT_EQ(rt().find_path("Level1Content"), nullptr) << "no level before the intro's end step";
    EXPECT_FALSE(timer().enabled());
    EXPECT_EQ(controller().State, GameStates::None);

    // The intro's end step: objectives first, then the play state; Play shows (level 1).
    end_intro();
    EXPECT_TRUE(active("UI/Play"));
    EXPECT_EQ(controller().State, GameStates::Start);
    controller().StartGame();
    engine::Object* level = rt().find_path("Level1Content");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->position(), engine::Vec3(0.0f));
    engine::Object* env = rt().find_path("Environment");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->position(), engine::Vec3(5.0f, 0.0f, 7.0f));
    EXPECT_TRUE(log.contains("HBB On GAme Play"));
    EXPECT_FALSE(active("UI/Play"));

    // A second press neither duplicates the content nor restarts the countdown.
    step(30);
    // The time left is noted after 30 frames of countdown. A second start would put the full limit
    // back, and the value would then be higher than this one instead of lower.
    const float left = timer().timeToCompleteLevel;
    controller().StartGame();
    step();
    // The root objects are counted by name because a lookup by path returns a single object and
    // would not reveal a duplicate.
    int copies = 0;
    for (auto* o : rt().roots())
        if (o->name() == "Level1Content") ++copies;
    EXPECT_EQ(copies, 1);
    EXPECT_LT(timer().timeToCompleteLevel, left);
}

TEST_F(ControllerStart, WithARealIntroPlayIsUsableOnlyAfterItsEndStep) {
    // Level 2's intro: one viewpoint for 2 s, so its end step comes 3 s after it starts.
    std::string scene = gameplay_test::gameplay_scene();
    // This must match the fixture's scene text character for character. If it did not, find would
    // return npos and replace would throw out_of_range.
    const std::string plain = "      - {name: I2, active: false}\n";
    const std::string intro = R"(      - name: I2
        active: false
        components:
          - LevelIntro: {Cam: IntroCam, CamDummies: [{CamDummy: D0, delay: 2}]}
  - name: IntroCam
    active: false
    components: [Camera, SmoothFollow]
  - name: D0
    active: false
)";
    scene.replace(scene.find(plain), plain.size(), intro);
    GlobalScripts::CurrLevelIndex = 2;
    load_scene_text(scene, gameplay_test::kSceneName);
    step();
    ASSERT_TRUE(active("Intros/I2"));
    for (double t : {0.5, 2.9}) {
        // The times are points on the scene's clock, so the time already passed is taken off: the
        // second round runs about 2.4 s, not 2.9 s.
        run_game_time(t - rt().time());
        EXPECT_FALSE(active("UI/Play")) << t;
        controller().StartGame();
        EXPECT_FALSE(timer().enabled()) << "Play before the end step does nothing, at " << t;
    }
    // This takes the clock to about 3.1 s, past the end step at 3 s. The intro closes itself and
    // Play appears without a call to end_intro.
    run_game_time(0.2);
    EXPECT_FALSE(active("Intros/I2"));
    ASSERT_TRUE(objectives().Started);
    EXPECT_TRUE(active("UI/Play"));
    controller().StartGame();
    EXPECT_TRUE(timer().enabled());
    EXPECT_EQ(controller().total_enemyinlevel, 2);
    EXPECT_EQ(objectives().Enemies, 2);
    EXPECT_EQ(controller().State, GameStates::Start);
}

// The state reaches Start although the button stays hidden, so the two do not depend on each
// other. On level 1 the same end step shows Play.
TEST_F(ControllerStart, StartPlayHidesPlayOnLevelZeroWhoseIntroShowsItItself) {
    load(0);
    end_intro();
    EXPECT_FALSE(active("UI/Play"));
    EXPECT_EQ(controller().State, GameStates::Start);
}

TEST_F(ControllerStart, TheTimerIsHeldUntilPlayAndThenGetsTheLevelsLimit) {
    struct Case {
        int level;
        float limit;
    };
    for (const Case& c : {Case{0, 60}, Case{1, 70}, Case{2, 80}}) {
        SCOPED_TRACE(c.level);
        load(c.level);
        EXPECT_FALSE(timer().enabled()) << "the scene holds the timer for the intro";
        // Ten frames leave the scene's 45 s untouched, so the timer is really held and not merely
        // hidden. Play then replaces that value with the level's own limit.
        step(10);
        EXPECT_FLOAT_EQ(timer().timeToCompleteLevel, 45.0f);
        end_intro();
        controller().StartGame();
        EXPECT_TRUE(timer().enabled());
        EXPECT_FLOAT_EQ(timer().timeToCompleteLevel, c.limit);
        step();
        EXPECT_EQ(text("UI/Clock"), TimeController::format_time(c.limit));
    }
}

TEST_F(ControllerStart, ASceneMayRunTheTimerDuringItsIntro) {
    load(1, "[0, 1, 2]", /*timer_on=*/true);
    EXPECT_TRUE(timer().enabled());
    // Two seconds off the scene's 45 s leave 43, with a small tolerance for whole frames. The 43
    // is not carried over: Play overwrites it with level 1's 70 s.
    run_game_time(2.0);
    EXPECT_NEAR(timer().timeToCompleteLevel, 43.0f, 0.05f);
    // Play still sets the level's own limit.
    end_intro();
    controller().StartGame();
    EXPECT_TRUE(timer().enabled());
    EXPECT_FLOAT_EQ(timer().timeToCompleteLevel, 70.0f);
}

TEST_F(ControllerStart, StartTheGamePlayEnablesTheLevelsGroupAndCountsEveryKillObjective) {
    load(0);
    EXPECT_EQ(text("UI/Kills"), "0/0") << "before the level starts";
    end_intro();
    controller().StartGame();
    EXPECT_TRUE(active("Groups/G0"));
    EXPECT_FALSE(active("Groups/G1"));
    EXPECT_EQ(controller().State, GameStates::Start);
    EXPECT_EQ(controller().total_enemyinlevel, 7) << "3 + 4 over both kill objectives";
    EXPECT_TRUE(active("MainCamera/PauseBtn"));
    EXPECT_TRUE(mobile().enabled());
    // The kill count is written by hand, and the text follows on the next frame. The total was
    // fixed when the level started and stays at 7.
    objectives().enemies_killedd = 3;
    step();
    EXPECT_EQ(text("UI/Kills"), "3/7");
}

TEST_F(ControllerStart, HealthTableByLevel) {
    struct Case {
        int level;
        float health;
        const char* line;
    };
    // A null line means that the health line must be absent. The log is emptied before each start
    // so that an earlier row's line cannot count.
    for (const Case& c : {Case{0, 100, nullptr}, Case{2, 1500, "health = 1500"}}) {
        SCOPED_TRACE(c.level);
        log.clear();
        start_level(c.level);
        auto* h = obj("Player").get_component<RUVKane_CharacterHealth>();
        EXPECT_FLOAT_EQ(h->Health, c.health);
        EXPECT_FLOAT_EQ(h->MaxHealth, c.health);
        if (c.line)
            EXPECT_TRUE(log.contains(c.line));
        else
            EXPECT_FALSE(log.contains("health = 1500"));
    }
}

TEST_F(ControllerStart, InstructionPanelShowsOnEveryStartUntilSeenForFiveSeconds) {
    start_level(0);
    EXPECT_TRUE(active("UI/Instruction"));
    run_game_time(4.9);
    EXPECT_TRUE(active("UI/Instruction"));
    EXPECT_EQ(stored(keys::Instruction), 0);

    // A level left before the 5 s: the next start shows it again.
    start_level(0);
    EXPECT_TRUE(active("UI/Instruction"));
    run_game_time(5.1);
    EXPECT_FALSE(active("UI/Instruction"));
    EXPECT_EQ(stored(keys::Instruction), 1);

    start_level(0);
    EXPECT_FALSE(active("UI/Instruction"));
}

TEST_F(ControllerStart, ConfirmingTheInstructionDuringTheLevelOnlyHidesIt) {
    start_level(2);
    auto* h = obj("Player").get_component<RUVKane_CharacterHealth>();
    // Health is lowered to 700 so that a second level start would show: it would refill the player
    // to 1500 and log the health line.
    h->Health = 700;
    objectives().enemies_killedd = 1;
    log.clear();
    controller().Inst_Readed();
    EXPECT_FALSE(active("UI/Instruction"));
    EXPECT_EQ(stored(keys::Instruction), 1);
    EXPECT_FLOAT_EQ(h->Health, 700.0f) << "no second level start";
    EXPECT_FALSE(log.contains("health = 1500"));
}

TEST_F(ControllerStart, CloseCAddsGivesTheControlsBack) {
    start_level(1);
    // Everything that closing has to undo is first set the wrong way round, including stopped
    // time. Otherwise a freshly started level would pass these checks with no work done.
    obj("UI/CAdd").set_active(true);
    obj("UI/GameControls").set_active(false);
    mobile().set_enabled(false);
    obj("MainCamera/PauseBtn").set_active(false);
    engine::set_time_scale(0.0f);
    controller().closeCAdds();
    EXPECT_FALSE(active("UI/CAdd"));
    EXPECT_TRUE(active("UI/GameControls"));
    EXPECT_TRUE(active("MainCamera/PauseBtn"));
    EXPECT_TRUE(mobile().enabled());
    EXPECT_EQ(engine::time_scale(), 1.0f);
    controller().TutorialPlay();
    EXPECT_TRUE(active("UI/Tutorial"));
}

}  // namespace
