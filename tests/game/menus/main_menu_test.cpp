// The main menu: continue, new game, reset, the level start with and without the loading
// panel, difficulty, links, exit, and the older GCMainMenu.
#include "game/menus/GCMainMenu.hpp"
#include "game/menus/RX19_Main_Menu.hpp"
#include "tests/game/menus/menus_fixture.hpp"

namespace {

using menus_test::MenusFixture;

// Gives the two interstitial placements different ids, so that a recorded ad event shows which of
// them the menu asked for.
class MainMenu : public MenusFixture {
  protected:
    void SetUp() override {
        MenusFixture::SetUp();
        WexAdSdk::AdIDs::_interstitialOnGpEndId = "gp-end";
        WexAdSdk::AdIDs::_interstitialOnSelectionId = "on-selection";
    }
    // The first frame has already run when this returns. Anything the menu reads from the store as
    // it is created must therefore be stored before the call.
    void open_menu(int levels = 10, bool with_loading = true, bool with_click_sound = true) {
        load_build_scene("Main_Menu",
                         menus_test::main_menu_scene(levels, with_loading, with_click_sound));
    }
};

TEST_F(MainMenu, CreationRestoresTheLevelAndFirstFrameAsksForBannerAndInterstitial) {
    store().set_int("CurrentMission", 6);
    open_menu();
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 6);
    EXPECT_TRUE(log.contains("Mode In Menu Medium"));
    // The ad platform is not initialised in these tests, yet the request is still recorded as
    // ignored. That is enough to check which placement was asked for and when.
    EXPECT_TRUE(has_event("ad ignored show_interstitial on-selection (not initialised)"));
    EXPECT_TRUE(RX19_Main_Menu::instance);
}

TEST_F(MainMenu, ContinueAfterLevelThreeStartsLevelFourAfterTenSeconds) {
    store().set_int("CurrentMission", 4);  // what the success dialog of level 3 saved
    open_menu();
    ASSERT_TRUE(click("Canvas/Main/Continue"));
    EXPECT_TRUE(active("Canvas/Loading"));
    EXPECT_EQ(plays_of("click"), 1);
    // The two runs bracket the ten-second delay: at 9.9 s the menu must still be loaded, and at
    // 10.1 s the level must be.
    run_game_time(9.9);
    EXPECT_EQ(rt().scene_name(), "Main_Menu");
    run_game_time(0.2);
    EXPECT_EQ(rt().scene_name(), "Game_Play");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 4);
}

TEST_F(MainMenu, NewGameStartsLevelZeroAfterTenSeconds) {
    store().set_int("CurrentMission", 5);
    // Stored apart from the current mission, to show that a new game sets "CurrentMission" to 0
    // and keeps the unlocked levels.
    store().set_int("Unlocked", 5);
    open_menu();
    ASSERT_TRUE(click("Canvas/Main/NewGame"));
    EXPECT_EQ(store().get_int("CurrentMission", -1), 0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    run_game_time(10.1);
    EXPECT_EQ(rt().scene_name(), "Game_Play");
    EXPECT_EQ(store().get_int("Unlocked", -1), 5) << "new game does not lock levels again";
}

TEST_F(MainMenu, ResetLeavesUnlockedAndTheSelectionAlone) {
    store().set_int("CurrentMission", 3);
    store().set_int("Unlocked", 5);
    open_menu();
    ASSERT_TRUE(click("Canvas/Main/Reset"));
    EXPECT_EQ(store().get_int("CurrentMission", -1), 0);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_EQ(store().get_int("Unlocked", -1), 5);
    ASSERT_TRUE(click("Canvas/Main/Play"));
    // "Unlocked" holds the highest open index, not a count: with 5 stored, buttons 0 to 5 can be
    // pressed and 6 to 9 cannot. The current mission is 0 by now, so the locks do not follow it.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(obj("Canvas/Selection/Levels/L" + std::to_string(i))
                      .require_component<engine::Button>()
                      .interactable,
                  i <= 5)
            << i;
    step();
    EXPECT_EQ(rt().scene_name(), "Main_Menu") << "reset loads nothing";
}

