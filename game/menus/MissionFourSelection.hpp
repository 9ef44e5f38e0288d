#pragma once
// The level page of the "jet" levels.
#include "game/menus/level_page.hpp"

class MissionFourSelection : public LevelPage {
    ENGINE_COMPONENT(MissionFourSelection)
  public:
    static const LevelPageNames kNames;
    MissionFourSelection() : LevelPage(kNames) {}
    static void describe(engine::TypeBuilder<MissionFourSelection>& t) { describe_page(t); }
};
