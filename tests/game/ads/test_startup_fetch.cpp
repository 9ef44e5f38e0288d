// The start-up component and the fetch: the shipped copy, the remote document, the resource
// copy, offline starts, repeated completions and repeated visits, the desktop and android
// readings, and a start-up scene left early.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/ads/ads_fixture.hpp"

namespace {

using namespace ads_test;
using WexAdSdk::AdIDs;
using WexAdSdk::QuorvaneAds;
using WexAdSdk::UtilsWexSdk;

// Gives each start-up three possible sources whose values carry the prefixes "shipped", "remote"
// and "resource". The prefix found in the banner id afterwards tells which source was applied
// last, and that is how most of the tests reach their verdict.
class StartupFetch : public AdsFixture {
  protected:
    // The base set-up runs first, then the default sources are laid out. The shipped copy names
    // the local server as its remote address, and a test must still give /cfg.xml an answer if it
    // wants the fetch to succeed.
    void SetUp() override {
        AdsFixture::SetUp();
        remote_url = server.url("/cfg.xml");
        ship(document(full_entry("shipped", remote_url)));
        write_file(resources_dir() + "/" + kBundle + ".xml",
                   document(full_entry("resource", "http://127.0.0.1:1/unused")));
    }

    // Creates a fresh object with the component on it. No frame is stepped here, so a caller can
    // check what happens at once before calling step().
    GameStartScript& start() {
        engine::Object& o = make_object("GameStart");
        return *o.add_component<GameStartScript>();
    }
    // Waits for the flag that marks the ad layer as ready. It is also set after a fallback to the
    // resource copy, so true does not mean that the remote document was used.
    bool fetch_done() {
        return run_until([] { return QuorvaneAds::quorvaneAdsSdk_initialized; });
    }
    std::string shipped_path() const { return streaming_dir() + "/" + kBundle + ".xml"; }

    // Kept as a member because the remote documents served by the tests repeat the same address.
    std::string remote_url;
};

TEST_F(StartupFetch, OnlineStartReadsShippedCopyThenRemoteDocumentSilently) {
    server.set("/cfg.xml", 200, document(full_entry("remote", remote_url)));
    GameStartScript& gs = start();
    // No frame has been stepped yet: the store keys, the file path and the survival over scene
    // loads must all be in place as soon as the component is added.
    EXPECT_EQ(engine::store().get_string("BundleIdentifier"), kBundle);
    EXPECT_EQ(engine::store().get_string("PrivacyPolicy"), "http://127.0.0.1:1/privacy");
    EXPECT_EQ(engine::store().get_string("MoreApps"), "http://127.0.0.1:1/store");
    EXPECT_EQ(gs.filePath, shipped_path());
    EXPECT_TRUE(gs.object().survives_load());

    step();  // the shipped copy is read a frame later
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");
    // The address to fetch comes out of the shipped copy, so that copy has to be read before the
    // fetch can begin.
    EXPECT_EQ(GameStartScript::xmlURL, remote_url);
    EXPECT_TRUE(engine::Platform::screen_sleep_never());
    EXPECT_EQ(AdIDs::AppName, "Test Sniper");
    EXPECT_EQ(AdIDs::AppBundleID, "1");

    ASSERT_TRUE(fetch_done());
    // The remote value has replaced the shipped one that was checked a few lines above.
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "remote-banner");
    EXPECT_EQ(engine::store().get_string("StartAppID"), "remote-startapp");
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage(), "http://h/a.png");
    EXPECT_EQ(server.hits("/cfg.xml"), 1);
    // With the debug switch off the ad layer writes nothing; only the reading's own line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"full name" + shipped_path()});
}

TEST_F(StartupFetch, OfflineStartKeepsTheShippedValues) {
    // Must be set before start(). The local server is still running, so the zero hits below show
    // that no request was tried, not that one failed.
    engine::set_reachability_override(false);
    start();
    step(5);
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");
    EXPECT_EQ(AdIDs::UnityAdID, "shipped-game");
    EXPECT_EQ(log.count("WEX SDK::Internet not Available. Dont Expect any ads."), 1);
    EXPECT_TRUE(QuorvaneAds::HaltEverything);
    // An online start stores this key once its document is applied. Here the shipped ids are set
    // but the key stays absent.
    EXPECT_FALSE(engine::store().has_key("StartAppID"));
    EXPECT_FALSE(QuorvaneAds::quorvaneAdsSdk_initialized);
    EXPECT_EQ(server.total_hits(), 0);
    // The keys are written offline too.
    EXPECT_EQ(engine::store().get_string("BundleIdentifier"), kBundle);
}

