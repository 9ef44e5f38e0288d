/*
 * Copies the attributes of a configuration entry into the static fields of AdIDs, with one helper
 * for required attributes and one for optional ones. Fields are assigned one after another, so the
 * exception for a missing required attribute leaves the earlier fields already changed and the
 * later ones at their old values. Two delay switches can also be mirrored into the persistent
 * store. A failed pugixml parse is turned into the same exception type.
 */
#include "game/ads/config_document.hpp"

#include "game/ads/AdIDs.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/UtilsWexSdk.hpp"

namespace WexAdSdk::config_document {

std::string required(const pugi::xml_node& entry, const char* name) {
    // value() is "" for a missing attribute too, so the handle itself is tested.
    const pugi::xml_attribute a = entry.attribute(name);
    // Only absence throws: an attribute that is present but empty passes and yields an empty
    // string.
    if (!a) {
        throw ConfigDocumentError(std::string("missing required attribute \"") + name + "\"", name);
    }
    return a.value();
}

bool optional(const pugi::xml_node& entry, const char* name, std::optional<std::string>& field) {
    const pugi::xml_attribute a = entry.attribute(name);
    // Assigned only when present, so a value set before survives an absent attribute.
    if (a) field = a.value();
    return static_cast<bool>(a);
}

bool optional(const pugi::xml_node& entry, const char* name, std::string& field) {
    const pugi::xml_attribute a = entry.attribute(name);
    if (a) field = a.value();
    return static_cast<bool>(a);
}

namespace {

// Keeps the raw text in the field but stores an integer under the attribute's own name: "1" is
// stored as 1, while "0", "true" and an empty value are stored as 0. An absent attribute leaves
// both the field and the store entry alone.
void delay_switch(const pugi::xml_node& entry, const char* name, std::optional<std::string>& field,
                  bool write_store) {
    if (optional(entry, name, field) && write_store) {
        UtilsWexSdk::setIntValue(name, *field == "1" ? 1 : 0);
    }
}

}  // namespace

void read_game_id_and_switches(const pugi::xml_node& entry, bool write_store) {
    AdIDs::UnityAdID = required(entry, "UnityAdID");
    optional(entry, "ShowNewVersionDialog", AdIDs::ShowNewVersionDialog);
    optional(entry, "ShowMiniAdIconOnGameStart", AdIDs::ShowMiniAdIconOnGameStart);
    optional(entry, "LoadingWaitTimeOnGameStart", AdIDs::LoadingWaitTimeOnGameStart);
    optional(entry, "ForceDownloadNewGameOnCancelButtonClick",
             AdIDs::ForceDownloadNewGameOnCancelButtonClick);
    delay_switch(entry, "EnableDelayForbuttonsOnDialogs", AdIDs::EnableDelayForbuttonsOnDialogs,
                 write_store);
    delay_switch(entry, "EnableDelayForLevelSelectionLoadingPanel",
                 AdIDs::EnableDelayForLevelSelectionLoadingPanel, write_store);
    optional(entry, "ShowBigBannerOnGameStart", AdIDs::ShowBigBannerOnGameStart);
    optional(entry, "ShowBigBannerOnMainMenu", AdIDs::ShowBigBannerOnMainMenu);
}

// The first missing required attribute ends the read. Without _NativeAdID, for example, the banner
// and interstitial fields are already replaced while the optional ones after it are not reached.
void read_units(const pugi::xml_node& entry) {
    optional(entry, "AdMobAppID", AdIDs::AdMobAppID);
    AdIDs::_bannerAdUnitId = required(entry, "_bannerAdUnitId");
    optional(entry, "_bannerAdUnit2Id", AdIDs::_bannerAdUnit2Id);
    AdIDs::_BigBannerAdUnitId = required(entry, "_BigBannerAdUnitId");
    AdIDs::_interstitialOnSelectionId = required(entry, "_interstitialOnSelectionId");
    AdIDs::_interstitialOnGpEndId = required(entry, "_interstitialOnGpEndId");
    AdIDs::_interstitialOnExit = required(entry, "_interstitialOnExit");
    AdIDs::_VideoOnRewardId = required(entry, "_VideoOnRewardId");
    AdIDs::_NativeAdID = required(entry, "_NativeAdID");
    optional(entry, "AdcolonyAppID_Android", AdIDs::_AdcolonyAppID_Android);
    optional(entry, "AdcolonyBannerID", AdIDs::_AdcolonyBannerID);
    optional(entry, "AdcolonyInterstitialID", AdIDs::_AdcolonyInterstitialID);
    optional(entry, "AdcolonyRewardedVideoID", AdIDs::_AdcolonyRewardedVideoID);
    optional(entry, "_LevelSelectionId", AdIDs::_LevelSelectionId);
    optional(entry, "_ModeSelectionId", AdIDs::_ModeSelectionId);
    optional(entry, "_SingleVSMultiplayerId", AdIDs::_SingleVSMultiplayerId);
    optional(entry, "SnapAndroidAppID", AdIDs::_SnapAndroidAppID);
}

void check_parse(const pugi::xml_parse_result& result) {
    if (!result) {
        // The second argument names the attribute at fault; a parse failure has none, so it is
        // empty.
        throw ConfigDocumentError(std::string("configuration document is not well formed: ") +
                                      result.description() + " at offset " +
                                      std::to_string(result.offset),
                                  "");
    }
}

}  // namespace WexAdSdk::config_document
