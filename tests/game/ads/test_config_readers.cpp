// Both readers of the configuration document: what each entry sets, in which order a failure
// stops them, the store writes of the SDK reader, and the doctype difference between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/ad_statics.hpp"
#include "game/ads/startup_reader.hpp"

namespace {

using namespace WexAdSdk;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// A complete entry; the six scrambled values unscramble to "banner-01", "inter-001", ...
Attrs full_entry() {
    // Scrambled with decryptID, which undoes itself when the reader applies it again. PackageE is
    // present but empty, which is different from absent. Tests derive their variants from this
    // entry with with() and without().
    return {{"AdmobBanner", QuorvaneAds::decryptID("banner-01")},
            {"AdmobInter", QuorvaneAds::decryptID("inter-001")},
            {"LeadboltAppTrackerID", QuorvaneAds::decryptID("leadbolt-1")},
            {"HeyZapPublisherKey", QuorvaneAds::decryptID("heyzap-1")},
            {"GoogleAnalyticsID", QuorvaneAds::decryptID("analytics")},
            {"StartApp", QuorvaneAds::decryptID("startapp-1")},
            {"BackFillEnabled", "true"},
            {"PackageA", "http://h/a.png"},
            {"PackageB", "http://h/b.png"},
            {"PackageC", "http://h/c.png"},
            {"PackageD", "http://h/d.png"},
            {"PackageE", ""},
            {"UnityAdID", "game-1"},
            {"ShowNewVersionDialog", "0"},
            {"ShowMiniAdIconOnGameStart", "1"},
            {"LoadingWaitTimeOnGameStart", "3"},
            {"ForceDownloadNewGameOnCancelButtonClick", "0"},
            {"EnableDelayForbuttonsOnDialogs", "1"},
            {"EnableDelayForLevelSelectionLoadingPanel", "0"},
            {"ShowBigBannerOnGameStart", "1"},
            {"ShowBigBannerOnMainMenu", "0"},
            {"AdMobAppID", "app-1"},
            {"_bannerAdUnitId", "unit-banner"},
            {"_bannerAdUnit2Id", "unit-banner2"},
            {"_BigBannerAdUnitId", "unit-big"},
            {"_interstitialOnSelectionId", "unit-sel"},
            {"_interstitialOnGpEndId", "unit-end"},
            {"_interstitialOnExit", "unit-exit"},
            {"_VideoOnRewardId", "unit-video"},
            {"_NativeAdID", "unit-native"},
            {"AdcolonyAppID_Android", "ac-app"},
            {"AdcolonyBannerID", "ac-z1"},
            {"AdcolonyInterstitialID", "ac-z2"},
            {"AdcolonyRewardedVideoID", "ac-z3"},
            {"_LevelSelectionId", "unit-level"},
            {"_ModeSelectionId", "unit-mode"},
            {"_SingleVSMultiplayerId", "unit-players"},
            {"SnapAndroidAppID", "snap-1"},
            {"xmlURL", "http://127.0.0.1:8765/ads_config.xml"}};
}

// Changes the value in place if the name exists, because the same attribute twice in one element
// would make the XML malformed. The argument is a copy, so calls can be nested.
Attrs with(Attrs a, const std::string& name, const std::string& value) {
    for (auto& [k, v] : a) {
        if (k == name) {
            v = value;
            return a;
        }
    }
    a.emplace_back(name, value);
    return a;
}

// A name that is not in the entry changes nothing and raises no error, so a misspelt name would
// quietly test a complete entry.
Attrs without(Attrs a, const std::string& name) {
    std::erase_if(a, [&](const auto& kv) { return kv.first == name; });
    return a;
}

// Values are not escaped. The entity test relies on this to put references such as &amp; into an
// attribute.
std::string entry_xml(const Attrs& a) {
    std::string s = "  <IDs";
    for (const auto& [k, v] : a) s += " " + k + "=\"" + v + "\"";
    return s + "/>\n";
}

// The prolog goes between the XML declaration and the root element, the place where a DOCTYPE must
// stand.
std::string document(const std::vector<Attrs>& entries, const std::string& prolog = "") {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + prolog + "<Config>\n";
    for (const auto& e : entries) s += entry_xml(e);
    // This element comes last and has a UnityAdID too; a reader that did not check the element
    // name would end up with "ignored".
    return s + "  <Other UnityAdID=\"ignored\"/>\n</Config>\n";
}

class ConfigReaders : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_ad_statics();
        engine::set_store(engine::make_memory_store());
    }
    // Leaves clean statics and an empty store for the tests of other suites. Tests also call SetUp
    // in the middle to start over.
    void TearDown() override { SetUp(); }

    // Calls the parser directly and so passes by the rule of setDataObj that only the first
    // document counts; a test can read several in a row.
    static void sdk_read(const std::string& doc) { QuorvaneAds::temp_parsingxml(doc); }
    // The address is lost when parsing throws, so the test that checks it after a failure calls
    // parse_startup_document itself.
    static std::string startup_read(const std::string& doc) {
        std::string url;
        parse_startup_document(doc, url);
        return url;
    }
    static engine::Store& store() { return engine::store(); }
};

