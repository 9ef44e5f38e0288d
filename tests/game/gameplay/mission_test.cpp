// The mission handler: the level order applied to its lists, the intro and enemy group of the
// current level, and the mission statement.
#include <gtest/gtest.h>

#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayFixture;

// Loads the fixture scene at a chosen level index, then calls the mission handler's selection
// steps directly and checks which intro, enemy group and statement they leave behind. The index
// lives in a static that the handler reads at call time, so a test can change level without
// reloading.
class Mission : public GameplayFixture {};

TEST_F(Mission, LevelsOrderPicksTheSceneEntriesForEachLevel) {
    struct Case {
        int level;
        const char* statement;
        const char* intro;
        const char* group;
    };
    // With the order [2, 0, 1], level 0 takes scene entry 2 ("third", I2, G2), level 1 entry 0 and
    // level 2 entry 1.
    for (const Case& c :
         {Case{0, "third", "Intros/I2", "Groups/G2"}, Case{1, "first", "Intros/I0", "Groups/G0"},
          Case{2, "second", "Intros/I1", "Groups/G1"}}) {
        SCOPED_TRACE(c.level);
        load(c.level, "[2, 0, 1]");
        EXPECT_EQ(text("Mission/Statement"), c.statement);
        EXPECT_TRUE(active(c.intro));
        EXPECT_FALSE(active(c.group)) << "enemies wait for the level start";
        RX19_Mission_Handler::instance->selectlevel();
        EXPECT_TRUE(active(c.group));
        // Each active group adds one, so a sum of 1 rules out a second level's enemies being on as
        // well.
        int groups = 0;
        for (const char* g : {"Groups/G0", "Groups/G1", "Groups/G2"}) groups += active(g);
        EXPECT_EQ(groups, 1);
    }
}

TEST_F(Mission, LevelZeroDeactivatesNoPreviousIntroAndLaterLevelsTurnThePreviousOneOff) {
    load(0);
    // Switched on by hand, so that an intro turned off by mistake at level 0 would show.
    for (const char* i : {"Intros/I1", "Intros/I2"}) obj(i).set_active(true);
    RX19_Mission_Handler::instance->selectlevelIntro();
    EXPECT_TRUE(active("Intros/I0"));
    EXPECT_TRUE(active("Intros/I1"));
    EXPECT_TRUE(active("Intros/I2"));

    GlobalScripts::CurrLevelIndex = 2;
    // Time is stopped first to prove that selecting an intro sets the scale back to 1.
    engine::set_time_scale(0.0f);
    RX19_Mission_Handler::instance->selectlevelIntro();
    EXPECT_FALSE(active("Intros/I1"));
    EXPECT_TRUE(active("Intros/I2"));
    EXPECT_EQ(engine::time_scale(), 1.0f);
}

TEST_F(Mission, AnIndexBeyondTheTextsLeavesTheStatement) {
    load(1);
    obj("Mission/Statement").get_component<engine::Text>()->set_text("scene text");
    // The scene has three texts, so 2 is the last valid index and 3 is one past the end.
    GlobalScripts::CurrLevelIndex = 3;
    RX19_Mission_Handler::instance->selectlevelstart();
    EXPECT_EQ(text("Mission/Statement"), "scene text");
}

TEST_F(Mission, TheFirstFramePreparesTheFirstObjective) {
    load(1);
    EXPECT_EQ(objectives().Progress, 0);
    EXPECT_EQ(RX19_Mission_Handler::instance->Player.get(), rt().find_path("Player"));
    EXPECT_EQ(objectives().Player.get(), rt().find_path("Player")) << "created after the handler";
}

}  // namespace
