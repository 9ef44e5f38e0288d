// The dialogs: the failure dialog once per life, the ad step, the delayed buttons, the sounds,
// the resume paths and the continue button.
#include <gtest/gtest.h>

#include "engine/platform/ad_platform.hpp"
#include "engine/render/animator.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/gameplay/game_registry.hpp"
#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using gameplay_test::GameplayFixture;

// Opens and closes the dialogs through the handler and checks what each call leaves: the panels'
// active flags, the time scale, the main camera's audio, the log lines and the banners. Most tests
// start level 1 first, so that play is running when a dialog opens. A value in the store decides
// whether opening a dialog also starts the delayed buttons, which shows as the Animator on
// "Outer", disabled in the scene, becoming enabled.
class Panels : public GameplayFixture {
  protected:
    engine::AudioSource& own_audio() {
        return *obj("MainCamera").get_component<engine::AudioSource>();
    }
    bool outer_animating() { return obj("Outer").get_component<engine::Animator>()->enabled(); }
};

TEST_F(Panels, FirstFrameClearsTheFlagsAndLogs) {
    GlobalScripts::CurrLevelIndex = 1;
    // Loaded without the fixture's load(), which would run the first frame at once; the flags
    // below must be set before that frame for the test to see it clear them.
    load_scene_text(gameplay_test::gameplay_scene(), gameplay_test::kSceneName);
    dialogs().diaCalled = true;
    RX19_Panels_Handler::rateUsFlag = true;
    step();
    EXPECT_FALSE(dialogs().diaCalled);
    EXPECT_FALSE(RX19_Panels_Handler::rateUsFlag);
    EXPECT_TRUE(log.contains("HB On game Play"));
}

TEST_F(Panels, TwoFailureRequestsOpenTheDialogOnce) {
    start_level(1);
    engine::store().set_int(keys::EnableDelayForbuttonsOnDialogs, 1);
    // Drops the lines logged while the level started, so the counts below belong to the two
    // requests alone.
    log.clear();
    dialogs().Dia_Failed();
    EXPECT_TRUE(active("MainCamera/Failed"));
    EXPECT_FALSE(active("UI/GameControls"));
    EXPECT_FALSE(active("MainCamera/PauseBtn"));
    EXPECT_FALSE(mobile().enabled());
    EXPECT_EQ(engine::time_scale(), 0.0f);
    EXPECT_TRUE(own_audio().is_playing()) << "the failure sound";
    EXPECT_TRUE(outer_animating());

    // The second request: the main camera's audio stops again, the buttons' step and the two
    // lines repeat; no second sound, ad or panel work.
    obj("Outer").get_component<engine::Animator>()->set_enabled(false);
    // The first request's effects are undone by hand, so anything the second one repeats would
    // show: the panel would be active again and the time scale back at 0.
    obj("MainCamera/Failed").set_active(false);
    engine::set_time_scale(1.0f);
    dialogs().Dia_Failed();
    EXPECT_FALSE(own_audio().is_playing());
    EXPECT_FALSE(active("MainCamera/Failed"));
    EXPECT_EQ(engine::time_scale(), 1.0f);
    EXPECT_TRUE(outer_animating());
    EXPECT_EQ(log.count("Failed Callded game_Dialog"), 2);
    EXPECT_EQ(log.count("Mission Faillll"), 2);
    // One ad line against two of each failure line: the ad step belongs to the opening, not to the
    // request.
    EXPECT_EQ(log.count("SB SPFT"), 1);
}

