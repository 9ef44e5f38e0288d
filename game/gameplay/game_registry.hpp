#pragma once
// The one registry of the persistent store keys, scene names and tags the game uses.
// Every reader and writer names them through these constants.

namespace keys {
// Progress and menus.
inline constexpr const char* CurrentMission = "CurrentMission";
inline constexpr const char* Unlocked = "Unlocked";
inline constexpr const char* Instruction = "Instruction";
inline constexpr const char* RateSeen = "RateSeen";
inline constexpr const char* Rated = "Rated";
inline constexpr const char* Truck1 = "Truck1";
inline constexpr const char* Heli1 = "Heli1";
inline constexpr const char* jet1 = "jet1";
inline constexpr const char* enemy1 = "enemy1";
// Written at start-up or by the ad configuration.
inline constexpr const char* BundleIdentifier = "BundleIdentifier";
inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* MoreApps = "MoreApps";
inline constexpr const char* EnableDelayForbuttonsOnDialogs = "EnableDelayForbuttonsOnDialogs";
inline constexpr const char* EnableDelayForLevelSelectionLoadingPanel =
    "EnableDelayForLevelSelectionLoadingPanel";
inline constexpr const char* result_gdpr = "result_gdpr";
inline constexpr const char* firstTime = "firstTime";
inline constexpr const char* StartAppID = "StartAppID";
}  // namespace keys

namespace scenes {
inline constexpr const char* Main_Menu = "Main_Menu";
inline constexpr const char* Game_Play = "Game_Play";
inline constexpr const char* init = "init";
inline constexpr int StartupIndex = 0;
}  // namespace scenes

namespace tags {
inline constexpr const char* UI = "UI";
inline constexpr const char* MainCamera = "MainCamera";
inline constexpr const char* objconn = "objconn";
inline constexpr const char* camcontrol = "camcontrol";
inline constexpr const char* control = "control";
inline constexpr const char* controls = "controls";
inline constexpr const char* Player = "Player";
inline constexpr const char* Enemy = "Enemy";
inline constexpr const char* MissionObj = "MissionObj";
inline constexpr const char* explosive = "explosive";
inline constexpr const char* hitttposss = "hitttposss";
inline constexpr const char* TrafficCar = "TrafficCar";
}  // namespace tags

/// The store link of an app: "market://details?id=" followed by its package identifier.
inline constexpr const char* kStoreLinkPrefix = "market://details?id=";