TEST_F(ConfigReaders, SdkReaderFillsEveryField) {
    sdk_read(document({full_entry()}));
    EXPECT_EQ(AdIDs::AdmobBannerID, "banner-01");
    EXPECT_EQ(AdIDs::AdmobInterID, "inter-001");
    EXPECT_EQ(AdIDs::LeadboltAppTrackerID, "leadbolt-1");
    EXPECT_EQ(AdIDs::HeyZapPublisherKey, "heyzap-1");
    EXPECT_EQ(AdIDs::GoogleAnalyticsID, "analytics");
    EXPECT_EQ(AdIDs::StartAppID, "startapp-1");
    EXPECT_EQ(AdIDs::UnityAdID, "game-1");
    EXPECT_EQ(AdIDs::LoadingWaitTimeOnGameStart, "3");
    EXPECT_EQ(AdIDs::ShowBigBannerOnMainMenu, "0");
    EXPECT_EQ(AdIDs::AdMobAppID, "app-1");
    EXPECT_EQ(AdIDs::_NativeAdID, "unit-native");
    EXPECT_EQ(AdIDs::_AdcolonyRewardedVideoID, "ac-z3");
    EXPECT_EQ(AdIDs::_SnapAndroidAppID, "snap-1");
    // The entry has no attribute of either name, and both stay unset rather than empty.
    EXPECT_FALSE(AdIDs::FlurryID.has_value());
    EXPECT_FALSE(AdIDs::PackageName.has_value());
    // The list ends with a single star after PackageD; the empty PackageE adds no second one.
    EXPECT_EQ(QuorvaneAds::CrossPromoPackages,
              "http://h/a.png*http://h/b.png*http://h/c.png*http://h/d.png*");
    EXPECT_EQ(QuorvaneAds::PackageD, "http://h/d.png");
    EXPECT_EQ(QuorvaneAds::xmlURL, "http://127.0.0.1:8765/ads_config.xml");
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage(), "http://h/a.png");
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage5(), "");
    EXPECT_EQ(store().get_string("StartAppID", "unset"), "startapp-1");
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store().get_int("EnableDelayForbuttonsOnDialogs", -1), 1);
    EXPECT_EQ(store().get_int("EnableDelayForLevelSelectionLoadingPanel", -1), 0);
}