// A level chosen in the selection: the loading panel at once, then "Game_Play" at once or after
// 10 s depending on the stored switch.
TEST_F(MainMenu, ChosenLevelLoadsAtOnceOrAfterTheLoadingPanel) {
    struct Case {
        int delay_switch;
        double loads_after;
        bool mini_ad_shown;
    };
    // With the switch at 0 the level loads on the next frame. With 1 it loads after ten seconds,
    // and the small ad is shown meanwhile. Both cases share one test body, so the second opens the
    // menu again from the gameplay scene.
    for (const Case& c : {Case{0, 0.0, false}, Case{1, 10.0, true}}) {
        SCOPED_TRACE(c.delay_switch);
        // The recorded events and log lines carry over from the first case, and the count of
        // exactly two interstitials below would include them.
        events.clear();
        log.clear();
        store().set_int("EnableDelayForLevelSelectionLoadingPanel", c.delay_switch);
        open_menu();
        ASSERT_TRUE(click("Canvas/Main/Play"));
        ASSERT_TRUE(active("Canvas/Selection"));
        ASSERT_TRUE(click("Canvas/Selection/M0"));
        ASSERT_TRUE(click("Canvas/Selection/Levels/L0"));
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
        EXPECT_TRUE(active("Canvas/Loading"));
        EXPECT_FALSE(active("Canvas/Main"));
        EXPECT_FALSE(active("Canvas/Selection"));
        // The scene does not mark MiniAd as inactive, so a false here means the code under test
        // has hidden it.
        EXPECT_EQ(active("Canvas/MiniAd"), c.mini_ad_shown);
        EXPECT_TRUE(log.contains("SB Level"));
        // The selection's interstitial, then the menu's own on opening the selection before it.
        EXPECT_EQ(std::count(events.begin(), events.end(),
                             "ad ignored show_interstitial gp-end (not initialised)"),
                  2);
        if (c.loads_after > 0) {
            run_game_time(c.loads_after - 0.1);
            EXPECT_EQ(rt().scene_name(), "Main_Menu");
            run_game_time(0.2);
        } else {
            step();
        }
        EXPECT_EQ(rt().scene_name(), "Game_Play");
    }
}

// The scene leaves the menu's loading field out entirely. The level start must cope with the unset
// reference and still reach the load within one frame.
TEST_F(MainMenu, LevelStartWithoutLoadingPanelStillLoads) {
    open_menu(10, /*with_loading=*/false);
    ASSERT_TRUE(click("Canvas/Main/Play"));
    ASSERT_TRUE(click("Canvas/Selection/M0"));
    ASSERT_TRUE(click("Canvas/Selection/Levels/L0"));
    step();
    EXPECT_EQ(rt().scene_name(), "Game_Play");
}

// NewGame looks up the click sound's object by name partway through. When that fails, the steps
// before it stay done (the mission is stored as 0) and the steps after it are skipped, so the
// order of the steps inside the operation shows in the result.
TEST_F(MainMenu, MissingClickSoundStopsTheRestOfTheOperation) {
    allow_error_lines("no active object named ButtonClickSound");
    store().set_int("CurrentMission", 2);
    open_menu(10, true, /*with_click_sound=*/false);
    click("Canvas/Main/NewGame");
    EXPECT_EQ(store().get_int("CurrentMission", -1), 0) << "the steps before the click ran";
    // Eleven seconds is past the ten-second delay, so a load that had been scheduled would have
    // happened by now.
    run_game_time(11.0);
    EXPECT_EQ(rt().scene_name(), "Main_Menu") << "the delayed load after the click never came";
}

