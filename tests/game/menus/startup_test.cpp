// The start-up screens: consent, the start-up loading panel, the spinner, the privacy text and
// the intro sounds.
#include "game/menus/IntroButtonsSounds_ruvkane.hpp"
#include "game/menus/ShowLoadingPanel.hpp"
#include "game/menus/SpinnerScript.hpp"
#include "game/menus/permissionDialogue.hpp"
#include "game/menus/privacypolicy.hpp"
#include "tests/game/menus/menus_fixture.hpp"

namespace {

using menus_test::MenusFixture;
using WexAdSdk::AdIDs;

// --- consent ------------------------------------------------------------------------------------

inline const char* kConsentScene = R"(
objects:
  - name: Dialog
    components:
      - permissionDialogue: {privacyText: Message, closeButton: Close, consentButtonsPanel: Buttons}
  - name: Message
    components: [Text]
  - {name: Close, active: false}
  - name: Buttons
    children:
      - name: Accept
        components: [{Button: {on_click: [{target: Dialog, call: permissionDialogue.consent, arg: "true"}]}}]
      - name: Decline
        components: [{Button: {on_click: [{target: Dialog, call: permissionDialogue.consent, arg: "false"}]}}]
)";

// Drives the consent dialog through its real buttons, which pass "true" or "false" to
// permissionDialogue.consent as text. The scene starts with Close hidden and Buttons shown, the
// reverse of what an answer leaves behind.
class Consent : public MenusFixture {
  protected:
    /// The consent scene (outside the build list; it leaves by name).
    void open_consent() { load_scene_text(kConsentScene, "Consent"); }
    permissionDialogue& dialog() { return obj("Dialog").require_component<permissionDialogue>(); }
};

TEST_F(Consent, AnswerIsStoredWithItsMessage) {
    struct Case {
        const char* button;
        int stored;
        const char* message;
    };
    // Both answers set firstTime to 1; only result_gdpr and the message differ. The messages are
    // compared letter by letter, so any change to their wording in the dialog has to be made here
    // too.
    for (const Case& c :
         {Case{"Buttons/Accept", 1, "Great. We hope you enjoyyour personalized ad experience."},
          Case{"Buttons/Decline", 0,
               "Ad Networks won't collect your data through this app for personalized "
               "advertising. If you consent yo Ad Networks personalizing your advertising "
               "experience in a different app, we will still collect your data through that "
               "app."}}) {
        SCOPED_TRACE(c.button);
        // Without a new store, the firstTime written by the first answer would make the second
        // dialog leave at once.
        engine::set_store(engine::make_memory_store());
        open_consent();
        step();
        EXPECT_FALSE(rt().scene_load_pending()) << "first run: the dialog stays";
        ASSERT_TRUE(click(c.button));
        EXPECT_EQ(store().get_int("result_gdpr", -1), c.stored);
        EXPECT_EQ(store().get_int("firstTime", -1), 1);
        EXPECT_EQ(obj("Message").require_component<engine::Text>().text, c.message);
        EXPECT_TRUE(active("Close"));
        EXPECT_FALSE(active("Buttons"));
        // Storing the answer must not start a scene load by itself, or the message would be gone
        // before it could be read.
        EXPECT_FALSE(rt().scene_load_pending()) << "the player leaves through loadLevel";
    }
}

TEST_F(Consent, SecondStartAfterAnsweringLoadsInitAtOnce) {
    store().set_int("firstTime", 1);
    open_consent();
    // The load is already requested when the scene has opened; the step after it carries the load
    // out.
    EXPECT_TRUE(rt().scene_load_pending());
    step();
    EXPECT_EQ(rt().scene_name(), "init");
}

TEST_F(Consent, PrivacyLinkComesFromTheSettingsAndExitQuits) {
    // Set before openUrl is called, so the address in the event can be traced to the settings.
    game_settings().privacy_policy_url = "https://example.org/privacy";
    open_consent();
    dialog().openUrl();
    EXPECT_TRUE(has_event("open_url https://example.org/privacy"));
    dialog().loadLevel();
    step();
    EXPECT_EQ(rt().scene_name(), "init");
    // Opened again because loadLevel has just replaced the dialog's scene with init.
    open_consent();
    dialog().cancel();
    EXPECT_TRUE(has_event("quit 0"));
}

// --- start-up loading panel ---------------------------------------------------------------------