// The second entry replaces only what it carries. Its two changed units win, while the two
// attributes removed from it keep the values of the first entry. The empty PackageC also replaces
// the earlier address, because empty counts as present.
TEST_F(ConfigReaders, LaterEntryWinsAttributeByAttribute) {
    Attrs second = without(without(full_entry(), "AdMobAppID"), "_bannerAdUnit2Id");
    second = with(with(second, "UnityAdID", "game-2"), "_bannerAdUnitId", "unit-banner-second");
    second = with(second, "PackageC", "");
    for (bool sdk : {true, false}) {
        SCOPED_TRACE(sdk ? "SDK reader" : "start-up reader");
        // Starts over for each reader, so the start-up reader cannot pass on values left by the
        // SDK reader.
        SetUp();
        const std::string doc = document({full_entry(), second});
        // The cast gives both branches the type void, which the conditional operator needs here
        // since startup_read returns a string.
        sdk ? sdk_read(doc) : (void)startup_read(doc);
        EXPECT_EQ(AdIDs::UnityAdID, "game-2");
        EXPECT_EQ(AdIDs::_bannerAdUnitId, "unit-banner-second");
        EXPECT_EQ(AdIDs::AdMobAppID, "app-1");  // optional, absent from the second entry
        EXPECT_EQ(AdIDs::_bannerAdUnit2Id, "unit-banner2");
        // The start-up reader does not fill the package slots, so this holds for the SDK reader
        // only.
        if (sdk) {
            EXPECT_EQ(QuorvaneAds::getaddsurlpackage3(), "");
        }
    }
}

// Any lower-case t switches it on: "it is" counts as on, while "True" has only a capital T and
// counts as off.
TEST_F(ConfigReaders, BackfillIsOnWhenTheValueHasALowerCaseT) {
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"True", false},  {"TRUE", false},
                                                  {"1", false},   {"false", false}, {"it is", true},
                                                  {"", false}};
    for (const auto& [value, on] : cases) {
        // Set to the opposite of the expected result first, so a reader that left the flag alone
        // would fail.
        QuorvaneAds::isBackFilledEnabled = !on;
        sdk_read(document({with(full_entry(), "BackFillEnabled", value)}));
        EXPECT_EQ(QuorvaneAds::isBackFilledEnabled, on) << '"' << value << '"';
    }
}

// Only the exact text "1" is stored as 1; "true" and " 1" are stored as 0, and an absent attribute
// writes no key at all.
TEST_F(ConfigReaders, DelaySwitchesGoToTheStoreOnlyFromTheSdkReader) {
    struct Case {
        std::optional<std::string> value;
        std::optional<int> stored;
    };
    const Case cases[] = {{"1", 1}, {"true", 0}, {"0", 0}, {" 1", 0}, {std::nullopt, std::nullopt}};
    for (const char* key :
         {"EnableDelayForbuttonsOnDialogs", "EnableDelayForLevelSelectionLoadingPanel"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + " = " + c.value.value_or("(absent)"));
            SetUp();
            const Attrs entry =
                c.value ? with(full_entry(), key, *c.value) : without(full_entry(), key);
            // Runs first on the empty store, so a key found afterwards could only have come from
            // this reader.
            startup_read(document({entry}));
            EXPECT_FALSE(store().has_key(key));
            sdk_read(document({entry}));
            if (c.stored) {
                EXPECT_EQ(store().get_int(key, -1), *c.stored);
            } else {
                EXPECT_FALSE(store().has_key(key));
            }
        }
    }
}

// AdmobBanner is read before the fields checked here. The marker "before" shows that they were not
// touched, not even cleared.
TEST_F(ConfigReaders, SdkReaderStopsAtTheFirstAbsentRequiredAttribute) {
    AdIDs::UnityAdID = "before";
    AdIDs::_bannerAdUnitId = "before";
    try {
        sdk_read(document({without(full_entry(), "AdmobBanner")}));
        FAIL() << "no error";
    } catch (const ConfigDocumentError& e) {
        EXPECT_EQ(e.attribute(), "AdmobBanner");
    }
    EXPECT_FALSE(AdIDs::AdmobBannerID.has_value());
    EXPECT_FALSE(AdIDs::StartAppID.has_value());
    EXPECT_EQ(AdIDs::UnityAdID, "before");
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "before");
    EXPECT_FALSE(store().has_key("StartAppID"));

    // Missing part-way: what came before in the entry stays set, nothing after it.
    SetUp();
    // Fails part-way through the units. The field for _interstitialOnGpEndId, read earlier, is
    // set, while the one for _VideoOnRewardId and the package slots are not. The delay switches
    // are already in the store by then, but StartAppID is not, since that is written only once the
    // whole document has been read.
    EXPECT_THROW(sdk_read(document({without(full_entry(), "_interstitialOnExit")})),
                 ConfigDocumentError);
    EXPECT_EQ(AdIDs::StartAppID, "startapp-1");
    EXPECT_EQ(AdIDs::UnityAdID, "game-1");
    EXPECT_EQ(AdIDs::_interstitialOnGpEndId, "unit-end");
    EXPECT_EQ(AdIDs::_VideoOnRewardId, "");
    EXPECT_EQ(QuorvaneAds::PackageA, "");
    EXPECT_FALSE(QuorvaneAds::getaddsurlpackage().has_value());
    EXPECT_EQ(store().get_int("EnableDelayForbuttonsOnDialogs", -1), 1);
    EXPECT_FALSE(store().has_key("StartAppID"));
}

