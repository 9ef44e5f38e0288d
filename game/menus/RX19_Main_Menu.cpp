/*
 * Drives the main menu: ops registered by name swap panels, ask for ads, open web pages and start
 * the gameplay scene. On creation the menu publishes itself as the shared instance and copies the
 * stored mission into GlobalScripts::CurrLevelIndex; new game and reset later set both back to 0.
 * The gameplay scene loads either at once or after a wait, which OnOK runs as a routine and
 * continue and new game run through invoke.
 */
#include "game/menus/RX19_Main_Menu.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/menus/menu_steps.hpp"

namespace {
// One wait for all the delayed loads: the routine behind OnOK, continue and new game.
constexpr float kLoadingPanelSeconds = 10.0f;
}

void RX19_Main_Menu::describe(engine::TypeBuilder<RX19_Main_Menu>& t) {
    t.static_field("instance", &RX19_Main_Menu::instance);
    t.field("loading", &RX19_Main_Menu::loading);
    t.field("ExitPanel", &RX19_Main_Menu::ExitPanel);
    t.field("MainMenuPanel", &RX19_Main_Menu::MainMenuPanel);
    t.field("LevelSelection", &RX19_Main_Menu::LevelSelection);
    t.field("Setting_Panel", &RX19_Main_Menu::Setting_Panel);
    t.field("handimg", &RX19_Main_Menu::handimg);
    t.field("lodingminiad", &RX19_Main_Menu::lodingminiad);
    t.field("PrivacySubPanel", &RX19_Main_Menu::PrivacySubPanel);
    t.field("Playbtn", &RX19_Main_Menu::Playbtn);
    t.field("RateBtn", &RX19_Main_Menu::RateBtn);
    t.field("Morebtn", &RX19_Main_Menu::Morebtn);
    t.field("ExitBtn", &RX19_Main_Menu::ExitBtn);
    t.field("PrivacyBtn", &RX19_Main_Menu::PrivacyBtn);
    t.op("OnOK", &RX19_Main_Menu::OnOK);
    t.op("OnPlayButtonClicked", &RX19_Main_Menu::OnPlayButtonClicked);
    t.op("OnBackToMain", &RX19_Main_Menu::OnBackToMain);
    t.op("ChangePlayer", &RX19_Main_Menu::ChangePlayer);
    t.op("OnOkay", &RX19_Main_Menu::OnOkay);
    t.op("OnSetting", &RX19_Main_Menu::OnSetting);
    t.op("OffSetting", &RX19_Main_Menu::OffSetting);
    t.op("Mode", &RX19_Main_Menu::Mode);
    t.op("PlayClickS", &RX19_Main_Menu::PlayClickS);
    t.op("MissionS", &RX19_Main_Menu::MissionS);
    t.op("GameModeS", &RX19_Main_Menu::GameModeS);
    t.op("PlayerModeS", &RX19_Main_Menu::PlayerModeS);
    t.op("OnRateButtonClicked", &RX19_Main_Menu::OnRateButtonClicked);
    t.op("OnMoreButtonClicked", &RX19_Main_Menu::OnMoreButtonClicked);
    t.op("OnClickPrivacy", &RX19_Main_Menu::OnClickPrivacy);
    t.op("OnClickCross", &RX19_Main_Menu::OnClickCross);
    t.op("OnExit", &RX19_Main_Menu::OnExit);
    t.op("OnClickNo", &RX19_Main_Menu::OnClickNo);
    t.op("OnClickYes", &RX19_Main_Menu::OnClickYes);
    t.op("OnClickContinue", &RX19_Main_Menu::OnClickContinue);
    t.op("OnClickNewGame", &RX19_Main_Menu::OnClickNewGame);
    t.op("OnReset", &RX19_Main_Menu::OnReset);
    // OnClickContinue and OnClickNewGame pass this same string to invoke, so a rename has to cover
    // all three places.
    t.op("LoadTheScene", &RX19_Main_Menu::LoadTheScene);
    t.op("startScene", &RX19_Main_Menu::startScene);
}