inline const char* kStartupScene = R"(
objects:
  - name: Panel
    components:
      - ShowLoadingPanel: {DownloadNewGameDialog: NewGame, Loading_Panel_NativeAd: NativeAd, Spinner: Spinner}
  - name: NewGame
    active: false
    children:
      - name: Download
        components: [{Button: {on_click: [{target: Panel, call: ShowLoadingPanel.OpenNewGameStoreLink}]}}]
      - name: Cancel
        components: [{Button: {on_click: [{target: Panel, call: ShowLoadingPanel.CanceledNewGameStoreLink}]}}]
  - name: NativeAd
    active: false
    components:
      - NativeAdScene: {enabled: false}
  - name: Spinner
)";

// The configuration lives in static AdIDs strings and the once-only choice in the static
// ShowLoadingPanel::adsAlreadyShown. Neither belongs to a scene, so opening the scene again does
// not put them back.
class StartupPanel : public MenusFixture {
  protected:
    // Plays the part of a configuration that has arrived. The banner unit is what the panel waits
    // for; the switches are strings, with "1" for on and "0" for off, and have to be set before
    // the panel acts on them.
    void configure(const char* new_version, const char* force, const char* dialogs_delay = "1",
                   const char* selection_delay = "0") {
        AdIDs::_bannerAdUnitId = "banner-1";
        AdIDs::ShowNewVersionDialog = new_version;
        AdIDs::ForceDownloadNewGameOnCancelButtonClick = force;
        AdIDs::EnableDelayForbuttonsOnDialogs = dialogs_delay;
        AdIDs::EnableDelayForLevelSelectionLoadingPanel = selection_delay;
    }
    void open_startup() { load_build_scene("Startup", kStartupScene); }
    // The object and its component are switched separately, and both start off in the scene, so
    // the panel has to turn on both for this to be true.
    bool native_ad_on() {
        return active("NativeAd") &&
               obj("NativeAd").require_component<WexAdSdk::NativeAdScene>().enabled();
    }
};

TEST_F(StartupPanel, WithoutNewVersionTheNativeAdPanelShowsAndSwitchesAreStored) {
    configure("0", "0", "1", "0");
    open_startup();
    EXPECT_TRUE(ShowLoadingPanel::adsAlreadyShown);
    EXPECT_FALSE(active("NewGame"));
    EXPECT_TRUE(native_ad_on());
    EXPECT_FALSE(active("Spinner"));
    // The switches arrive as the strings "1" and "0" but are stored as integers; the fallback of
    // -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().get_int("EnableDelayForbuttonsOnDialogs", -1), 1);
    EXPECT_EQ(store().get_int("EnableDelayForLevelSelectionLoadingPanel", -1), 0);
}

TEST_F(StartupPanel, WaitsForTheBannerUnit) {
    // Opened without configure, so there is no banner unit yet and the panel keeps its spinner on.
    open_startup();
    step(10);
    EXPECT_FALSE(ShowLoadingPanel::adsAlreadyShown);
    EXPECT_TRUE(active("Spinner"));
    EXPECT_FALSE(active("NativeAd"));
    // Setting the unit alone ends the wait: one step later the spinner is gone and the native ad
    // panel shows.
    AdIDs::_bannerAdUnitId = "banner-1";
    step();
    EXPECT_FALSE(active("Spinner"));
    EXPECT_TRUE(native_ad_on());
}

// The new-version dialog: download always opens the link; cancel opens it only when forced.
TEST_F(StartupPanel, NewVersionDialogButtons) {
    struct Case {
        const char* button;
        const char* force;
        bool opens;
    };
    // The force switch matters only to Cancel. Download opens the link even with "0", while Cancel
    // needs "1".
    for (const Case& c : {Case{"NewGame/Download", "0", true}, Case{"NewGame/Cancel", "1", true},
                          Case{"NewGame/Cancel", "0", false}}) {
        SCOPED_TRACE(std::string(c.button) + " force " + c.force);
        // The panel makes its choice once per process, so without this the second and third case
        // would get no dialog.
        ShowLoadingPanel::reset();
        // The last case expects no link event, and one left over from an earlier case would be
        // found by has_event.
        events.clear();
        configure("1", c.force);
        WexAdSdk::MiniADdIcon2_script::miniicon_url = "market://details?id=com.publisher.newgame";
        open_startup();
        ASSERT_TRUE(active("NewGame"));
        EXPECT_FALSE(active("NativeAd"));
        ASSERT_TRUE(click(c.button));
        EXPECT_FALSE(active("NewGame"));
        EXPECT_TRUE(native_ad_on());
        EXPECT_EQ(has_event("open_url market://details?id=com.publisher.newgame"), c.opens);
    }
}