// A failure undoes nothing. The second entry has already replaced UnityAdID when its missing
// _NativeAdID stops the reader, and the package slots of the first entry remain. StartAppID waits
// for the end of the document and is never stored.
TEST_F(ConfigReaders, SecondEntryFailureKeepsTheFirstEntry) {
    EXPECT_THROW(sdk_read(document({full_entry(), without(with(full_entry(), "UnityAdID", "game-2"),
                                                          "_NativeAdID")})),
                 ConfigDocumentError);
    EXPECT_EQ(AdIDs::UnityAdID, "game-2");
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage2(), "http://h/b.png");
    EXPECT_FALSE(store().has_key("StartAppID"));
}

// The address comes back through the out argument; the static xmlURL belongs to the SDK reader and
// stays empty, as do the scrambled identifiers, the packages and the store.
TEST_F(ConfigReaders, StartupReaderReadsItsOwnListOnly) {
    EXPECT_EQ(startup_read(document({full_entry()})), "http://127.0.0.1:8765/ads_config.xml");
    EXPECT_EQ(AdIDs::UnityAdID, "game-1");
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "unit-banner");
    EXPECT_EQ(AdIDs::ShowMiniAdIconOnGameStart, "1");
    EXPECT_EQ(AdIDs::_SnapAndroidAppID, "snap-1");
    EXPECT_FALSE(AdIDs::AdmobBannerID.has_value());
    EXPECT_FALSE(AdIDs::StartAppID.has_value());
    EXPECT_FALSE(QuorvaneAds::CrossPromoPackages.has_value());
    EXPECT_TRUE(QuorvaneAds::xmlURL.empty());
    EXPECT_FALSE(store().has_key("StartAppID"));
    // Scrambled attributes and packages are not required by it.
    Attrs bare = full_entry();
    for (const char* n : {"AdmobBanner", "StartApp", "BackFillEnabled", "PackageA", "PackageE"}) {
        bare = without(bare, n);
    }
    EXPECT_NO_THROW(startup_read(document({bare})));
}

// xmlURL is read before any field. Without it the caller's address keeps its old text and nothing
// is set.
TEST_F(ConfigReaders, StartupReaderFailsFirstOnXmlUrl) {
    std::string url = "kept";
    try {
        parse_startup_document(document({without(full_entry(), "xmlURL")}), url);
        FAIL() << "no error";
    } catch (const ConfigDocumentError& e) {
        EXPECT_EQ(e.attribute(), "xmlURL");
    }
    EXPECT_EQ(url, "kept");
    EXPECT_FALSE(AdIDs::UnityAdID.has_value());

    // Here xmlURL is present, so the address is already handed over when the missing unit throws:
    // a caller can hold a usable address after a failure. Units read before the missing one are
    // set, and later ones stay empty.
    EXPECT_THROW(
        parse_startup_document(document({without(full_entry(), "_BigBannerAdUnitId")}), url),
        ConfigDocumentError);
    EXPECT_EQ(url, "http://127.0.0.1:8765/ads_config.xml");
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "unit-banner");
    EXPECT_EQ(AdIDs::_interstitialOnSelectionId, "");
}

