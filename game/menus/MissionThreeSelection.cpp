/*
 * Holds the constants its LevelPage base is built with, including Heli1 to Heli4.
 */
#include "game/menus/MissionThreeSelection.hpp"

#include "game/gameplay/game_registry.hpp"

const LevelPageNames MissionThreeSelection::kNames{
    keys::Heli1, "Open Truck1 Level: ", keys::Truck1, {"Heli1", "Heli2", "Heli3", "Heli4"}};

ENGINE_REGISTER_COMPONENT(MissionThreeSelection)
