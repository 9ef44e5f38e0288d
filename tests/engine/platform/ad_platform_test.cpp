/*
 * Drives the ad and analytics layer through its static calls and checks each result twice: in the
 * state the getters report and in the text lines gathered in events_. Initialisation completes
 * only when a frame runs, and until then ad requests are dropped with a logged reason. The tests
 * of banners, interstitials and rewarded videos therefore start from a helper that runs that frame
 * and empties the log. The expected lists are compared whole and in order, so a reworded line, an
 * extra line or two swapped calls fails a test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/platform/platform_events.hpp"

using engine::AdPlatform;
using engine::Analytics;
using engine::BannerPosition;

namespace {

class AdPlatformTest : public PlatformFixture {
  protected:
    /// Initialises the platform and runs the frame that completes it.
    void initialised() {
        // The step must follow the call, because initialise alone leaves the platform refusing
        // requests.
        AdPlatform::initialise("manager-unit");
        step();
        // A failed ASSERT returns from this helper only; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(AdPlatform::is_initialised());
        // Drops the initialise lines, so a test's expected list starts with its own first call.
        events_.clear();
    }
};

TEST_F(AdPlatformTest, IgnoresEveryRequestUntilInitialised) {
    // Kept in a lambda so that the same seven calls can run both before initialise and right after
    // it.
    auto requests = [] {
        AdPlatform::request_banner("b1", BannerPosition::TopLeft, 320, 50);
        AdPlatform::show_banner("b1");
        AdPlatform::request_interstitial("i1");
        AdPlatform::show_interstitial("i1");
        AdPlatform::request_rewarded("r1", 99999.0, 99999.0);
        AdPlatform::show_rewarded("r1");
        AdPlatform::report_application_open();
    };
    requests();
    AdPlatform::initialise("manager-unit");
    requests();  // still initialising: the same frame
    // Seven refusals, the initialise line, then the same seven refusals: accepting the initialise
    // call does not yet open the platform.
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "ad ignored request_banner b1 (not initialised)",
                           "ad ignored show_banner b1 (not initialised)",
                           "ad ignored request_interstitial i1 (not initialised)",
                           "ad ignored show_interstitial i1 (not initialised)",
                           "ad ignored request_rewarded r1 (not initialised)",
                           "ad ignored show_rewarded r1 (not initialised)",
                           "ad ignored report_application_open (not initialised)",
                           "ad initialise manager-unit",
                           "ad ignored request_banner b1 (not initialised)",
                           "ad ignored show_banner b1 (not initialised)",
                           "ad ignored request_interstitial i1 (not initialised)",
                           "ad ignored show_interstitial i1 (not initialised)",
                           "ad ignored request_rewarded r1 (not initialised)",
                           "ad ignored show_rewarded r1 (not initialised)",
                           "ad ignored report_application_open (not initialised)",
                       }));
    // A refused request must leave no state behind, besides its log line.
    EXPECT_TRUE(AdPlatform::banners().empty());
    EXPECT_FALSE(AdPlatform::interstitial_loaded("i1"));
    EXPECT_FALSE(AdPlatform::rewarded_loaded("r1"));
    EXPECT_EQ(AdPlatform::interstitial_showing(), std::nullopt);
    EXPECT_EQ(AdPlatform::rewarded_showing(), std::nullopt);
}

TEST_F(AdPlatformTest, InitialisedNotificationArrivesOnTheNextFrame) {
    std::vector<std::string> received;
    int earlier_hook_calls = 0;
    // Installed before initialise is called, so the count shows whether this hook survives
    // whatever initialisation adds to the frame.
    rt().hooks().after_update = [&] { ++earlier_hook_calls; };
    // Asked from inside a frame (the input hook), with the receiver registered afterwards.
    rt().hooks().input = [&] {
        // The input hook runs on every step; the guard lets only the first frame, counted as 1,
        // through. Without it each later step would initialise again and register another
        // receiver.
        if (rt().frame_count() != 1) return;
        AdPlatform::initialise("manager-unit");
        AdPlatform::on_initialised([&](const std::string& u) { received.push_back(u); });
    };
    step();
    // The frame that asked ends without the notification, even though the request came early in
    // it.
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(AdPlatform::is_initialised());
    step();
    EXPECT_EQ(received, std::vector<std::string>{"manager-unit"});
    EXPECT_TRUE(AdPlatform::is_initialised());
    // Three more frames show that the notification is delivered once. Together with the two single
    // steps they make the five calls expected of the earlier hook.
    step(3);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(earlier_hook_calls, 5);  // the hook that was there keeps running
    EXPECT_TRUE(emitted("ad initialised manager-unit"));

    // A second initialise is refused even with a different unit, and the first unit stays in
    // force.
    AdPlatform::initialise("other");
    EXPECT_EQ(events_.back(), "ad ignored initialise other (already initialised)");
    EXPECT_EQ(AdPlatform::config_unit(), "manager-unit");
}

TEST_F(AdPlatformTest, AFailingReceiverDoesNotStopTheOthers) {
    allow_error_lines("ad initialised receiver failed: boom");
    AdPlatform::initialise("manager-unit");
    int second = 0;
    // The returned id is what removal takes. This receiver is removed before the frame runs, so it
    // fails the test if it is ever called.
    const int dropped = AdPlatform::on_initialised([&](const std::string&) { ADD_FAILURE(); });
    // Registered ahead of the counting receiver, so that the count of 1 shows delivery going on
    // after the throw.
    AdPlatform::on_initialised([](const std::string&) { throw std::runtime_error("boom"); });
    AdPlatform::on_initialised([&](const std::string&) { ++second; });
    AdPlatform::remove_on_initialised(dropped);
    // A receiver that throws must not take the frame or the other receivers down.
    step();
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(log.contains("ad initialised receiver failed: boom"));
    // Another frame must not retry the delivery because one receiver threw.
    step();
    EXPECT_EQ(second, 1);
}

TEST_F(AdPlatformTest, ResetDropsAPendingNotification) {
    AdPlatform::initialise("manager-unit");
    int calls = 0;
    AdPlatform::on_initialised([&](const std::string&) { ++calls; });
    AdPlatform::reset_for_tests();
    // One frame would be enough to deliver a pending notification; the second also rules out a
    // late one.
    step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(AdPlatform::is_initialised());
}

TEST_F(AdPlatformTest, BannerLifecycle) {
    initialised();
    AdPlatform::request_banner("big", BannerPosition::TopLeft, 300, 250);
    AdPlatform::request_banner("b2", BannerPosition::TopRight, 320, 50);
    ASSERT_EQ(AdPlatform::banners().size(), 2u);
    // The optional holds the banner as it was at this moment, so the later checks call banner()
    // again to see changes.
    auto big = AdPlatform::banner("big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->position, BannerPosition::TopLeft);
    EXPECT_EQ(big->max_width, 300);
    EXPECT_EQ(big->max_height, 250);
    // No frame runs between the request and these checks: a banner is loaded and visible as soon
    // as it is requested.
    EXPECT_TRUE(big->loaded);
    EXPECT_TRUE(big->visible);

    AdPlatform::hide_banner("big");
    // Hiding clears only the visible flag; the banner stays loaded and can be shown again without
    // a new request.
    EXPECT_FALSE(AdPlatform::banner("big")->visible);
    EXPECT_TRUE(AdPlatform::banner("big")->loaded);
    AdPlatform::show_banner("big");
    EXPECT_TRUE(AdPlatform::banner("big")->visible);

    // Asking again for a unit moves it instead of adding a second banner.
    AdPlatform::hide_banner("big");
    // The banner was hidden just before, so finding it visible below shows that a repeated request
    // also reveals it. It keeps its first place in the list.
    AdPlatform::request_banner("big", BannerPosition::TopRight, 320, 50);
    ASSERT_EQ(AdPlatform::banners().size(), 2u);
    EXPECT_EQ(AdPlatform::banners()[0].unit, "big");
    EXPECT_EQ(AdPlatform::banners()[0].position, BannerPosition::TopRight);
    EXPECT_TRUE(AdPlatform::banners()[0].visible);

    AdPlatform::destroy_banner("big");
    EXPECT_EQ(AdPlatform::banner("big"), std::nullopt);
    ASSERT_EQ(AdPlatform::banners().size(), 1u);

    // From here each call is refused: three name a unit that has no banner, and the last has an
    // empty unit. The list must still hold only b2.
    AdPlatform::show_banner("never");
    AdPlatform::hide_banner("big");
    AdPlatform::destroy_banner("big");
    AdPlatform::request_banner("", BannerPosition::TopLeft, 320, 50);
    EXPECT_EQ(AdPlatform::banners().size(), 1u);
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "ad request_banner big top_left 300x250",
                           "ad request_banner b2 top_right 320x50",
                           "ad hide_banner big",
                           "ad show_banner big",
                           "ad hide_banner big",
                           "ad request_banner big top_right 320x50",
                           "ad destroy_banner big",
                           "ad ignored show_banner never (no banner)",
                           "ad ignored hide_banner big (no banner)",
                           "ad ignored destroy_banner big (no banner)",
                           "ad ignored request_banner (no unit)",
                       }));
}

TEST_F(AdPlatformTest, InterstitialShowsOnlyWhenLoadedAndShowingConsumesIt) {
    initialised();
    // Showing reports failure through its return value and leaves the screen empty when nothing
    // was loaded.
    EXPECT_FALSE(AdPlatform::show_interstitial("sel"));
    EXPECT_EQ(AdPlatform::interstitial_showing(), std::nullopt);

    AdPlatform::request_interstitial("sel");
    AdPlatform::request_interstitial("end");
    EXPECT_TRUE(AdPlatform::interstitial_loaded("sel"));
    EXPECT_TRUE(AdPlatform::show_interstitial("sel"));
    EXPECT_EQ(AdPlatform::interstitial_showing(), "sel");
    // The load is used up at the moment of showing, not at closing, and only for the unit shown.
    EXPECT_FALSE(AdPlatform::interstitial_loaded("sel"));
    EXPECT_TRUE(AdPlatform::interstitial_loaded("end"));
    EXPECT_FALSE(AdPlatform::show_interstitial("sel"));  // used up
    // The refused second show leaves the one already on screen in place.
    EXPECT_EQ(AdPlatform::interstitial_showing(), "sel");

    // Loaded and showing are separate states, so a unit can be loaded again while it is on screen,
    // and that load survives the close.
    AdPlatform::request_interstitial("sel");  // the reload after a show
    AdPlatform::close_interstitial();
    EXPECT_EQ(AdPlatform::interstitial_showing(), std::nullopt);
    EXPECT_TRUE(AdPlatform::show_interstitial("sel"));
    // No close comes first: sel is simply replaced, and the log has no close line for it.
    EXPECT_TRUE(AdPlatform::show_interstitial("end"));  // the newer one takes the screen
    EXPECT_EQ(AdPlatform::interstitial_showing(), "end");
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "ad ignored show_interstitial sel (not loaded)",
                           "ad request_interstitial sel",
                           "ad request_interstitial end",
                           "ad show_interstitial sel",
                           "ad ignored show_interstitial sel (not loaded)",
                           "ad request_interstitial sel",
                           "ad close_interstitial sel",
                           "ad show_interstitial sel",
                           "ad show_interstitial end",
                       }));
}

TEST_F(AdPlatformTest, RewardedVideo) {
    initialised();
    AdPlatform::request_rewarded("reward", 99999.0, 99999.0);
    EXPECT_TRUE(AdPlatform::rewarded_loaded("reward"));
    // The two numbers given with the request are kept as a pair, in the order they were passed.
    EXPECT_EQ(AdPlatform::last_rewarded_location(), std::make_pair(99999.0, 99999.0));
    // An empty unit is refused with its own reason, "no unit", rather than "not loaded".
    EXPECT_FALSE(AdPlatform::show_rewarded(""));
    EXPECT_TRUE(AdPlatform::show_rewarded("reward"));
    EXPECT_EQ(AdPlatform::rewarded_showing(), "reward");
    // The first show consumed the load, so showing again needs a new request, as with
    // interstitials.
    EXPECT_FALSE(AdPlatform::show_rewarded("reward"));
    // Takes no unit; the log line names the one that was showing.
    AdPlatform::close_rewarded();
    EXPECT_EQ(AdPlatform::rewarded_showing(), std::nullopt);
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "ad request_rewarded reward 99999,99999",
                           "ad ignored show_rewarded (no unit)",
                           "ad show_rewarded reward",
                           "ad ignored show_rewarded reward (not loaded)",
                           "ad close_rewarded reward",
                       }));
}

TEST_F(AdPlatformTest, SetUpCallsAreTakenBeforeInitialisationAndStored) {
    // These three calls are accepted before initialise, unlike the ad requests, and their values
    // can still be read after it.
    AdPlatform::configure_video_network_a("app-a", {"z-banner", "z-inter", "z-reward"});
    AdPlatform::configure_video_network_b("game-b");
    AdPlatform::load_plugins({"b1", "b2", "big"}, {"end", "exit"}, {"reward"});
    AdPlatform::initialise("manager-unit");
    step();
    // Must come after the step, since this report is refused until initialisation completes.
    AdPlatform::report_application_open();
    EXPECT_EQ(AdPlatform::video_networks().network_a_app_id, "app-a");
    EXPECT_EQ(AdPlatform::video_networks().network_a_zones.size(), 3u);
    EXPECT_EQ(AdPlatform::video_networks().network_b_game_id, "game-b");
    EXPECT_EQ(AdPlatform::plugins().interstitials, (std::vector<std::string>{"end", "exit"}));
    // The two adjacent literals in the load_plugins entry join into one string, so the list has
    // six entries.
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "ad configure_video_network_a app-a zones z-banner,z-inter,z-reward",
                           "ad configure_video_network_b game-b",
                           "ad load_plugins banners b1,b2,big interstitials end,exit rewarded "
                           "reward",
                           "ad initialise manager-unit",
                           "ad initialised manager-unit",
                           "ad report_application_open",
                       }));
}

TEST_F(AdPlatformTest, AnalyticsCheckCompletesOnTheNextFrame) {
    bool done = false;
    // The ad platform is not initialised in this test; the analytics check completes without it.
    Analytics::check_dependencies([&] {
        done = true;
        // Collection is switched on from inside the callback, so its line must follow the
        // "dependencies available" line.
        Analytics::set_collection_enabled(true);
    });
    EXPECT_FALSE(done);
    step();
    EXPECT_TRUE(done);
    EXPECT_TRUE(Analytics::collection_enabled());
    EXPECT_EQ(events_, (std::vector<std::string>{"analytics check_dependencies",
                                                 "analytics dependencies available",
                                                 "analytics collection on"}));
    Analytics::set_collection_enabled(false);
    EXPECT_EQ(events_.back(), "analytics collection off");
}

}  // namespace
