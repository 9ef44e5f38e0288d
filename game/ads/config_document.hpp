#pragma once
// Private to game/ads: the parsed configuration document and the attribute reading that both
// readers share. Game code outside this folder sees only the opaque XmlTree.
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace WexAdSdk {

struct XmlTree {
    pugi::xml_document doc;
};

namespace config_document {

/// The value of a required attribute; throws ConfigDocumentError naming it when absent.
std::string required(const pugi::xml_node& entry, const char* name);
/// Sets field from an optional attribute; an absent one leaves the field as it was. Returns
/// whether the attribute was there.
bool optional(const pugi::xml_node& entry, const char* name, std::optional<std::string>& field);
bool optional(const pugi::xml_node& entry, const char* name, std::string& field);

/// "UnityAdID" (required) and the switches "ShowNewVersionDialog" .. "ShowBigBannerOnMainMenu";
/// with write_store the two delay switches also go to the store as 1 or 0.
void read_game_id_and_switches(const pugi::xml_node& entry, bool write_store);
/// "AdMobAppID" through "SnapAndroidAppID", the ad units of both readers.
void read_units(const pugi::xml_node& entry);

/// Throws ConfigDocumentError for a parse failure, with pugixml's description and offset.
void check_parse(const pugi::xml_parse_result& result);

}  // namespace config_document
}  // namespace WexAdSdk
