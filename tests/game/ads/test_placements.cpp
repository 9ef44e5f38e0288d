// The game's ad wrapper over the local ad platform, and the start-up ad bootstrap.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/ads/SHow_Rvdo.hpp"
#include "tests/game/ads/ads_fixture.hpp"

namespace {

using namespace ads_test;
using engine::AdPlatform;
using engine::BannerPosition;
using WexAdSdk::AdIDs;
using WexAdSdk::NativeAdScene;

// Fills the ids the way an arriving document would. The prefix tells which document a value came
// from and the suffix which field, so calling this twice imitates a later document. The start unit
// is left out and stays empty.
void set_units(const std::string& prefix) {
    AdIDs::_bannerAdUnitId = prefix + "-banner";
    AdIDs::_bannerAdUnit2Id = prefix + "-banner2";
    AdIDs::_BigBannerAdUnitId = prefix + "-big";
    AdIDs::_interstitialOnSelectionId = prefix + "-sel";
    AdIDs::_interstitialOnGpEndId = prefix + "-end";
    AdIDs::_interstitialOnExit = prefix + "-exit";
    AdIDs::_VideoOnRewardId = prefix + "-video";
    AdIDs::_LevelSelectionId = prefix + "-level";
    AdIDs::_ModeSelectionId = prefix + "-mode";
    AdIDs::_SingleVSMultiplayerId = prefix + "-players";
    AdIDs::_AdcolonyAppID_Android = prefix + "-ac-app";
    AdIDs::_AdcolonyBannerID = prefix + "-ac-z1";
    AdIDs::_AdcolonyInterstitialID = prefix + "-ac-z2";
    AdIDs::_AdcolonyRewardedVideoID = prefix + "-ac-z3";
    AdIDs::UnityAdID = prefix + "-game";
}

// Begins each test with "first" ids and an initialised platform, but without having called
// AdPlacements, so its copy of the ids has not been taken yet.
class Placements : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        set_units("first");
        AdPlatform::initialise("manager");
        // Initialising completes over the following frames, not inside the call. The assertion
        // after it keeps a test from running against a platform that would ignore its requests.
        step(2);
        ASSERT_TRUE(AdPlatform::is_initialised());
    }
};

// Five requests leave three banners. The second call for a banner is dropped even when it names
// another unit or corner, so the first position stands.
TEST_F(Placements, EachBannerIsRequestedOncePerProcess) {
    AdPlacements::initBanner("first-banner", AdPosition::TopLeft);
    AdPlacements::initBanner("other-banner", AdPosition::TopRight);
    AdPlacements::initBanner2("first-banner2", AdPosition::TopRight);
    // The big banner takes the snapshot's unit whatever the caller names.
    AdPlacements::initBigBanner("not-the-big-one", AdPosition::TopRight);
    AdPlacements::initBigBanner("first-big", AdPosition::TopLeft);

    const auto& banners = AdPlatform::banners();
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_EQ(banners[0].unit, "first-banner");
    EXPECT_EQ(banners[0].position, BannerPosition::TopLeft);
    EXPECT_EQ(banners[0].max_width, 320);
    EXPECT_EQ(banners[0].max_height, 50);
    EXPECT_EQ(banners[1].unit, "first-banner2");
    EXPECT_EQ(banners[1].position, BannerPosition::TopRight);
    EXPECT_EQ(banners[2].unit, "first-big");
    // The second call asked for TopLeft, so TopRight shows that it did not move the existing
    // banner.
    EXPECT_EQ(banners[2].position, BannerPosition::TopRight);
    EXPECT_EQ(banners[2].max_width, 300);
    EXPECT_EQ(banners[2].max_height, 250);
    EXPECT_FALSE(AdPlatform::banner("other-banner").has_value());
    EXPECT_FALSE(AdPlatform::banner("not-the-big-one").has_value());
}