// The start-up reader refuses a document with any of these three DOCTYPE forms, and does so before
// it sets a field; the SDK reader accepts the same text.
TEST_F(ConfigReaders, DoctypeFailsTheStartupReaderOnly) {
    const std::string doc = document({full_entry()}, "<!DOCTYPE Config [<!ELEMENT Config ANY>]>\n");
    EXPECT_THROW(startup_read(doc), ConfigDocumentError);
    EXPECT_FALSE(AdIDs::UnityAdID.has_value());
    // Read after the start-up reader has failed, so UnityAdID can only come from this call.
    EXPECT_NO_THROW(sdk_read(doc));
    EXPECT_EQ(AdIDs::UnityAdID, "game-1");
    // A plain DOCTYPE without a subset, and one naming an external DTD that is never fetched.
    for (const char* prolog :
         {"<!DOCTYPE Config>\n", "<!DOCTYPE Config SYSTEM \"http://127.0.0.1:9/x.dtd\">\n"}) {
        EXPECT_THROW(startup_read(document({full_entry()}, prolog)), ConfigDocumentError) << prolog;
        EXPECT_NO_THROW(sdk_read(document({full_entry()}, prolog))) << prolog;
    }
}

// References to entities declared in the document must come through as literal text, while the
// references built into XML are still resolved.
TEST_F(ConfigReaders, EntityDefinitionsAreNeverExpanded) {
    std::string subset = "<!DOCTYPE Config [\n<!ENTITY lol \"lollollollollollollollollollol\">\n";
    // Each level refers ten times to the one below, and level 1 to the plain lol. Full expansion
    // of &lol9; would give 10^9 copies of the base text, so the test would not end in reasonable
    // time if the parser expanded it.
    for (int i = 1; i <= 9; ++i) {
        subset += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            subset += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        subset += "\">\n";
    }
    // An external entity that names a local file; the expected value "&ext;" shows that no file
    // content takes its place.
    subset += "<!ENTITY ext SYSTEM \"file:///etc/passwd\">\n]>\n";
    sdk_read(document({with(with(full_entry(), "UnityAdID", "&lol9;"), "_NativeAdID", "&ext;")},
                      subset));
    EXPECT_EQ(AdIDs::UnityAdID, "&lol9;");
    EXPECT_EQ(AdIDs::_NativeAdID, "&ext;");
    sdk_read(document({with(full_entry(), "UnityAdID", "a&amp;b&#x41;")}));
    EXPECT_EQ(AdIDs::UnityAdID, "a&bA");  // the predefined and numeric references still work
}

// The whole text must parse before any attribute is applied. Cutting the last four characters
// leaves the closing tag as "</Conf", so the entry itself is complete and only the end of the
// document is broken. An empty text fails as well.
TEST_F(ConfigReaders, MalformedXmlAppliesNothing) {
    const std::string doc = document({full_entry()});
    const std::string broken = doc.substr(0, doc.size() - 4);
    EXPECT_THROW(sdk_read(broken), ConfigDocumentError);
    EXPECT_THROW(startup_read(broken), ConfigDocumentError);
    EXPECT_THROW(sdk_read(""), ConfigDocumentError);
    EXPECT_FALSE(AdIDs::UnityAdID.has_value());
    EXPECT_FALSE(QuorvaneAds::xmlObj);
    EXPECT_FALSE(store().has_key("StartAppID"));
}

// Only IDs elements directly under the root count, so the one inside Deeper is passed over.
// Required attributes are checked per entry, so having no entry is no error, and the closing step
// still stores StartAppID, here as an empty text.
TEST_F(ConfigReaders, RootWithoutEntriesStillHandsOff) {
    sdk_read("<Config><Other/><Deeper><IDs UnityAdID=\"x\"/></Deeper></Config>");
    EXPECT_FALSE(AdIDs::UnityAdID.has_value());
    EXPECT_TRUE(store().has_key("StartAppID"));
    EXPECT_EQ(store().get_string("StartAppID", "unset"), "");
}