// Forcing is on but no link is set. The dialog must still close and hand over to the native ad
// panel, just without an open_url event.
TEST_F(StartupPanel, UnsetNewGameLinkIsNotOpened) {
    configure("1", "1");
    open_startup();
    ASSERT_TRUE(click("NewGame/Download"));
    EXPECT_TRUE(native_ad_on());
    // rfind with position 0 can match only at the start of the string, so it returns 0 exactly
    // when the event begins with open_url.
    for (const std::string& e : events) EXPECT_NE(e.rfind("open_url", 0), 0u) << e;
}

TEST_F(StartupPanel, OfflineLeavesAtOnceWithNoDialogOrNativeAd) {
    configure("1", "0");
    // Set before the scene opens, because the panel decides in its first frame. The complete
    // configuration above shows that being offline outranks it.
    engine::set_reachability_override(false);
    open_startup();  // its first frame
    EXPECT_EQ(rt().scene_name(), "Main_Menu");
    EXPECT_FALSE(ShowLoadingPanel::adsAlreadyShown) << "no dialog, no native ad";
    // Still -1, so the switches are not copied to the store on the offline path.
    EXPECT_EQ(store().get_int("EnableDelayForbuttonsOnDialogs", -1), -1);
    for (const std::string& e : events) EXPECT_NE(e.rfind("ad ", 0), 0u) << e;
}

TEST_F(StartupPanel, LeavesAfterFortyOneSecondsWhenTheConfigurationNeverComes) {
    open_startup();
    // The two runs enclose the limit of 41 seconds: at about 40.9 the panel is still waiting, and
    // at about 41.2 it has left.
    run_game_time(40.9);
    EXPECT_EQ(rt().scene_name(), "Startup");
    run_game_time(0.3);
    EXPECT_EQ(rt().scene_name(), "Main_Menu");
}

TEST_F(StartupPanel, ChoiceIsMadeOncePerProcessAndOnlyInTheFirstScene) {
    configure("1", "0");
    open_startup();
    ASSERT_TRUE(active("NewGame"));
    // Loads the same scene again without a reset. adsAlreadyShown is still true, so the panel
    // makes no choice and its spinner stays on.
    open_startup();
    EXPECT_FALSE(active("NewGame")) << "second visit: no dialog";
    EXPECT_TRUE(active("Spinner"));

    // With the flag cleared, the scene's name is the one thing left that can hold the panel back.
    // Its time stays at 0, so the wait does not even begin there.
    ShowLoadingPanel::reset();
    load_build_scene("Main_Menu", kStartupScene);
    step(5);
    EXPECT_FALSE(ShowLoadingPanel::adsAlreadyShown);
    EXPECT_EQ(obj("Panel").require_component<ShowLoadingPanel>().time, 0.0f);
}

// --- spinner ------------------------------------------------------------------------------------

class Spinner : public MenusFixture {
  protected:
    // Builds the scene with the turn length written into its text. The image starts at 0.7 so that
    // the reset to 0 can be seen, and circularSilder names the spinner's own object, whose Image
    // is the one filled.
    SpinnerScript& open_spinner(float time) {
        load_scene_text(R"(
objects:
  - name: Spinner
    components:
      - Image: {fill_amount: 0.7}
      - SpinnerScript: {circularSilder: Spinner, time: )" +
                        std::to_string(time) + "}\n");
        return obj("Spinner").require_component<SpinnerScript>();
    }
    float fill() { return obj("Spinner").require_component<engine::Image>().fill_amount; }
};