TEST_F(Panels, TheRequestThatOpensTheFailureDialogSaysWhy) {
    struct Case {
        FailureCause first, second;
        const char* says;
    };
    for (const Case& c : {Case{FailureCause::Escaped, FailureCause::Killed, "got away"},
                          Case{FailureCause::Killed, FailureCause::Escaped, "killed"},
                          Case{FailureCause::Unknown, FailureCause::Killed, ""}}) {
        SCOPED_TRACE(c.says);
        start_level(1);
        // Created anew for each case, after start_level has loaded the scene, and handed to the
        // dialogs before the first request.
        auto& reason = *make_object("Reason").add_component<engine::Text>();
        dialogs().failedReason = &reason;
        dialogs().reasonKilled = "killed";
        dialogs().reasonEscaped = "got away";
        // The first cause opens the dialog and settles the text. In the first case Escaped gives
        // "got away", and the Killed that follows doesn't replace it.
        dialogs().FailedBecause(c.first);
        dialogs().FailedBecause(c.second);  // the death's delayed failure, say
        EXPECT_TRUE(active("MainCamera/Failed"));
        EXPECT_EQ(reason.text, c.says);
    }
}

TEST_F(Panels, DelayedButtonsOnlyWhenTheSwitchIsOne) {
    struct Case {
        int value;
        bool animating;
    };
    // The value 2 is there to show that the switch is compared with exactly 1; any other number,
    // not just 0, leaves the buttons undelayed.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.value);
        start_level(1);
        engine::store().set_int(keys::EnableDelayForbuttonsOnDialogs, c.value);
        dialogs().Dia_Paused();
        dialogs().Dia_Success();
        EXPECT_EQ(outer_animating(), c.animating);
        // The reference stays empty unless the delayed step ran, so it tells whether the lookup
        // was made at all.
        EXPECT_EQ(static_cast<bool>(dialogs().outerr), c.animating) << "Outer looked up";
    }
}

TEST_F(Panels, WithTheSwitchOffAMissingOuterIsNeverLookedUp) {
    start_level(1);
    // An inactive Outer counts as missing for the handler's lookup, though the fixture's own path
    // lookup still finds it.
    obj("Outer").set_active(false);
    engine::store().set_int(keys::EnableDelayForbuttonsOnDialogs, 0);
    dialogs().Dia_Paused();
    EXPECT_TRUE(log.contains("Mission Pauseee"));
    engine::store().set_int(keys::EnableDelayForbuttonsOnDialogs, 1);
    // The same call passed with the switch at 0, so the exception comes from the lookup that the
    // switch turns on.
    EXPECT_THROW(dialogs().Dia_Paused(), engine::MissingReference);
}

TEST_F(Panels, EveryPauseShowsTheAdsAndTheTimeUpDialogIsSilent) {
    start_level(1);
    log.clear();
    // Unlike a failure, a pause has no once-only guard: two rounds give two ad lines, and the
    // time-up dialog below brings the count to 3.
    for (int i = 0; i < 2; ++i) {
        dialogs().Dia_Paused();
        dialogs().Dia_Resume();
    }
    EXPECT_EQ(log.count("SB SPFT"), 2);
    EXPECT_EQ(log.count("Mission Pauseee"), 2);
    EXPECT_EQ(log.count("HB Resume"), 2);
    // Silenced first, so that a sound playing after the next call could only be the time-up
    // dialog's.
    own_audio().stop();
    dialogs().Dia_TimesUp();
    EXPECT_TRUE(active("MainCamera/TimeUp"));
    EXPECT_FALSE(own_audio().is_playing());
    EXPECT_EQ(engine::time_scale(), 0.0f);
    EXPECT_EQ(log.count("SB SPFT"), 3);
    EXPECT_TRUE(log.contains("Mission TimeUPPP"));
}

TEST_F(Panels, SuccessAdvancesAndSavesTheIndexAndPlaysItsSound) {
    start_level(1);
    dialogs().Dia_Success();
    // The index moves from 1 to 2 as the dialog opens, not when Next is pressed, and the stored
    // value moves with it.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
    EXPECT_EQ(stored(keys::CurrentMission), 2);
    EXPECT_TRUE(active("MainCamera/Success"));
    EXPECT_FALSE(active("MainCamera/PauseBtn"));
    EXPECT_TRUE(own_audio().is_playing());
    EXPECT_EQ(engine::time_scale(), 0.0f);

    dialogs().Btn_Next();
    EXPECT_FALSE(active("MainCamera/Success"));
    EXPECT_TRUE(active("MainCamera/PauseBtn"));
    EXPECT_TRUE(mobile().enabled());
    EXPECT_EQ(engine::time_scale(), 1.0f);
}