TEST_F(Placements, ShowAndHideReachTheSnapshotUnits) {
    // Nothing requested yet: shows and hides do nothing.
    AdPlacements::showBanner();
    AdPlacements::hideBigBanner();
    EXPECT_TRUE(AdPlatform::banners().empty());

    // These requests need the fields to be filled, which the earlier showBanner has already done:
    // even a show that finds no banner takes the snapshot.
    AdPlacements::initBanner(AdPlacements::_bannerAdUnitId, AdPosition::TopLeft);
    AdPlacements::initBanner2(AdPlacements::_bannerAdUnitId2, AdPosition::TopRight);
    AdPlacements::initBigBanner(AdPlacements::_BigBannerAdUnitId, AdPosition::TopLeft);
    struct Step {
        void (*op)();
        const char* unit;
        bool visible;
    };
    // Hide comes before show for each banner because a new banner is already visible. In this
    // order both calls have to change the state to pass.
    const std::vector<Step> steps = {
        {&AdPlacements::hideBanner, "first-banner", false},
        {&AdPlacements::showBanner, "first-banner", true},
        {&AdPlacements::hideBanner2, "first-banner2", false},
        {&AdPlacements::showBanner2, "first-banner2", true},
        {&AdPlacements::hideBigBanner, "first-big", false},
        {&AdPlacements::showBigBanner, "first-big", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.unit);
        s.op();
        // Stops before the optional is read, since the next line would otherwise dereference an
        // empty value.
        ASSERT_TRUE(AdPlatform::banner(s.unit).has_value());
        EXPECT_EQ(AdPlatform::banner(s.unit)->visible, s.visible);
    }
    AdPlacements::destroyBigBanner();
    // Destroying removes the platform's record of the banner, while hiding keeps it with visible
    // set to false.
    EXPECT_FALSE(AdPlatform::banner("first-big").has_value());
}

// The ids change between the hide and the show. The show must still find the banner that was
// requested under the old id, or it would stay hidden for good.
TEST_F(Placements, ALateDocumentChangesNothingOnScreen) {
    AdPlacements::initBanner(AdPlacements::_bannerAdUnitId, AdPosition::TopLeft);
    AdPlacements::hideBanner();
    set_units("late");
    AdPlacements::showBanner();
    EXPECT_EQ(AdPlacements::_bannerAdUnitId, "first-banner");
    EXPECT_TRUE(AdPlatform::banner("first-banner")->visible);
    EXPECT_FALSE(AdPlatform::banner("late-banner").has_value());
}

TEST_F(Placements, TheSnapshotIsTakenAtTheFirstOperation) {
    // Replaces the "first" ids from SetUp. That works because SetUp talks to the platform directly
    // and so does not trigger the snapshot.
    set_units("before");
    EXPECT_EQ(AdPlacements::_interstitialOnGpEndId, "");
    // There is no second banner to hide, so taking the snapshot is the one effect this call has
    // here.
    AdPlacements::hideBanner2();
    set_units("after");
    EXPECT_EQ(AdPlacements::_interstitialOnGpEndId, "before-end");
    EXPECT_EQ(AdPlacements::_UnityAdID, "before-game");

    // A unit field handed to the very first call already reads the snapshot's value.
    AdPlacements::reset();
    // The field is still stale when the argument is formed. The call must take the snapshot before
    // it reads its argument, and a parameter passed by value would keep the old text.
    AdPlacements::loadAd(AdPlacements::_interstitialOnGpEndId);
    EXPECT_TRUE(AdPlatform::interstitial_loaded("after-end"));
}

