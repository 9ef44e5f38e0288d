#include "game/ads/AdIDs.hpp"

#include <yaml-cpp/yaml.h>

#include <algorithm>

namespace WexAdSdk {

bool AdIDs::is_valid_pass_phrase(const std::string& text) {
    auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    return text.size() == 16 && std::all_of(text.begin(), text.end(), alnum);
}

void AdIDs::load_settings(const std::string& path) {
    YAML::Node root;
    try {
        root = YAML::LoadFile(path);
    } catch (const YAML::Exception& e) {
        throw SettingsError(path + ": " + e.what());
    }
    const YAML::Node node = root["cipher_pass_phrase"];
    if (!node || !node.IsScalar()) throw SettingsError(path + ": no cipher_pass_phrase");
    const std::string phrase = node.as<std::string>();
    if (!is_valid_pass_phrase(phrase)) {
        // The value itself stays out of the message: it is a secret.
        throw SettingsError(path + ":" + std::to_string(node.Mark().line + 1) +
                            ": cipher_pass_phrase must be 16 ASCII letters and digits");
    }
    Cipher_Passwords = phrase;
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
    Cipher_Passwords.clear();
}

}  // namespace WexAdSdk
