#include "game/ads/GameStartScript.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/StringCipher.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/game_settings.hpp"
#include "game/ads/startup_reader.hpp"
#include "game/gameplay/game_registry.hpp"

using WexAdSdk::AdIDs;
using WexAdSdk::QuorvaneAds;
using WexAdSdk::StringCipher;

namespace {

// The whole file, or nullopt with the reason in error.
std::optional<std::string> read_whole_file(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return text.str();
}

std::string file_name_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void GameStartScript::on_create() {
    // 1. The game's identity and links from the settings, and the shipped copy's path.
    const GameSettings& settings = game_settings();
    BundleIdentifier = settings.bundle_identifier;
    filePath = engine::Platform::streaming_assets_dir() + "/" + BundleIdentifier + ".xml";
    PrivacyPolicy = settings.privacy_policy_url;
    MoreApps = settings.more_apps_url;
    // 2. The handler of the configuration fetch.
    networkobj = std::make_shared<WexAdSdk::NetworkHandler>(this);
    // 3. The identity and links go to the store for the other screens.
    WexAdSdk::UtilsWexSdk::setStringValue(keys::BundleIdentifier, BundleIdentifier);
    WexAdSdk::UtilsWexSdk::setStringValue(keys::PrivacyPolicy, PrivacyPolicy);
    WexAdSdk::UtilsWexSdk::setStringValue(keys::MoreApps, MoreApps);
    // 4. A second visit writes the keys and reads nothing.
    if (QuorvaneAds::quorvaneAdsSdk_initialized) return;
    // The start-up scene may be left before the reading and the fetch are over (offline it is
    // left at once), so the object that runs them stays through scene loads.
    engine::Object* root = &object();
    while (root->parent()) root = root->parent();
    root->set_survives_load(true);
    // 5. The reading: the shipped copy, then the fetch.
    if (engine::Platform::is_android()) {
        start_routine(userDetailsXmlPath1());
    } else {
        userDetailsXmlPath();
    }
}

engine::Routine GameStartScript::userDetailsXmlPath1() {
    // The engine's web client fetches http and https only; a local file is read from disk,
    // a frame later, as a request of it would complete.
    co_await engine::next_frame();
    std::string error;
    const std::optional<std::string> text = read_whole_file(filePath, error);
    if (!text) {
        engine::debug_log("file error." + error);
        co_return;
    }
    engine::debug_log("inside else statement");
    std::string plain = StringCipher::Decrypt(*text, AdIDs::Cipher_Passwords);
    engine::debug_log("before parsing");
    temp_parsingxml(std::move(plain));
}

void GameStartScript::userDetailsXmlPath() {
    const std::string dir = engine::Platform::streaming_assets_dir();
    for (const std::string& name : engine::Platform::list_streaming_assets()) {
        if (name.find(BundleIdentifier) != std::string::npos)
            start_routine(LoadFile(dir + "/" + name));
    }
}

engine::Routine GameStartScript::LoadFile(std::string file) {
    if (file_name_of(file).find("meta") != std::string::npos) co_return;
    engine::debug_log("full name" + file);
    co_await engine::next_frame();
    std::string error;
    const std::optional<std::string> text = read_whole_file(file, error);
    if (!text) {
        engine::log_error(error);
        co_return;
    }
    std::string plain = StringCipher::Decrypt(*text, AdIDs::Cipher_Passwords);
    temp_parsingxml(std::move(plain));
}

void GameStartScript::temp_parsingxml(std::optional<std::string> obj) {
    dataObj = std::move(obj);
    ParseJson();
}

void GameStartScript::ParseJson() {
    if (!dataObj) throw WexAdSdk::ConfigDocumentError("no configuration document to parse", "");
    xmlObj = WexAdSdk::parse_startup_xml(*dataObj);
    getIDs();
}

void GameStartScript::getIDs() {
    WexAdSdk::read_startup_ids(*xmlObj, xmlURL);
    engine::Platform::set_screen_sleep_never();
    QuorvaneAds::setConfig(false, BundleIdentifier, game_settings().app_name, "1", networkobj,
                           QuorvaneAds::ScreenOrientation_Landscape);
}

void GameStartScript::NetworkCallSuccess(std::string data) {
    QuorvaneAds::init(std::move(data));
}

void GameStartScript::NetworkCallFailure(std::string errorMsg) {
    QuorvaneAds::init(std::nullopt);
}

void GameStartScript::describe(engine::TypeBuilder<GameStartScript>& t) {
    t.static_field("BundleIdentifier", &GameStartScript::BundleIdentifier);
    t.static_field("PrivacyPolicy", &GameStartScript::PrivacyPolicy);
    t.static_field("MoreApps", &GameStartScript::MoreApps);
    t.field("filePath", &GameStartScript::filePath);
    t.static_field("xmlURL", &GameStartScript::xmlURL);
}

void GameStartScript::reset() {
    BundleIdentifier.clear();
    PrivacyPolicy.clear();
    MoreApps.clear();
    dataObj.reset();
    xmlObj.reset();
    xmlURL.clear();
    networkobj.reset();
}

ENGINE_REGISTER_COMPONENT(GameStartScript)
