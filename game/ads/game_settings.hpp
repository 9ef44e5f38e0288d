#pragma once
// The game's build settings (content/config/settings.yaml): identity, links and the pass phrase
// of the shipped configuration copy. Loaded once by the app at start, before any scene.
#include <string>

struct GameSettings {
    std::string bundle_identifier;   // application identifier, also the shipped copy's name
    std::string app_name;            // display name handed to the ad layer
    std::string privacy_policy_url;  // privacy-policy page
    std::string more_apps_url;       // the publisher's page in the app store
    std::string icon_base_url;       // folder of the cross-promotion pictures, ends in "/"
};

/// Reads the settings file into game_settings() and its pass phrase into
/// AdIDs::Cipher_Passwords; throws WexAdSdk::SettingsError "FILE:LINE: what" (label names the
/// file; the path when empty), never echoing the pass phrase.
const GameSettings& load_game_settings(const std::string& path, const std::string& label = "");
/// The settings loaded last (all empty before load_game_settings; tests may assign to it).
GameSettings& game_settings();
