#include "game/ads/game_settings.hpp"

#include "game/ads/AdIDs.hpp"

GameSettings& game_settings() {
    static GameSettings settings;
    return settings;
}

const GameSettings& load_game_settings(const std::string& path, const std::string& label) {
    using WexAdSdk::AdIDs;
    const std::string name = label.empty() ? path : label;
    // The pass phrase first: it checks the file as a whole and keeps its value out of errors.
    AdIDs::load_settings(path, name);
    const engine::Data root = AdIDs::read_settings(path, name);
    GameSettings s;
    s.bundle_identifier = AdIDs::settings_text(root, "bundle_identifier");
    s.app_name = AdIDs::settings_text(root, "app_name");
    s.privacy_policy_url = AdIDs::settings_text(root, "privacy_policy_url");
    s.more_apps_url = AdIDs::settings_text(root, "more_apps_url");
    s.icon_base_url = AdIDs::settings_text(root, "icon_base_url");
    game_settings() = s;
    return game_settings();
}
