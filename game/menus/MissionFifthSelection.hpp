#pragma once
// The level page of the "Enemies" levels.
#include "game/menus/level_page.hpp"

class MissionFifthSelection : public LevelPage {
    ENGINE_COMPONENT(MissionFifthSelection)
  public:
    static const LevelPageNames kNames;
    MissionFifthSelection() : LevelPage(kNames) {}
    static void describe(engine::TypeBuilder<MissionFifthSelection>& t) { describe_page(t); }
};