TEST_F(Panels, ResumeReleasesTheTimersOwnPause) {
    // Both resume paths must clear the static pause flag as well as restore the time scale. The
    // level is started afresh for each path.
    for (const char* how : {"controller", "dialog button"}) {
        SCOPED_TRACE(how);
        start_level(1);
        step();
        timer().Pasue();
        EXPECT_TRUE(TimeController::isGamePaused);
        if (std::string(how) == "controller")
            controller().OnTapResume();
        else
            dialogs().Btn_Resume();
        EXPECT_FALSE(TimeController::isGamePaused);
        EXPECT_EQ(engine::time_scale(), 1.0f);
        // The flag and the time scale alone don't prove that the timer runs, so the remaining time
        // is compared across ten frames.
        const float before = timer().timeToCompleteLevel;
        step(10);
        EXPECT_LT(timer().timeToCompleteLevel, before) << "the countdown runs again";
    }
}

TEST_F(Panels, BtnResumePlaysTheMainCameraAudioFromItsStart) {
    start_level(1);
    // The scene gives this source no clip, so one is assigned for the resume to play.
    own_audio().clip = engine::load_audio_clip("test_button");
    controller().OnTapPause();
    // Stopped after the pause, so the playing state checked below can only come from Btn_Resume.
    own_audio().stop();
    dialogs().Btn_Resume();
    EXPECT_TRUE(own_audio().is_playing());
    EXPECT_TRUE(active("MainCamera/PauseBtn"));
}

TEST_F(Panels, TheDialogsBigBannerGoesWhenTheLevelStartsAgainOrGoesOn) {
    using engine::AdPlatform;
    // The unit ids are set before the banners are initialised, because the checks below look the
    // banners up by these same strings.
    WexAdSdk::AdIDs::_bannerAdUnitId = "banner-1";
    WexAdSdk::AdIDs::_bannerAdUnit2Id = "banner-2";
    WexAdSdk::AdIDs::_BigBannerAdUnitId = "big";
    AdPlatform::initialise("manager");
    step(2);
    AdPlacements::initBanner(AdPlacements::_bannerAdUnitId, AdPosition::TopLeft);
    AdPlacements::initBanner2(AdPlacements::_bannerAdUnitId2, AdPosition::TopRight);
    AdPlacements::initBigBanner(AdPlacements::_BigBannerAdUnitId, AdPosition::TopLeft);
    // The banner is dereferenced without a check, so this may only be asked of units initialised
    // above.
    auto visible = [](const char* unit) { return AdPlatform::banner(unit)->visible; };

    // Restart from a result dialog: the big banner goes with the dialog; banner 2 stays for
    // the intro, as when the level is chosen from the menu.
    start_level(1);
    dialogs().Dia_TimesUp();
    // Asserted rather than expected: if the big banner never showed, finding it hidden after the
    // restart would prove nothing.
    ASSERT_TRUE(visible("big"));
    dialogs().Btn_Restart();
    EXPECT_FALSE(visible("big"));
    EXPECT_TRUE(visible("banner-2"));

    // Continuing in place after a failure: play goes on under the banner of play only.
    start_level(1);
    dialogs().Dia_Failed();
    ASSERT_TRUE(visible("big"));
    // Here banner 2 goes too, unlike after Btn_Restart, because play resumes at once with no intro
    // in between.
    dialogs().Dia_Restart_Custom();
    EXPECT_FALSE(visible("big"));
    EXPECT_FALSE(visible("banner-2"));
    EXPECT_TRUE(visible("banner-1"));
}

TEST_F(Panels, BtnMainLoadsTheMenu) {
    start_level(1);
    dialogs().Btn_Main();
    EXPECT_TRUE(log.contains("HB BHome"));
    // The request's outcome is checked a frame later. The menu isn't in the test's build list, so
    // the refusal line, which carries the scene's name, shows which scene was asked for.
    step();
    EXPECT_TRUE(log.contains(gameplay_test::load_line("Main_Menu")));
}

}  // namespace