// A slot has three states: unset before the SDK reader has run, an address, or empty when the
// attribute was empty. Callers can tell "not read yet" from "no package".
TEST_F(ConfigReaders, CrossPromotionSlotsAreUnsetUntilTheSdkReaderRuns) {
    EXPECT_FALSE(QuorvaneAds::getaddsurlpackage3().has_value());
    startup_read(document({full_entry()}));
    EXPECT_FALSE(QuorvaneAds::getaddsurlpackage3().has_value());
    sdk_read(document({full_entry()}));
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage3(), "http://h/c.png");
    sdk_read(document({with(full_entry(), "PackageC", "")}));
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage3(), "");
}

// Values are neither trimmed nor changed in case, and an empty attribute gives a set field with
// empty text.
TEST_F(ConfigReaders, ValuesAreKeptExactlyAndEmptyIsNotAbsent) {
    sdk_read(document(
        {with(with(full_entry(), "ShowNewVersionDialog", ""), "UnityAdID", "  Mixed Case  ")}));
    ASSERT_TRUE(AdIDs::ShowNewVersionDialog.has_value());
    EXPECT_EQ(*AdIDs::ShowNewVersionDialog, "");
    EXPECT_EQ(AdIDs::UnityAdID, "  Mixed Case  ");
}

// The summary is written before the entry's own UnityAdID is applied. The first one therefore
// shows an empty game identifier, and the second shows game-1 although its entry says game-2.
TEST_F(ConfigReaders, DebugSummaryShowsThePreviousGameIdentifier) {
    UtilsWexSdk::isDebugOn = true;
    engine::LogCapture log;
    sdk_read(document({full_entry(), with(full_entry(), "UnityAdID", "game-2")}));
    const std::string first =
        "ADMOB BANNER ID: banner-01\nADMOB INTER ID: inter-001\nLEADBOLT APP TRACKER ID: "
        "leadbolt-1\n"
        "HEYZAP PUBLISHER KEY: heyzap-1\nGoogle Analytics ID: analytics\nVideo Network Game ID: \n"
        "StartApp Publisher Ad ID: startapp-1\nBackfilling is: True";
    std::string second = first;
    // Ten is the length of "Game ID: " plus the line break, so exactly that piece is exchanged.
    second.replace(second.find("Game ID: \n"), 10, "Game ID: game-1\n");
    const std::string packages = "http://h/a.png*http://h/b.png*http://h/c.png*http://h/d.png*";
    // Two lines per entry, the summary and then the packages. The package list starts afresh for
    // each entry and does not grow.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{first, packages, second, packages}));
}