TEST_F(MainMenu, DifficultyAndLinks) {
    store().set_string("BundleIdentifier", "com.ridgeline.game");
    store().set_string("PrivacyPolicy", "https://example.org/privacy");
    open_menu();
    ASSERT_TRUE(click("Canvas/Main/Hard"));
    EXPECT_EQ(Game_Mode::CurrentMode, "Hard");
    click("Canvas/Main/Rate");
    EXPECT_TRUE(has_event("open_url market://details?id=com.ridgeline.game"));
    click("Canvas/Main/PrivacyBtn");
    EXPECT_TRUE(has_event("open_url https://example.org/privacy"));
    // Earlier links are already in the list, so only events from this index on belong to the click
    // on More.
    const size_t before = events.size();
    click("Canvas/Main/More");  // nothing stored under "MoreApps": logged, not opened
    // Searching backwards from position 0 can only match at the start of the string, so this tests
    // for a prefix.
    for (size_t i = before; i < events.size(); ++i) EXPECT_NE(events[i].rfind("open_url", 0), 0u);
    // Rate, PrivacyBtn and More account for the three clicks.
    EXPECT_EQ(plays_of("click"), 3) << "the difficulty plays no click";
}

// The scene has no buttons inside the exit dialog, so the menu's methods are called directly. The
// quit request is checked after No and before Yes, which shows that closing the dialog alone does
// not quit.
TEST_F(MainMenu, ExitDialogNoAndYes) {
    open_menu();
    RX19_Main_Menu& menu = *RX19_Main_Menu::instance;
    menu.OnExit();
    EXPECT_TRUE(active("Canvas/Exit"));
    EXPECT_FALSE(active("Canvas/Main"));
    EXPECT_TRUE(log.contains("SB Exit"));
    menu.OnClickNo();
    EXPECT_FALSE(active("Canvas/Exit"));
    EXPECT_TRUE(active("Canvas/Main"));
    EXPECT_TRUE(log.contains("HB Exit"));
    EXPECT_FALSE(engine::Platform::quit_requested());
    menu.OnClickYes();
    EXPECT_TRUE(has_event("quit 0"));
}

// The hidden buttons and the open panel are set by hand instead of through OnClickPrivacy, so the
// test depends on OnClickCross alone.
TEST_F(MainMenu, PrivacyCrossShowsTheMainButtonsAgain) {
    open_menu();
    for (const char* b : {"Play", "Rate", "More", "ExitBtn", "PrivacyBtn"})
        obj(std::string("Canvas/Main/") + b).set_active(false);
    obj("Canvas/Privacy").set_active(true);
    RX19_Main_Menu::instance->OnClickCross();
    EXPECT_FALSE(active("Canvas/Privacy"));
    for (const char* b : {"Play", "Rate", "More", "ExitBtn", "PrivacyBtn"})
        EXPECT_TRUE(active(std::string("Canvas/Main/") + b)) << b;
}

// This menu names no target scene: it goes to the one after its own in the build list. Main_Menu
// has index 1, so Continue must reach Selection at index 2. Loading the scene through
// load_build_scene is what gives it that index.
TEST_F(MainMenu, OlderMenuLoadsTheNextBuildSceneAndConfirmsExit) {
    load_build_scene("Main_Menu", R"(
objects:
  - name: Menu
    components:
      - GCMainMenu: {dialogexit: Dialog, play: Play, feedback: Feedback, exitbt: ExitBt,
                     playerobj1: Player, buttonSound: button}
      - AudioSource: {play_on_awake: false}
  - {name: Dialog, active: false}
  - {name: Play}
  - {name: Feedback}
  - {name: ExitBt}
  - {name: Player}
)");
    GCMainMenu& menu = *obj("Menu").get_component<GCMainMenu>();
    menu.Exit();
    EXPECT_TRUE(active("Dialog"));
    for (const char* o : {"Play", "Feedback", "ExitBt", "Player"}) EXPECT_FALSE(active(o)) << o;
    menu.ButtonNo();
    EXPECT_FALSE(active("Dialog"));
    for (const char* o : {"Play", "Feedback", "ExitBt", "Player"}) EXPECT_TRUE(active(o)) << o;
    menu.Continue();
    step();
    EXPECT_EQ(rt().scene_name(), "Selection");
    // Exit, ButtonNo and Continue are the three calls made above, and together they start the
    // sound three times.
    EXPECT_EQ(plays_of("button"), 3);
}

}  // namespace