// With no mission stored the index becomes 0, the same value a new game sets.
void RX19_Main_Menu::on_create() {
    // 1. The shared instance.
    instance = this;
    // 2. The level to continue from.
    GlobalScripts::CurrLevelIndex = engine::store().get_int(keys::CurrentMission, 0);
    // 3. The difficulty is logged.
    engine::debug_log("Mode In Menu " + Game_Mode::CurrentMode);
}

void RX19_Main_Menu::on_start() {
    AdPlacements::showBanner();
    show_ad_unit(&AdPlacements::_interstitialOnSelectionId);
}

void RX19_Main_Menu::on_destroy() {
    // Only the menu that instance still points to clears it, so if a newer menu has already taken
    // the place, destroying the older one leaves the newer one reachable.
    if (instance.get() == this) instance = nullptr;
}

// Leaves level selection for the gameplay scene. Panels and banners are switched before the delay
// setting is read, so the waiting path and the immediate one show the same loading state.
void RX19_Main_Menu::OnOK() {
    // 1. The loading panel is optional here as it is for continue.
    if (loading) loading->set_active(true);
    MainMenuPanel->set_active(false);
    LevelSelection->set_active(false);
    menu_click();
    // 2. The banners for loading.
    AdPlacements::hideBanner();
    AdPlacements::showBigBanner();
    AdPlacements::showBanner2();
    engine::debug_log("SB Level");
    // 3. A configured delay loads the level through the routine.
    if (engine::store().get_int(keys::EnableDelayForLevelSelectionLoadingPanel, 0) == 1) {
        // Only a stored 1 comes this way; an absent key reads as 0 and loads at once. The return
        // keeps the immediate load below from overtaking the routine.
        start_routine(GamePlay_Scene());
        return;
    }
    // 4. Otherwise the level loads now.
    lodingminiad->set_active(false);
    engine::load_scene(scenes::Game_Play);
}

engine::Routine RX19_Main_Menu::GamePlay_Scene() {
    // The wait counts scaled game time, so at a time scale of 0.5 the ten seconds would last
    // twenty.
    co_await engine::wait_seconds(kLoadingPanelSeconds);
    engine::load_scene(scenes::Game_Play);
}

void RX19_Main_Menu::OnPlayButtonClicked() {
    show_ad_unit(&AdPlacements::_interstitialOnGpEndId);
    // OnBackToMain reverses these two switches, so that one of the two panels is up at a time.
    MainMenuPanel->set_active(false);
    LevelSelection->set_active(true);
    menu_click();
}

void RX19_Main_Menu::OnBackToMain() {
    MainMenuPanel->set_active(true);
    LevelSelection->set_active(false);
    menu_click();
}

// Takes the main panel down without raising another in its place; OnOkay brings it back.
void RX19_Main_Menu::ChangePlayer() {
    MainMenuPanel->set_active(false);
    menu_click();
}

void RX19_Main_Menu::OnOkay() {
    MainMenuPanel->set_active(true);
    menu_click();
}

void RX19_Main_Menu::OnSetting() {
    // The hand image gives way to the settings panel, and OffSetting shows it again whatever its
    // state was before.
    handimg->set_active(false);
    Setting_Panel->set_active(true);
    menu_click();
}

void RX19_Main_Menu::OffSetting() {
    handimg->set_active(true);
    Setting_Panel->set_active(false);
    menu_click();
}

void RX19_Main_Menu::Mode(std::string Mode) {
    // The text is stored as given, without a check. ChoiceMarks compares its values with this
    // string exactly, so "easy" would not mark a button whose value is "Easy".
    Game_Mode::CurrentMode = std::move(Mode);
}

