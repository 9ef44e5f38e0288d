#include "game/ads/game_settings.hpp"

#include <yaml-cpp/yaml.h>

#include "game/ads/AdIDs.hpp"

namespace {

std::string required_text(const YAML::Node& root, const std::string& path, const char* key) {
    const YAML::Node node = root[key];
    if (!node || !node.IsScalar()) throw WexAdSdk::SettingsError(path + ": no " + key);
    return node.as<std::string>();
}

}  // namespace

GameSettings& game_settings() {
    static GameSettings settings;
    return settings;
}

const GameSettings& load_game_settings(const std::string& path) {
    // The pass phrase first: it checks the file as a whole and keeps its value out of errors.
    WexAdSdk::AdIDs::load_settings(path);
    const YAML::Node root = YAML::LoadFile(path);
    GameSettings s;
    s.bundle_identifier = required_text(root, path, "bundle_identifier");
    s.app_name = required_text(root, path, "app_name");
    s.privacy_policy_url = required_text(root, path, "privacy_policy_url");
    s.more_apps_url = required_text(root, path, "more_apps_url");
    s.icon_base_url = required_text(root, path, "icon_base_url");
    game_settings() = s;
    return game_settings();
}
