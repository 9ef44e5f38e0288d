// The countdown: its display, its stop just below zero, time-up once, and its own pause.
#include <gtest/gtest.h>

#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayFixture;

// The minutes follow a fixed zero and are not padded to two digits: 60 gives "01:00", but 600
// gives "010:00". Fractions are dropped, not rounded, so 9.5 shows nine seconds and 659.9 shows
// "010:59". The case of -0.01 matters because the count comes to rest just below zero, and that
// must still read "00:00".
TEST(TimeControllerFormat, MinutesAndSeconds) {
    struct Case {
        float t;
        const char* shown;
    };
    for (const Case& c :
         {Case{150, "02:30"}, Case{60, "01:00"}, Case{9.5f, "00:09"}, Case{600, "010:00"},
          Case{659.9f, "010:59"}, Case{0, "00:00"}, Case{-0.01f, "00:00"}}) {
        EXPECT_EQ(TimeController::format_time(c.t), c.shown) << c.t;
    }
}

class Timer : public GameplayFixture {};

// The text is set from the value before the frame's time is taken off, so after one step the clock
// still reads "02:30" while the field is already under 150.
TEST_F(Timer, ShowsTheValueTheFrameStartedWithAndStandsStillAtTimeScaleZero) {
    start_level(0);
    timer().timeToCompleteLevel = 150.0f;
    step();
    EXPECT_EQ(text("UI/Clock"), "02:30");
    EXPECT_LT(timer().timeToCompleteLevel, 150.0f);
    timer().timeToCompleteLevel = 9.5f;
    step();
    EXPECT_EQ(text("UI/Clock"), "00:09");

    engine::set_time_scale(0.0f);
    const float held = timer().timeToCompleteLevel;
    step(60);
    EXPECT_FLOAT_EQ(timer().timeToCompleteLevel, held);
    EXPECT_EQ(text("UI/Clock"), "00:09");
}

TEST_F(Timer, TimeUpOpensTheDialogOnceAndTheCountStopsJustBelowZero) {
    start_level(1);
    timer().timeToCompleteLevel = 0.05f;
    // Emptied here so that the count of time-up lines at the end covers only the frames run below.
    log.clear();
    step(5);
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_TRUE(active("MainCamera/TimeUp"));
    EXPECT_LT(timer().timeToCompleteLevel, 0.0f);
    // The last subtraction may overshoot zero by up to one frame of a sixtieth of a second, and
    // the extra 1e-4 absorbs float rounding.
    EXPECT_GT(timer().timeToCompleteLevel, -1.0f / 60.0f - 1e-4f);
    // Even with time running again the value stays below zero and nothing opens twice.
    engine::set_time_scale(1.0f);
    const float rest = timer().timeToCompleteLevel;
    step(30);
    EXPECT_FLOAT_EQ(timer().timeToCompleteLevel, rest);
    EXPECT_EQ(log.count("Mission TimeUPPP"), 1);
    EXPECT_EQ(text("UI/Clock"), "00:00");
}

TEST_F(Timer, PasueOpensThePauseDialogAndHoldsTheCount) {
    start_level(1);
    step();
    timer().Pasue();
    EXPECT_TRUE(TimeController::isGamePaused);
    EXPECT_TRUE(active("MainCamera/Paused"));
    EXPECT_FALSE(active("UI/TimerPause"));
    EXPECT_FALSE(active("UI/GameControls"));
    EXPECT_EQ(engine::time_scale(), 0.0f);
    // Time running again by some other way than a resume: the count stays held.
    engine::set_time_scale(1.0f);
    const float held = timer().timeToCompleteLevel;
    step(10);
    EXPECT_FLOAT_EQ(timer().timeToCompleteLevel, held);
}

TEST_F(Timer, FirstEnableClearsTheFlagsLeftFromAnEarlierScene) {
    // The flags are static, so they outlive a scene. They are raised before the level starts, so
    // only its start can have lowered them.
    TimeController::isTimeOver = true;
    TimeController::isGamePaused = true;
    start_level(1);
    step();
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_FALSE(TimeController::isGamePaused);
    EXPECT_TRUE(obj("UI").get_component<engine::AudioSource>()->loop);
}

}  // namespace