// Goes through the paths that would log with the switch on: an identifier of four characters, a
// second document, and a local read after data was set.
TEST_F(ConfigReaders, NoAdLayerLinesWithTheDebugSwitchOff) {
    engine::LogCapture log;
    sdk_read(document({with(full_entry(), "AdmobBanner", "abcd")}));  // would log "Unable to ..."
    QuorvaneAds::setDataObj(document({full_entry()}));
    QuorvaneAds::setDataObj(document({full_entry()}));
    QuorvaneAds::readDataLocally();
    // The direct read before it did not mark the data as read, so the first setDataObj is still
    // accepted and replaces the short value.
    EXPECT_EQ(AdIDs::AdmobBannerID, "banner-01");
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// The first document sets the mark isDataRead; after that, neither a second document nor the local
// copy changes anything, and UnityAdID stays game-1.
TEST_F(ConfigReaders, SetDataObjAcceptsTheFirstDocumentOnly) {
    UtilsWexSdk::isDebugOn = true;
    engine::LogCapture log;
    QuorvaneAds::setDataObj(document({full_entry()}));
    QuorvaneAds::setDataObj(document({with(full_entry(), "UnityAdID", "game-2")}));
    QuorvaneAds::readDataLocally();
    EXPECT_EQ(AdIDs::UnityAdID, "game-1");
    EXPECT_TRUE(log.contains("Successfully Read::::"));
    EXPECT_EQ(log.count("Data Already Set..."), 1);
    EXPECT_EQ(log.count("Data Already Set"), 1);

    // A failing document is accepted (and blocks the rest) before it is parsed.
    SetUp();
    // The mark stays set after the exception, so a caller that wants to try another document must
    // reset the statics first.
    EXPECT_THROW(QuorvaneAds::setDataObj(document({without(full_entry(), "xmlURL")})),
                 ConfigDocumentError);
    EXPECT_TRUE(QuorvaneAds::isDataRead);

    SetUp();
    // With the halt switch on, the document is dropped before the mark is set, unlike a failing
    // document.
    QuorvaneAds::HaltEverything = true;
    QuorvaneAds::setDataObj(document({full_entry()}));
    EXPECT_FALSE(QuorvaneAds::isDataRead);
    EXPECT_FALSE(AdIDs::UnityAdID.has_value());
}

// The local copy is the file packageName + ".xml" in the resources folder. The three parts cover a
// missing, a broken and a good file. The first two still set the mark and do not throw, so the
// caller learns of the failure only by looking at the fields.
TEST_F(ConfigReaders, ResourceCopyFallback) {
    const std::string dir = std::string(RIDGELINE_BINARY_DIR) + "/test_game_ads_resources";
    std::filesystem::create_directories(dir);
    engine::Platform::set_resources_dir(dir);

    QuorvaneAds::packageName = "com.example.missing";
    {
        engine::LogCapture log;
        QuorvaneAds::readDataLocally();
        EXPECT_TRUE(QuorvaneAds::isDataRead);
        ASSERT_EQ(log.lines().size(), 1u);  // the error line is written even with debug off
    }

    SetUp();
    engine::Platform::set_resources_dir(dir);
    QuorvaneAds::packageName = "com.example.broken";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // reader opens it.
    std::ofstream(dir + "/com.example.broken.xml") << "<Config><IDs";
    engine::LogCapture log;
    QuorvaneAds::readDataLocally();
    EXPECT_TRUE(QuorvaneAds::isDataRead);
    // Unlike the missing file, a broken one writes no line while debug is off.
    EXPECT_TRUE(log.lines().empty());

    SetUp();
    engine::Platform::set_resources_dir(dir);
    QuorvaneAds::packageName = "com.example.good";
    std::ofstream(dir + "/com.example.good.xml") << document({full_entry()});
    QuorvaneAds::readDataLocally();
    EXPECT_EQ(AdIDs::StartAppID, "startapp-1");
}

// Ties the shipped configuration to this test: the copy under resources must match the one under
// config byte for byte, so a change to one must be made to the other, and the values below follow
// it.
TEST_F(ConfigReaders, ShippedContentParsesWithBothReaders) {
    auto read = [](const std::string& rel) {
        std::ifstream in(std::string(RIDGELINE_SOURCE_DIR) + "/" + rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string plain = read("content/config/ads_config.xml");
    // A file that cannot be opened reads as empty text, and without this check two unreadable
    // files would compare as equal.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(read("content/resources/com.ridgeline.sniper.xml"), plain);
    EXPECT_EQ(startup_read(plain), "http://127.0.0.1:8765/ads_config.xml");
    // Throws if the shipped entry lacks a required attribute, which fails the test by itself.
    sdk_read(plain);
    EXPECT_EQ(AdIDs::AdmobBannerID, "local-banner-admob-1");
    EXPECT_EQ(AdIDs::_bannerAdUnitId, "local-banner-1");
    EXPECT_EQ(QuorvaneAds::getaddsurlpackage(),
              "http://127.0.0.1:8765/moreadicons/com.ridgeline.deerhunt.png");
    // An absent wait time becomes an empty text, which does not parse, so it fails here instead of
    // passing unnoticed.
    EXPECT_EQ(parse_loading_wait_time(AdIDs::LoadingWaitTimeOnGameStart.value_or("")), 3.0);
}

}  // namespace
