#pragma once
// The level page of the "Heli" levels.
#include "game/menus/level_page.hpp"

class MissionThreeSelection : public LevelPage {
    ENGINE_COMPONENT(MissionThreeSelection)
  public:
    static const LevelPageNames kNames;
    MissionThreeSelection() : LevelPage(kNames) {}
    static void describe(engine::TypeBuilder<MissionThreeSelection>& t) { describe_page(t); }
};