// Every way the fetch can fail ends with the resource copy.
TEST_F(StartupFetch, FailedFetchFallsBackToTheResourceCopy) {
    struct Case {
        const char* what;
        // Run after the SetUp() of its own round, so it can change the server's answer or replace
        // the shipped copy before start() reads it.
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"HTTP 404 with a valid document",
         [this] { server.set("/cfg.xml", 404, document(full_entry("remote", remote_url))); }},
        {"HTTP 500", [this] { server.set("/cfg.xml", 500, "oops"); }},
        {"a placeholder page containing site-info",
         [this] {
             // A good document with status 200, refused solely because the text contains the
             // marker.
             server.set("/cfg.xml", 200,
                        document(full_entry("remote", remote_url)) + "<!-- site-info -->");
         }},
        {"a scheme other than http and https",
         [this] { ship(document(full_entry("shipped", "file:///etc/passwd"))); }},
        {"nobody listening",
         [this] { ship(document(full_entry("shipped", "http://127.0.0.1:1/x"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh state. The order matters: SetUp() ships the default copy, arrange()
        // may replace it, and start() then reads whichever is there.
        SetUp();
        c.arrange();
        start();
        // The layer still becomes ready after a failed fetch, because the resource copy completes
        // the start-up instead.
        ASSERT_TRUE(fetch_done());
        EXPECT_EQ(AdIDs::_bannerAdUnitId, "resource-banner");
        EXPECT_EQ(engine::store().get_string("StartAppID"), "resource-startapp");
        TearDown();
    }
}

TEST_F(StartupFetch, SiteInfoIsCaseSensitiveAndAnEmptyBodyIsParsed) {
    allow_error_lines("routine ended: configuration document is not well formed");
    // Differs from the refused placeholder only in its capitals, so the document must be accepted.
    server.set("/cfg.xml", 200, document(full_entry("remote", remote_url)) + "<!-- Site-Info -->");
    start();
    ASSERT_TRUE(fetch_done());
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "remote-banner");

    // An empty answer is a document, not a missing one: its parse fails, the resource copy is
    // not tried and the layer stays uninitialised.
    TearDown();
    SetUp();
    server.set("/cfg.xml", 200, "");
    start();
    // Waits on isDataRead and not on fetch_done(), because the initialised flag is expected to
    // stay false here and that wait could not succeed.
    ASSERT_TRUE(run_until([] { return QuorvaneAds::isDataRead; }));
    settle();
    EXPECT_FALSE(QuorvaneAds::quorvaneAdsSdk_initialized);
    // Neither "remote" nor "resource": the values read from the shipped copy remain in force.
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");
}

TEST_F(StartupFetch, SecondCompletionChangesNothing) {
    server.set("/cfg.xml", 200, document(full_entry("remote", remote_url)));
    GameStartScript& gs = start();
    ASSERT_TRUE(fetch_done());
    // The messages counted below belong to the debug output, so the switch must be on before the
    // late calls. Clearing the log then leaves only their lines to count.
    UtilsWexSdk::isDebugOn = true;
    log.clear();
    // Both completion handlers are called by hand after the fetch has finished, once with a new
    // document and once with a failure. The "late" prefix would show up in the banner id if it
    // were applied.
    gs.NetworkCallSuccess(document(full_entry("late", remote_url)));
    gs.NetworkCallFailure("No Ad File Found");
    // The two messages differ only in the trailing dots, and each is expected exactly once for the
    // two calls.
    EXPECT_EQ(log.count("Data Already Set..."), 1);
    EXPECT_EQ(log.count("Data Already Set"), 1);
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "remote-banner");
}

TEST_F(StartupFetch, ALaterVisitWritesTheKeysAndReadsNothing) {
    server.set("/cfg.xml", 200, document(full_entry("remote", remote_url)));
    start();
    ASSERT_TRUE(fetch_done());
    // An empty store, so the keys found below can only have been written by the second visit and
    // not left over from the first.
    engine::set_store(engine::make_memory_store());
    log.clear();
    GameStartScript& second = start();
    // The first visit read its copy after one frame, so five frames are ample for an unwanted
    // second reading to show itself.
    step(5);
    EXPECT_EQ(engine::store().get_string("BundleIdentifier"), kBundle);
    EXPECT_EQ(engine::store().get_string("MoreApps"), "http://127.0.0.1:1/store");
    EXPECT_TRUE(log.lines().empty());
    // The single hit is the first visit's; the count is not reset in between.
    EXPECT_EQ(server.hits("/cfg.xml"), 1);
    // Nothing runs on it, so it need not outlive its scene.
    EXPECT_FALSE(second.object().survives_load());
}

TEST_F(StartupFetch, DesktopReadsEveryMatchingFileButSkipsMetaNames) {
    // The folder name contains "meta" on purpose, so a filter that looked at the full path would
    // skip the right file as well.
    const std::string nested = root_dir() + "/metadata/streaming";
    std::filesystem::create_directories(nested);
    engine::Platform::set_streaming_assets_dir(nested);
    const std::string doc = document(full_entry("shipped", "http://127.0.0.1:1/x"));
    write_file(nested + "/" + kBundle + ".xml", WexAdSdk::StringCipher::Encrypt(doc, kPassPhrase));
    // Has the bundle name in it but is no cipher text, so reading it would fail. The next file
    // lacks the bundle name altogether.
    write_file(nested + "/" + kBundle + ".xml.meta", "not a cipher text");
    write_file(nested + "/other.xml", "not ours");
    engine::set_reachability_override(false);  // no fetch: only the readings matter here
    start();
    step(3);
    // "meta" in the folder's path does not count, only in the file's name.
    EXPECT_EQ(log.count("full name" + nested + "/" + kBundle + ".xml"), 1);
    // Counts reading lines for any file, where rfind(text, 0) == 0 means "starts with". Together
    // with the count above it proves that the one file read was the right one.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return l.rfind("full name", 0) == 0; }),
              1);
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");
}

TEST_F(StartupFetch, AndroidReadsTheShippedCopyAFrameLater) {
    engine::Platform::set_android(true);
    engine::set_reachability_override(false);
    start();
    // Still empty straight after the start, because the reading waits for the next frame.
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "");
    step();
    EXPECT_TRUE(log.contains("inside else statement"));
    EXPECT_TRUE(log.contains("before parsing"));
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "shipped-banner");

    // A missing copy: the error line, and nothing else of the ad layer starts.
    TearDown();
    SetUp();
    engine::Platform::set_android(true);
    // Removed after SetUp(), which has just shipped it, and before start() looks for it.
    std::filesystem::remove(shipped_path());
    start();
    step(3);
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("file error.", 0), 0u) << log.lines()[0];
    // An offline start sets this flag, so false shows that the start-up ended before it got that
    // far.
    EXPECT_FALSE(QuorvaneAds::HaltEverything);
    EXPECT_FALSE(engine::Platform::screen_sleep_never());
    EXPECT_EQ(server.total_hits(), 0);
}