TEST_F(Spinner, FillsInItsTimeAndRestarts) {
    open_spinner(2.0f);
    step();  // starts: fill 0, then one frame of fill
    // One frame of 1/60 s in a turn of 2 s fills 1/120, about 0.0083. A fill still counting from
    // 0.7 would fail here.
    EXPECT_NEAR(fill(), 1.0f / 120.0f, 1e-4);
    // The frame already run is taken off, so 0.99 s have passed in all and the fill is 0.99 / 2 =
    // 0.495.
    run_game_time(0.99 - 1.0 / 60.0);
    EXPECT_NEAR(fill(), 0.495f, 0.01f);
    run_game_time(0.99);
    EXPECT_GT(fill(), 0.95f);
    // Brings the total to about 2.03 s, just past the full turn, so the fill is back near 0.015.
    run_game_time(0.05);
    EXPECT_LT(fill(), 0.05f) << "restarted";
}

// The spinner sets the time scale to 1 when it starts, so a pause made before that is undone. A
// pause made afterwards holds.
TEST_F(Spinner, StandsStillWhilePausedAndStartingSetsTimeBackToOne) {
    engine::set_time_scale(0.0f);
    open_spinner(2.0f);
    step();
    EXPECT_EQ(engine::time_scale(), 1.0f);
    run_game_time(0.5);
    const float f = fill();
    // Half a second of a 2 s turn is 0.25; the tolerance leaves room for a frame more or less.
    EXPECT_NEAR(f, 0.25f, 0.02f);
    engine::set_time_scale(0.0f);
    step(60);
    // Compared exactly, since sixty paused frames must add nothing at all.
    EXPECT_EQ(fill(), f);
}

TEST_F(Spinner, ATurnOfNoLengthStandsStill) {
    // 0 / 0 while paused would leave the fill at NaN for good.
    for (float t : {0.0f, -1.0f}) {
        SCOPED_TRACE(t);
        open_spinner(t);
        step(10);
        engine::set_time_scale(0.0f);
        step(10);
        // This also rules out NaN, which compares unequal to everything, and the 0.7 that the
        // image began with.
        EXPECT_EQ(fill(), 0.0f);
    }
}

// --- privacy text and intro sounds --------------------------------------------------------------

TEST_F(MenusFixture, PrivacyTextOpensAndCloses) {
    // Scroll and Cross start hidden and Open starts shown, so each of the two calls has to flip
    // all three objects.
    load_scene_text(R"(
objects:
  - name: P
    components: [{privacypolicy: {scrollview: Scroll, crossbt: Cross, privacyButton: Open}}]
  - {name: Scroll, active: false}
  - {name: Cross, active: false}
  - {name: Open}
)");
    privacypolicy& p = obj("P").require_component<privacypolicy>();
    p.OnPrivacyButtonClicked();
    EXPECT_TRUE(active("Scroll"));
    EXPECT_TRUE(active("Cross"));
    EXPECT_FALSE(active("Open"));
    p.OnExitButtonClicked();
    EXPECT_FALSE(active("Scroll"));
    EXPECT_FALSE(active("Cross"));
    EXPECT_TRUE(active("Open"));
}

// The waits add up: clip1 starts after timee1 = 1.0 and repeats every timee2 = 0.5 up to 2.5, then
// timee3 = 2.0 leads to clip2 at 4.5 and timee4 = 1.5 to clip3 at 6.0.
TEST_F(MenusFixture, IntroSoundsPlayClipOneFourTimesThenTwoThenThreeLooping) {
    load_scene_text(R"(
objects:
  - name: Intro
    components:
      - AudioSource: {play_on_awake: false}
      - IntroButtonsSounds_ruvkane: {clip1: clip1, clip2: clip2, clip3: clip3, timee1: 1.0,
                                     timee2: 0.5, timee3: 2.0, timee4: 1.5, timee5: 99}
)");
    run_game_time(10.0);
    // Starts: 1, 1.5, 2, 2.5 (clip1), 4.5 (clip2), 6 (clip3, looping).
    const std::vector<std::pair<std::string, double>> expected = {{"clip1", 1.0}, {"clip1", 1.5},
                                                                  {"clip1", 2.0}, {"clip1", 2.5},
                                                                  {"clip2", 4.5}, {"clip3", 6.0}};
    // An ASSERT, because the loop below indexes plays by the expected size and would read past the
    // end of a shorter list.
    ASSERT_EQ(plays.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plays[i].clip, expected[i].first) << i;
        // A clip can start only on a frame, so its time may be off by up to one and a half frames.
        EXPECT_NEAR(plays[i].at, expected[i].second, 1.5 / 60.0) << i;
        EXPECT_EQ(plays[i].loop, i == 5) << i;
    }
}

}  // namespace