TEST_F(Placements, InterstitialsAreReloadedRightAfterEachShow) {
    // The unit fields are empty until the first operation, so they are filled before one is
    // compared or passed on.
    AdPlacements::ensure_snapshot();
    AdPlacements::loadAd(AdPlacements::_interstitialOnGpEndId);
    EXPECT_TRUE(AdPlatform::interstitial_loaded("first-end"));
    AdPlacements::showAd(AdPlacements::_interstitialOnGpEndId);
    EXPECT_EQ(AdPlatform::interstitial_showing(), "first-end");
    // The ad being shown used up the first load, so this one is the reload that showAd requested.
    EXPECT_TRUE(AdPlatform::interstitial_loaded("first-end"));
    // Showing one that was never loaded shows nothing, but the follow-up load happens.
    AdPlatform::close_interstitial();
    AdPlacements::showAd(AdPlacements::_ModeSelectionId);
    EXPECT_FALSE(AdPlatform::interstitial_showing().has_value());
    EXPECT_TRUE(AdPlatform::interstitial_loaded("first-mode"));
}

TEST_F(Placements, RewardedVideoAndTheRefusedEmptyUnit) {
    AdPlacements::loadRewardedVideo("first-video");
    EXPECT_TRUE(AdPlatform::rewarded_loaded("first-video"));
    EXPECT_EQ(AdPlatform::last_rewarded_location(), std::make_pair(99999.0, 99999.0));

    // Clears what the load recorded, so that the next check sees the effect of the empty unit
    // alone.
    events.clear();
    // The two similarly named methods treat an empty unit differently: this one returns before
    // reaching the platform, while ShowRewardedVideo passes the request on.
    AdPlacements::showRewardVideo("");
    EXPECT_TRUE(events.empty());
    AdPlacements::ShowRewardedVideo("");
    EXPECT_FALSE(events.empty());  // the platform is asked (and has nothing to show)

    engine::Object& button = make_object("RewardButton");
    // The button can show at once because "first-video" was loaded at the top of the test. Its
    // unit comes from the ids, not from an argument.
    button.add_component<WexAdSdk::SHow_Rvdo>()->Show_video();
    EXPECT_EQ(AdPlatform::rewarded_showing(), "first-video");
    EXPECT_TRUE(AdPlatform::rewarded_loaded("first-video"));  // the next one is preloaded
}

// A unit that matches none of the known placements gets "0" and a log line. The empty string
// matches the start unit because set_units never fills that one.
TEST_F(Placements, AdPositionsOfTheInterstitialUnits) {
    AdPlacements::ensure_snapshot();
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", "1"},  // the start unit is the empty one
        {"first-sel", "2"}, {"first-end", "3"}, {"first-exit", "5"}, {"first-mode", "0"},
    };
    for (const auto& [unit, code] : table)
        EXPECT_EQ(AdPlacements::getAdPosition(unit), code) << unit;
    EXPECT_EQ(log.count("Unknown location for Ad ID: first-mode"), 1);
}

TEST_F(Placements, NothingIsRequestedBeforeThePlatformIsInitialised) {
    // Undoes the initialisation from SetUp, while the ids stay in place, so the missing platform
    // is the sole reason for the calls to do nothing.
    AdPlatform::reset_for_tests();
    AdPlacements::initBanner("first-banner", AdPosition::TopLeft);
    AdPlacements::showAd("first-end");
    AdPlacements::showBanner();
    EXPECT_TRUE(AdPlatform::banners().empty());
    // showAd normally ends with a load, as the reload test shows. Here that load has to be dropped
    // too.
    EXPECT_FALSE(AdPlatform::interstitial_loaded("first-end"));
}

// --- the start-up bootstrap -------------------------------------------------------------------