TEST_F(StartupFetch, AWrongPassPhraseStopsTheStartUpAndIsNeverLogged) {
    allow_error_lines("routine ended: cipher text does not decrypt");
    // Changed after SetUp() has shipped the copy under the right phrase, so the start tries to
    // decrypt it with a different one.
    AdIDs::Cipher_Passwords = "Wrong0PassPhrase";
    start();
    step(3);
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "");
    EXPECT_FALSE(engine::Platform::screen_sleep_never());
    EXPECT_EQ(server.total_hits(), 0);
    // Goes through every line, the permitted error line included, and looks for the right phrase
    // as well as the wrong one.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Wrong0PassPhrase"), std::string::npos) << line;
        EXPECT_EQ(line.find(kPassPhrase), std::string::npos) << line;
    }
}

TEST_F(StartupFetch, TheFetchFinishesWhenTheStartUpSceneIsLeftAtOnce) {
    server.set("/cfg.xml", 200, document(full_entry("remote", remote_url)));
    load_scene_text("objects:\n  - name: Startup\n    components:\n      - GameStartScript\n",
                    "startup");
    // No frame is stepped between the two loads, so the start-up scene is replaced before its
    // first step().
    load_scene_text("objects:\n  - name: Menu\n", "menu");
    ASSERT_TRUE(fetch_done());
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "remote-banner");
    // The start-up object is still there after its scene was replaced; surviving the load is what
    // lets the fetch run to its end.
    EXPECT_NE(rt().find_path("Startup"), nullptr);
}

}  // namespace

namespace {

// A plain TEST without the fixture, so it has to restore the shared settings itself at the end.
TEST(GameSettingsFile, LoadsTheBuildSettingsAndKeepsThePassPhraseOffTheConsole) {
    const GameSettings& s =
        load_game_settings(std::string(RIDGELINE_SOURCE_DIR) + "/content/config/settings.yaml");
    EXPECT_EQ(s.bundle_identifier, "com.ridgeline.sniper");
    EXPECT_FALSE(s.app_name.empty());
    // Compares the last 12 characters, the length of "moreadicons/". A shorter address would make
    // the subtraction wrap round and substr throw.
    EXPECT_EQ(s.icon_base_url.substr(s.icon_base_url.size() - 12), "moreadicons/");
    EXPECT_TRUE(WexAdSdk::AdIDs::is_valid_pass_phrase(WexAdSdk::AdIDs::Cipher_Passwords));

    const engine::TypeInfo* view = engine::TypeRegistry::global().find("AdIDs");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->find_field("_bannerAdUnitId"), nullptr);
    // The type is registered and its other field can be found, so the null result means that this
    // one field is kept out of the view.
    EXPECT_EQ(view->find_field("Cipher_Passwords"), nullptr);

    const std::string broken = std::string(RIDGELINE_BINARY_DIR) + "/test_game_ads_settings.yaml";
    ads_test::write_file(broken, "bundle_identifier: a.b\ncipher_pass_phrase: Tq7Lm2Xc9Vb4Nz1K\n");
    EXPECT_THROW(load_game_settings(broken), WexAdSdk::SettingsError);
    // The loads work on static state, so both the ad ids and the settings go back to their
    // defaults for the tests that follow.
    WexAdSdk::AdIDs::reset();
    game_settings() = GameSettings{};
}

}  // namespace