// This op and the next three only deal with ads. They switch no panel and do not call menu_click,
// so a button that needs either must get it from another op.
void RX19_Main_Menu::PlayClickS() {
    AdPlacements::showBanner();
    show_ad_unit(&AdPlacements::_interstitialOnGpEndId);
}

void RX19_Main_Menu::MissionS() {
    show_ad_unit(&AdPlacements::_ModeSelectionId);
}

void RX19_Main_Menu::GameModeS() {
    show_ad_unit(&AdPlacements::_SingleVSMultiplayerId);
}

void RX19_Main_Menu::PlayerModeS() {
    show_ad_unit(&AdPlacements::_LevelSelectionId);
}

void RX19_Main_Menu::OnRateButtonClicked() {
    menu_click();
    // The address is the fixed prefix followed by the stored bundle identifier, so the identifier
    // has to be in the store before the button is pressed.
    engine::Platform::open_url(std::string(kStoreLinkPrefix) +
                               engine::store().get_string(keys::BundleIdentifier));
}

void RX19_Main_Menu::OnMoreButtonClicked() {
    menu_click();
    // Here the whole address comes from the store, with no prefix added, and the same holds for
    // the privacy page.
    engine::Platform::open_url(engine::store().get_string(keys::MoreApps));
}

void RX19_Main_Menu::OnClickPrivacy() {
    menu_click();
    engine::Platform::open_url(engine::store().get_string(keys::PrivacyPolicy));
}

void RX19_Main_Menu::OnClickCross() {
    menu_click();
    // Closing the privacy panel switches all five main buttons on, whichever of them were on
    // before.
    PrivacySubPanel->set_active(false);
    RateBtn->set_active(true);
    Morebtn->set_active(true);
    PrivacyBtn->set_active(true);
    ExitBtn->set_active(true);
    Playbtn->set_active(true);
}

void RX19_Main_Menu::OnExit() {
    // The big banner replaces the small one while the exit panel is up. OnClickNo has to reverse
    // both the banner swap and the panel swap.
    AdPlacements::hideBanner();
    AdPlacements::showBigBanner();
    engine::debug_log("SB Exit");
    ExitPanel->set_active(true);
    MainMenuPanel->set_active(false);
    menu_click();
}

void RX19_Main_Menu::OnClickNo() {
    AdPlacements::hideBigBanner();
    AdPlacements::showBanner();
    engine::debug_log("HB Exit");
    menu_click();
    ExitPanel->set_active(false);
    MainMenuPanel->set_active(true);
}

void RX19_Main_Menu::OnClickYes() {
    menu_click();
    engine::Platform::quit(0);
}

void RX19_Main_Menu::OnClickContinue() {
    if (loading) loading->set_active(true);
    // Unlike new game, this leaves the stored mission and CurrLevelIndex as they are.
    invoke("LoadTheScene", kLoadingPanelSeconds);
    menu_click();
}

void RX19_Main_Menu::OnClickNewGame() {
    if (loading) loading->set_active(true);
    // Both copies are cleared. With the store alone, the index read in on_create would still be in
    // memory when the scene loads; with memory alone, the next menu would read the old mission
    // back.
    engine::store().set_int(keys::CurrentMission, 0);
    GlobalScripts::CurrLevelIndex = 0;
    menu_click();
    invoke("LoadTheScene", kLoadingPanelSeconds);
}

// Clears progress just as new game does, but loads nothing, so the player stays in the menu.
void RX19_Main_Menu::OnReset() {
    engine::store().set_int(keys::CurrentMission, 0);
    GlobalScripts::CurrLevelIndex = 0;
    menu_click();
}

// The delayed end of continue and new game, run once their wait is over.
void RX19_Main_Menu::LoadTheScene() {
    engine::load_scene(scenes::Game_Play);
}

// The same load as LoadTheScene, registered under a name of its own.
void RX19_Main_Menu::startScene() {
    engine::load_scene(scenes::Game_Play);
}

ENGINE_REGISTER_COMPONENT(RX19_Main_Menu)
