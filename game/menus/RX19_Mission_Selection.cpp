/*
 * Runs the level selection as a loop through the store: each time the panel is enabled, or the
 * player returns from a mission, Start_ reads the saved count again and sets the locks and buttons
 * to match. SelectMission swaps the mission entries for one group of levels and exchanges the two
 * back buttons. SelectLevel leaves the chosen index in GlobalScripts and hands over to the main
 * menu, so the main menu's instance has to exist by then.
 */
#include "game/menus/RX19_Mission_Selection.hpp"

#include "engine/core/object.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/menus/RX19_Main_Menu.hpp"
#include "game/menus/menu_steps.hpp"

void RX19_Mission_Selection::describe(engine::TypeBuilder<RX19_Mission_Selection>& t) {
    t.field("LevelLocks", &RX19_Mission_Selection::LevelLocks);
    t.field("Levels", &RX19_Mission_Selection::Levels);
    t.field("Missions", &RX19_Mission_Selection::Missions);
    t.field("LevelsContainer", &RX19_Mission_Selection::LevelsContainer);
    t.field("UnlockedLevels", &RX19_Mission_Selection::UnlockedLevels);
    t.field("BackMissions", &RX19_Mission_Selection::BackMissions);
    t.field("BackMain", &RX19_Mission_Selection::BackMain);
    t.op("Start_", &RX19_Mission_Selection::Start_);
    t.op("SelectLevel", &RX19_Mission_Selection::SelectLevel);
    t.op("SelectMission", &RX19_Mission_Selection::SelectMission);
    t.op("OnBackToMissions", &RX19_Mission_Selection::OnBackToMissions);
}

void RX19_Mission_Selection::on_enable() {
    BackMain->set_active(true);
    Start_();
}

void RX19_Mission_Selection::Start_() {
    // 1. The saved count of open levels.
    UnlockedLevels = engine::store().get_int(keys::Unlocked, 0);
    // 2. The store is capped; the field keeps what was read.
    const int count = static_cast<int>(Levels.size());
    // With 6 levels and a stored 6, the store goes down to 5 while the field stays 6; both values
    // leave the last level, index 5, open.
    if (UnlockedLevels >= count) engine::store().set_int(keys::Unlocked, count - 1);
    // 3. Every level button shows.
    for (const engine::ObjectRef& level : Levels) level->set_active(true);
    // 4. Locked beyond the open count, open up to it.
    for (int i = 0; i < count; ++i) {
        // The saved value is the index of the last open level: a stored 2 opens 0, 1 and 2 and
        // locks 3 onwards.
        const bool locked = i > UnlockedLevels;
        // LevelLocks needs an entry for each level, in the same order; with a shorter list, at()
        // throws.
        LevelLocks.at(static_cast<size_t>(i))->set_active(locked);
        Levels.at(static_cast<size_t>(i))->require_component<engine::Button>().interactable =
            !locked;
    }
}

void RX19_Mission_Selection::SelectLevel(int index) {
    show_ad_unit(&AdPlacements::_interstitialOnGpEndId);
    // Must be set before OnOK, which starts whichever level this index names.
    GlobalScripts::CurrLevelIndex = index;
    RX19_Main_Menu::instance->OnOK();
}

void RX19_Mission_Selection::SelectMission(int index) {
    BackMissions->set_active(true);
    BackMain->set_active(false);
    LevelsContainer.at(static_cast<size_t>(index))->set_active(true);
    for (const engine::ObjectRef& mission : Missions) mission->set_active(false);
}

void RX19_Mission_Selection::OnBackToMissions() {
    BackMissions->set_active(false);
    BackMain->set_active(true);
    Start_();
}

ENGINE_REGISTER_COMPONENT(RX19_Mission_Selection)
