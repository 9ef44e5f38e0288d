/*
 * Reads the build settings, checks the pass phrase in them and stores it in the process-wide
 * fields of AdIDs. load_settings drives the path: read_settings parses the file into a map,
 * settings_text picks one scalar, is_valid_pass_phrase judges it, and the static field is written
 * last. Parse and lookup errors leave as SettingsError, whatever helper raised them.
 * GameStartScript decrypts the shipped copy with Cipher_Passwords, so load_settings has to run
 * before that component is created.
 */
#include "game/ads/AdIDs.hpp"

#include <algorithm>

namespace WexAdSdk {

// The size test runs first, so 15 letters fail without a scan, and 16 characters with one hyphen
// fail in all_of. Explicit ranges keep the answer independent of the locale; a non-ASCII letter in
// UTF-8 is several bytes, none of them in range.
bool AdIDs::is_valid_pass_phrase(const std::string& text) {
    auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    return text.size() == 16 && std::all_of(text.begin(), text.end(), alnum);
}

engine::Data AdIDs::read_settings(const std::string& path, const std::string& label) {
    try {
        engine::Data root = engine::Data::parse_file(path, label);
        // fail throws inside the try, so a wrong root kind takes the same conversion as a parse
        // error.
        if (!root.is_map()) root.fail("the settings file is a map of name: value");
        return root;
    } catch (const engine::ContentError& e) {
        throw SettingsError(e.what());
    }
}

std::string AdIDs::settings_text(const engine::Data& root, const char* key) {
    const engine::Data* node = root.find(key);
    try {
        // A missing key is reported at the map, a value of the wrong kind at its own node. The
        // return below dereferences node, so it relies on fail never returning.
        if (!node) root.fail(std::string("no ") + key);
        if (!node->is_scalar()) node->fail(std::string(key) + " must be a text");
    } catch (const engine::ContentError& e) {
        throw SettingsError(e.what());
    }
    return node->scalar;
}

void AdIDs::load_settings(const std::string& path, const std::string& label) {
    // An empty label falls back to the path, so messages can name a file.
    const engine::Data root = read_settings(path, label.empty() ? path : label);
    const std::string phrase = settings_text(root, "cipher_pass_phrase");
    if (!is_valid_pass_phrase(phrase)) {
        // The value itself stays out of the message: it is a secret.
        const engine::Data& node = *root.find("cipher_pass_phrase");
        // settings_text has already found this key, so the lookup above cannot give null.
        throw SettingsError(node.file + ":" + std::to_string(node.line) +
                            ": cipher_pass_phrase must be 16 ASCII letters and digits");
    }
    // Assigned only after every check, so a throw leaves the earlier phrase in place.
    Cipher_Passwords = phrase;
}

void AdIDs::describe(engine::TypeBuilder<AdIDs>& t) {
// One token gives both the console name and the member, so renaming a field renames it in the
// console too. A new field needs a line here and an entry in reset.
#define ADIDS_FIELD(name) t.static_field(#name, &AdIDs::name)
    ADIDS_FIELD(AdmobBannerID);
    ADIDS_FIELD(AdmobInterID);
    ADIDS_FIELD(LeadboltAppTrackerID);
    ADIDS_FIELD(HeyZapPublisherKey);
    ADIDS_FIELD(FlurryID);
    ADIDS_FIELD(PackageName);
    ADIDS_FIELD(GoogleAnalyticsID);
    ADIDS_FIELD(AppName);
    ADIDS_FIELD(AppBundleID);
    ADIDS_FIELD(UnityAdID);
    ADIDS_FIELD(StartAppID);
    // Cipher_Passwords is left out on purpose: the console never shows the pass phrase.
    ADIDS_FIELD(ShowNewVersionDialog);
    ADIDS_FIELD(ShowMiniAdIconOnGameStart);
    ADIDS_FIELD(LoadingWaitTimeOnGameStart);
    ADIDS_FIELD(ForceDownloadNewGameOnCancelButtonClick);
    ADIDS_FIELD(EnableDelayForbuttonsOnDialogs);
    ADIDS_FIELD(EnableDelayForLevelSelectionLoadingPanel);
    ADIDS_FIELD(ShowBigBannerOnGameStart);
    ADIDS_FIELD(ShowBigBannerOnMainMenu);
    ADIDS_FIELD(AdMobAppID);
    ADIDS_FIELD(_bannerAdUnitId);
    ADIDS_FIELD(_bannerAdUnit2Id);
    ADIDS_FIELD(_BigBannerAdUnitId);
    ADIDS_FIELD(_interstitialOnSelectionId);
    ADIDS_FIELD(_interstitialOnGpEndId);
    ADIDS_FIELD(_interstitialOnExit);
    ADIDS_FIELD(_VideoOnRewardId);
    ADIDS_FIELD(_NativeAdID);
    ADIDS_FIELD(_AdcolonyAppID_Android);
    ADIDS_FIELD(_AdcolonyBannerID);
    ADIDS_FIELD(_AdcolonyInterstitialID);
    ADIDS_FIELD(_AdcolonyRewardedVideoID);
    ADIDS_FIELD(_LevelSelectionId);
    ADIDS_FIELD(_ModeSelectionId);
    ADIDS_FIELD(_SingleVSMultiplayerId);
    ADIDS_FIELD(_SnapAndroidAppID);
#undef ADIDS_FIELD
}

void AdIDs::reset() {
    for (Text* t : {&AdmobBannerID,
                    &AdmobInterID,
                    &LeadboltAppTrackerID,
                    &HeyZapPublisherKey,
                    &FlurryID,
                    &PackageName,
                    &GoogleAnalyticsID,
                    &AppName,
                    &AppBundleID,
                    &UnityAdID,
                    &StartAppID,
                    &ShowNewVersionDialog,
                    &ShowMiniAdIconOnGameStart,
                    &LoadingWaitTimeOnGameStart,
                    &ForceDownloadNewGameOnCancelButtonClick,
                    &EnableDelayForbuttonsOnDialogs,
                    &EnableDelayForLevelSelectionLoadingPanel,
                    &ShowBigBannerOnGameStart,
                    &ShowBigBannerOnMainMenu,
                    &AdMobAppID}) {
        // Back to unset, not to an empty text, because readers tell the two apart.
        t->reset();
    }
    for (std::string* s :
         {&_bannerAdUnitId, &_bannerAdUnit2Id, &_BigBannerAdUnitId, &_interstitialOnSelectionId,
          &_interstitialOnGpEndId, &_interstitialOnExit, &_VideoOnRewardId, &_NativeAdID,
          &_AdcolonyAppID_Android, &_AdcolonyBannerID, &_AdcolonyInterstitialID,
          &_AdcolonyRewardedVideoID, &_LevelSelectionId, &_ModeSelectionId, &_SingleVSMultiplayerId,
          &_SnapAndroidAppID}) {
        s->clear();
    }
    // After this, load_settings must run again before anything is decrypted.
    Cipher_Passwords.clear();
}

ENGINE_REGISTER_STATIC(AdIDs)

}  // namespace WexAdSdk
