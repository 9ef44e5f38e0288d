/*
 * Turns the remote configuration document into the ad layer's static settings. setConfig checks
 * the network and starts the fetch; init receives the outcome and passes the text to setDataObj,
 * or turns to the bundled copy through readDataLocally. Both ways end in ParseJson, which builds
 * the XML tree, and getIDs, which fills AdIDs and the package slots. isDataRead lets one document
 * through per run, and HaltEverything, set when offline, keeps init from parsing at all.
 */
#include "game/ads/QuorvaneAds.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/IuserInIcentivizedCallback.hpp"
#include "game/ads/NetworkHandler.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/config_document.hpp"

namespace WexAdSdk {
namespace {

using config_document::optional;
using config_document::required;

// Splits UTF-8 text into characters. A byte that does not start a well-formed sequence counts
// as one character of its own, so damaged text is still scrambled reversibly.
std::vector<std::string_view> utf8_characters(std::string_view s) {
    // The pieces are views into s, so the text must outlive the returned vector.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 shifted right by 5 is 6, so two
        // bytes; 0xE2 shifted by 4 is 0xE, so three. A stray continuation byte such as 0x80
        // matches no pattern and stands alone.
        std::size_t len = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xe  ? 3
                          : (lead >> 3) == 0x1e ? 4
                                                : 1;
        // A sequence cut off by the end of the text is taken byte by byte; this also keeps the
        // loop below inside s.
        if (i + len > s.size()) len = 1;
        for (std::size_t k = 1; k < len; ++k) {
            // Continuation bytes have the form 10xxxxxx. One that does not fit demotes the lead
            // byte to a single character, and the scan resumes right behind it.
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                len = 1;
                break;
            }
        }
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

std::string QuorvaneAds::decryptID(std::string_view val) {
    auto chars = utf8_characters(val);
    const std::size_t n = chars.size();
    // Short values are dropped, not passed through: "abcd" gives "", and the caller stores that
    // empty identifier.
    if (n < 5) {
        UtilsWexSdk::Log("Unable to Decrypt ID. Please verify the Encrypted IDs.");
        return "";
    }
    // The middle runs from character 1 up to the last (odd n) or the one before it (even n);
    // its length is even either way.
    const std::size_t middle_end = n % 2 == 0 ? n - 1 : n;
    // Swaps neighbours and leaves the first character alone: "abcdefg" becomes "acbedgf". With an
    // even count the last one stays too, so "abcdef" becomes "acbedf". Applying the same swaps
    // again restores the input.
    for (std::size_t i = 1; i + 1 < middle_end; i += 2) std::swap(chars[i], chars[i + 1]);
    std::string out;
    // Characters only change places, so the result has exactly as many bytes as val.
    out.reserve(val.size());
    for (auto c : chars) out.append(c);
    return out;
}

void QuorvaneAds::ParseJson() {
    // An empty attribute name marks this as a document failure, not a missing attribute.
    if (!dataObj) throw ConfigDocumentError("no configuration document to parse", "");
    auto tree = std::make_shared<XmlTree>();
    // Default settings skip a document type declaration without reading it; pugixml has no
    // notion of external entities or DTDs and leaves custom entity references unexpanded.
    config_document::check_parse(tree->doc.load_buffer(dataObj->data(), dataObj->size()));
    // Published only once the parse has been checked, so a bad document leaves the previous tree
    // in place. The tree holds its own copy of the text and does not depend on dataObj afterwards.
    xmlObj = std::move(tree);
    getIDs();
}

void QuorvaneAds::temp_parsingxml(Text obj) {
    // Leaves isDataRead untouched, so setDataObj may still accept a document afterwards.
    dataObj = std::move(obj);
    ParseJson();
}

void QuorvaneAds::getIDs() {
    if (!xmlObj) throw ConfigDocumentError("no parsed configuration document", "");
    // Each "IDs" entry overwrites the fields of the one before, so the last entry wins. Without
    // such an entry the loop is skipped and the fields keep their values.
    const pugi::xml_node root = xmlObj->doc.document_element();
    for (const pugi::xml_node entry : root.children("IDs")) {
        // 1. The scrambled identifiers.
        AdIDs::AdmobBannerID = decryptID(required(entry, "AdmobBanner"));
        AdIDs::AdmobInterID = decryptID(required(entry, "AdmobInter"));
        AdIDs::LeadboltAppTrackerID = decryptID(required(entry, "LeadboltAppTrackerID"));
        AdIDs::HeyZapPublisherKey = decryptID(required(entry, "HeyZapPublisherKey"));
        AdIDs::GoogleAnalyticsID = decryptID(required(entry, "GoogleAnalyticsID"));
        AdIDs::StartAppID = decryptID(required(entry, "StartApp"));
        // 2. Backfilling on when the value holds a lower-case t.
        isBackFilledEnabled = required(entry, "BackFillEnabled").find('t') != std::string::npos;
        // 3. The game identifier shown is the previous entry's: this one's is read in step 5.
        UtilsWexSdk::Log("ADMOB BANNER ID: " + AdIDs::AdmobBannerID.value_or("") +
                         "\nADMOB INTER ID: " + AdIDs::AdmobInterID.value_or("") +
                         "\nLEADBOLT APP TRACKER ID: " + AdIDs::LeadboltAppTrackerID.value_or("") +
                         "\nHEYZAP PUBLISHER KEY: " + AdIDs::HeyZapPublisherKey.value_or("") +
                         "\nGoogle Analytics ID: " + AdIDs::GoogleAnalyticsID.value_or("") +
                         "\nVideo Network Game ID: " + AdIDs::UnityAdID.value_or("") +
                         "\nStartApp Publisher Ad ID: " + AdIDs::StartAppID.value_or("") +
                         "\nBackfilling is: " + (isBackFilledEnabled ? "True" : "False"));
        // 4. The cross-promotion packages joined with '*'.
        std::string joined = required(entry, "PackageA");
        // With the values a, b, c, d and e the result is "a*b*c*d*e".
        for (const char* name : {"PackageB", "PackageC", "PackageD", "PackageE"}) {
            joined += "*" + required(entry, name);
        }
        CrossPromoPackages = joined;
        // 5. and 6. The game identifier, the switches and the ad units.
        config_document::read_game_id_and_switches(entry, /*write_store=*/true);
        config_document::read_units(entry);
        // 7. The packages and the document's address, one by one.
        PackageA = required(entry, "PackageA");
        PackageB = required(entry, "PackageB");
        PackageC = required(entry, "PackageC");
        PackageD = required(entry, "PackageD");
        PackageE = required(entry, "PackageE");
        xmlURL = required(entry, "xmlURL");
        // 8. The packages as a list.
        arrpackages = {PackageA, PackageB, PackageC, PackageD, PackageE};
        // 9. The joined packages logged.
        UtilsWexSdk::Log(*CrossPromoPackages);
    }
    // Runs once after the last entry, so that entry's StartAppID is the one stored. A missing
    // attribute throws before this point and leaves the store string unwritten here.
    InitializeAllAdNetworks();
}

void QuorvaneAds::InitializeAllAdNetworks() {
    UtilsWexSdk::setStringValue("StartAppID", AdIDs::StartAppID.value_or(""));
}

// The number in the name is one more than the index: this getter reads slot 0 and
// getaddsurlpackage5 reads slot 4.
QuorvaneAds::Text QuorvaneAds::getaddsurlpackage() {
    return arrpackages[0];
}
QuorvaneAds::Text QuorvaneAds::getaddsurlpackage2() {
    return arrpackages[1];
}
QuorvaneAds::Text QuorvaneAds::getaddsurlpackage3() {
    return arrpackages[2];
}
QuorvaneAds::Text QuorvaneAds::getaddsurlpackage4() {
    return arrpackages[3];
}
QuorvaneAds::Text QuorvaneAds::getaddsurlpackage5() {
    return arrpackages[4];
}

void QuorvaneAds::setDataObj(Text obj) {
    // A halted layer drops the document without a log line and without marking it read.
    if (HaltEverything) return;
    UtilsWexSdk::Log("Setting Data for Parsing.");
    if (isDataRead) {
        UtilsWexSdk::Log("Data Already Set...");
        return;
    }
    dataObj = std::move(obj);
    // Raised before the parse, so a document that throws still counts as the accepted one and
    // later calls are turned away.
    isDataRead = true;
    ParseJson();
    UtilsWexSdk::Log("Successfully Read::::");
}

void QuorvaneAds::readDataLocally() {
    // Nothing is loaded once a document was accepted, even if that document failed to parse.
    if (isDataRead) {
        UtilsWexSdk::Log("Data Already Set");
        return;
    }
    UtilsWexSdk::Log("Error reading file from network: REading Locally");
    // setDataObj lets ConfigDocumentError through; here it is caught, so a broken bundled copy
    // does not reach the caller of init.
    try {
        // setConfig stores this name; while it is unset the lookup uses "".
        const std::string name = packageName.value_or("");
        const std::optional<std::string> text = engine::Platform::load_text_resource(name);
        if (text) {
            setDataObj(*text);
        } else {
            UtilsWexSdk::Log(name + ".xml not found or not readable");
            engine::log_error("File not found: " + engine::Platform::resources_dir() + "/" + name +
                              ".xml");
        }
    } catch (const std::exception&) {
        // A resource copy that does not parse ends the fallback silently.
        return;
    }
    // Also reached when no copy was found, so the fallback is tried once and a later document is
    // refused.
    isDataRead = true;
}

void QuorvaneAds::setConfig(bool debugMode, std::string mpackageName, std::string AppName,
                            std::string AppBundleVersion,
                            const std::shared_ptr<NetworkHandler>& networkHandObj,
                            int screen_Orientation) {
    Current_ScreenOrientation = screen_Orientation;
    // Decided afresh by each setConfig call. The orientation and the debug switch are stored even
    // when the layer is then halted.
    HaltEverything = !UtilsWexSdk::isInternetConnected();
    UtilsWexSdk::isDebugOn = debugMode;
    if (HaltEverything) {
        engine::debug_log("WEX SDK::Internet not Available. Dont Expect any ads.");
        return;
    }
    // Stored before the fetch starts, because readDataLocally needs it as the resource name if the
    // fetch fails. It is copied, not moved, since the next line uses the argument again.
    packageName = mpackageName;
    networkHandObj->set_Package(mpackageName);
    AdIDs::AppName = std::move(AppName);
    AdIDs::AppBundleID = std::move(AppBundleVersion);
}

void QuorvaneAds::init(Text data) {
    // A halted layer skips both sources, yet the flag below still goes up: it says that start-up
    // has finished, not that settings were read.
    if (!HaltEverything) {
        if (data) {
            setDataObj(std::move(data));
        } else {
            readDataLocally();
        }
    }
    quorvaneAdsSdk_initialized = true;
}

void QuorvaneAds::VideoAdRewardedEvent(int amount) {
    // No registered callback is an accepted state: the event is logged and no reward is given.
    if (callbackObj) {
        callbackObj->incentivizeUsers();
        UtilsWexSdk::Log("The Video was successfully shown. User shall be rewarded.");
    } else {
        UtilsWexSdk::Log("CallbackObj is Null..User will not be rewarded.");
    }
}

// The parsed tree, the arrpackages list and the reward callback are not exposed here.
void QuorvaneAds::describe(engine::TypeBuilder<QuorvaneAds>& t) {
    t.static_field("dataObj", &dataObj);
    t.static_field("PackageA", &PackageA);
    t.static_field("PackageB", &PackageB);
    t.static_field("PackageC", &PackageC);
    t.static_field("PackageD", &PackageD);
    t.static_field("PackageE", &PackageE);
    t.static_field("xmlURL", &xmlURL);
    t.static_field("isBackFilledEnabled", &isBackFilledEnabled);
    t.static_field("CrossPromoPackages", &CrossPromoPackages);
    t.static_field("WEX_SDK_Version", &WEX_SDK_Version);
    t.static_field("isDataRead", &isDataRead);
    t.static_field("packageName", &packageName);
    t.static_field("HaltEverything", &HaltEverything);
    t.static_field("Current_ScreenOrientation", &Current_ScreenOrientation);
    t.static_field("quorvaneAdsSdk_initialized", &quorvaneAdsSdk_initialized);
}

// These values must match the initialisers in the header. The AdIDs fields and the stored
// "StartAppID" string are outside this class and stay as they are.
void QuorvaneAds::reset() {
    dataObj.reset();
    xmlObj.reset();
    PackageA.clear();
    PackageB.clear();
    PackageC.clear();
    PackageD.clear();
    PackageE.clear();
    xmlURL.clear();
    arrpackages = {};
    isBackFilledEnabled = true;
    CrossPromoPackages.reset();
    WEX_SDK_Version = "Version 3.4 Updated on 30/9/2015";
    isDataRead = false;
    packageName.reset();
    HaltEverything = false;
    Current_ScreenOrientation = 1;
    quorvaneAdsSdk_initialized = false;
    callbackObj.reset();
}

ENGINE_REGISTER_STATIC(QuorvaneAds)

}  // namespace WexAdSdk