class Bootstrap : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        set_units("boot");
        // The switches are optional text values: "1" is on, "0" is off, and an unset one means the
        // document has not arrived.
        AdIDs::ShowMiniAdIconOnGameStart = "1";
        AdIDs::ShowBigBannerOnGameStart = "1";
        AdIDs::LoadingWaitTimeOnGameStart = "2";
        const std::string content = root_dir() + "/content";
        // The order in this list gives the build index, so Startup is 0 and Next is the scene the
        // bootstrap moves on to.
        write_file(content + "/build.yaml",
                   "scenes:\n  - Startup: startup.yaml\n  - Next: next.yaml\n");
        // MiniIcon starts inactive, so finding it active later proves that the switch was read.
        write_file(content + "/startup.yaml",
                   "objects:\n"
                   "  - name: MiniIcon\n"
                   "    active: false\n"
                   "  - name: AdManager\n"
                   "  - name: Loading_Panel_NativeAd\n"
                   "    components:\n"
                   "      - NativeAdScene: {MiniAdIcon1: MiniIcon, AdManagerObject: AdManager}\n");
        write_file(content + "/next.yaml", "objects:\n  - name: Menu\n");
        rt().set_content_dir(content);
    }
    void enter_startup() {
        rt().load_scene_now("Startup");
        ASSERT_EQ(rt().scene_build_index(), 0);
    }
};

// Follows the start-up frame by frame: the first configures the platform, the second finds it
// initialised and makes the requests, and the scene changes once the two-second wait has passed.
TEST_F(Bootstrap, ConfiguresPreloadsWaitsAndMovesOn) {
    enter_startup();
    step();
    // The flag turns false once the plugins have been handed over. The tests that configure
    // nothing find it still true.
    EXPECT_FALSE(NativeAdScene::isPluginsLoaded);
    EXPECT_TRUE(rt().find_path("MiniIcon")->active_self());
    EXPECT_EQ(AdPlatform::config_unit(), "boot-banner");
    EXPECT_EQ(AdPlatform::plugins().banners,
              (std::vector<std::string>{"boot-banner", "boot-banner2", "boot-big"}));
    // The lists are compared in order, so moving a unit within the configuration fails this check
    // even if none is lost.
    EXPECT_EQ(AdPlatform::plugins().interstitials,
              (std::vector<std::string>{"boot-end", "boot-exit", "boot-sel", "boot-mode",
                                        "boot-players", "boot-level"}));
    EXPECT_EQ(AdPlatform::plugins().rewarded, std::vector<std::string>{"boot-video"});
    EXPECT_EQ(AdPlatform::video_networks().network_a_app_id, "boot-ac-app");
    EXPECT_EQ(AdPlatform::video_networks().network_a_zones,
              (std::vector<std::string>{"boot-ac-z1", "boot-ac-z2", "boot-ac-z3"}));
    EXPECT_EQ(AdPlatform::video_networks().network_b_game_id, "boot-game");
    EXPECT_TRUE(AdPlatform::banners().empty());

    step();  // initialised: the big banner and banner 2, the preloads
    ASSERT_TRUE(AdPlatform::is_initialised());
    ASSERT_TRUE(AdPlatform::banner("boot-big").has_value());
    EXPECT_TRUE(AdPlatform::banner("boot-big")->visible);
    EXPECT_EQ(AdPlatform::banner("boot-big")->position, BannerPosition::TopLeft);
    EXPECT_EQ(AdPlatform::banner("boot-banner2")->position, BannerPosition::TopRight);
    for (const char* unit :
         {"boot-end", "boot-exit", "boot-sel", "boot-level", "boot-mode", "boot-players"}) {
        EXPECT_TRUE(AdPlatform::interstitial_loaded(unit)) << unit;
    }
    EXPECT_TRUE(AdPlatform::rewarded_loaded("boot-video"));
    step();
    EXPECT_TRUE(engine::Analytics::collection_enabled());

    // The big banner stays until the configured wait is over, then banner 1 and the next scene.
    run_for(1.8f);
    EXPECT_EQ(rt().scene_name(), "Startup");
    EXPECT_TRUE(AdPlatform::banner("boot-big")->visible);
    EXPECT_FALSE(AdPlatform::banner("boot-banner").has_value());
    run_for(0.3f);
    EXPECT_EQ(rt().scene_name(), "Next");
    // The big banner is hidden on leaving, not destroyed: the platform must still know it for this
    // read to work.
    EXPECT_FALSE(AdPlatform::banner("boot-big")->visible);
    ASSERT_TRUE(AdPlatform::banner("boot-banner").has_value());
    EXPECT_EQ(AdPlatform::banner("boot-banner")->position, BannerPosition::TopLeft);
    EXPECT_TRUE(AdPlatform::banner("boot-banner")->visible);
}

