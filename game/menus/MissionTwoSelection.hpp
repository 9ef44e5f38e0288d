#pragma once
// The level page of the "Truck" levels.
#include "game/menus/level_page.hpp"

class MissionTwoSelection : public LevelPage {
    ENGINE_COMPONENT(MissionTwoSelection)
  public:
    static const LevelPageNames kNames;
    MissionTwoSelection() : LevelPage(kNames) {}
    static void describe(engine::TypeBuilder<MissionTwoSelection>& t) { describe_page(t); }
};
