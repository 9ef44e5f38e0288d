#pragma once
// The level selection panel of the main menu: one button per level, locked beyond the saved
// "Unlocked"; the mission entries open their group of levels; a level starts through the main
// menu's OnOK.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class RX19_Mission_Selection : public engine::Component {
    ENGINE_COMPONENT(RX19_Mission_Selection)
  public:
    std::vector<engine::ObjectRef> LevelLocks;
    std::vector<engine::ObjectRef> Levels;
    std::vector<engine::ObjectRef> Missions;
    std::vector<engine::ObjectRef> LevelsContainer;
    int UnlockedLevels = 0;
    engine::ObjectRef BackMissions;
    engine::ObjectRef BackMain;

    static void describe(engine::TypeBuilder<RX19_Mission_Selection>& t);

    /// Refreshes the locks from the stored "Unlocked" (capped to the last level).
    void Start_();
    /// Starts level index (an interstitial first).
    void SelectLevel(int index);
    /// Opens the level container of mission index.
    void SelectMission(int index);
    /// Back from a mission's levels; refreshes the locks.
    void OnBackToMissions();

  protected:
    void on_enable() override;
};