TEST_F(Bootstrap, WithoutAUsableWaitTheThirtyOneSecondLimitLeaves) {
    // Announces the one error line that the unreadable wait is expected to log.
    allow_error_lines("LoadingWaitTimeOnGameStart is not a number: \"3,5\"");
    AdIDs::LoadingWaitTimeOnGameStart = "3,5";  // not a number in the one accepted form
    AdIDs::ShowMiniAdIconOnGameStart = "0";
    enter_startup();
    // Stops half a second short of the 31 s limit. The next second carries the total to 31.5 s and
    // past it.
    run_for(30.5f, 0.1f);
    EXPECT_EQ(rt().scene_name(), "Startup");
    EXPECT_FALSE(rt().find_path("MiniIcon")->active_self());
    EXPECT_FALSE(AdPlatform::banner("boot-banner").has_value());  // banner 1 never requested
    EXPECT_TRUE(AdPlatform::banner("boot-big")->visible);
    run_for(1.0f, 0.1f);
    EXPECT_EQ(rt().scene_name(), "Next");
}

TEST_F(Bootstrap, TheBigBannerSwitchOffKeepsItHidden) {
    AdIDs::ShowBigBannerOnGameStart = "0";
    enter_startup();
    step(3);
    // Switching it off affects visibility alone, so the banner is still requested and a later show
    // can reach it.
    ASSERT_TRUE(AdPlatform::banner("boot-big").has_value());
    EXPECT_FALSE(AdPlatform::banner("boot-big")->visible);
}

TEST_F(Bootstrap, NoDocumentYetOnlyTheLimitLeaves) {
    // The other values stay set, so this one being absent is enough to hold back the
    // configuration.
    AdIDs::ShowBigBannerOnGameStart.reset();
    enter_startup();
    // Five seconds is longer than the two-second wait set in SetUp, so that wait does not end the
    // scene while the document is missing.
    run_for(5.0f, 0.1f);
    EXPECT_TRUE(NativeAdScene::isPluginsLoaded);
    EXPECT_FALSE(AdPlatform::is_initialised());
    EXPECT_EQ(rt().scene_name(), "Startup");
}

TEST_F(Bootstrap, OfflineLeavesAtOnceWithoutAnyAd) {
    // Must come before the scene loads, because the bootstrap leaves on its very first frame when
    // offline.
    engine::set_reachability_override(false);
    enter_startup();
    step();
    EXPECT_EQ(rt().scene_name(), "Next");
    // Further frames would let a late initialisation show up, since the platform needs more than
    // one frame for it.
    step(3);
    EXPECT_TRUE(NativeAdScene::isPluginsLoaded);
    EXPECT_FALSE(AdPlatform::is_initialised());
    EXPECT_TRUE(AdPlatform::banners().empty());
    EXPECT_EQ(count_events("ad "), 0);
    // Later shows and hides do nothing either.
    AdPlacements::showBanner();
    AdPlacements::showAd(AdPlacements::_interstitialOnGpEndId);
    EXPECT_TRUE(AdPlatform::banners().empty());
}

TEST_F(Bootstrap, ThePlatformIsConfiguredOncePerProcess) {
    enter_startup();
    run_for(2.5f);
    ASSERT_EQ(rt().scene_name(), "Next");
    // Remembers the count after the first visit, so the check holds however many events one
    // initialisation records.
    const int initialise_events = count_events("ad initialise");
    enter_startup();
    // Half a second covers far more than the two frames in which the first visit configured and
    // initialised the platform.
    run_for(0.5f);
    EXPECT_EQ(count_events("ad initialise"), initialise_events);
    EXPECT_EQ(count_events("ad load_plugins"), 1);
}

}  // namespace
