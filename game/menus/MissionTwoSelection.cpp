/*
 * Holds the constants its LevelPage base is built with, including Truck1 to Truck4.
 */
#include "game/menus/MissionTwoSelection.hpp"

#include "game/gameplay/game_registry.hpp"

const LevelPageNames MissionTwoSelection::kNames{
    keys::Truck1, "Open Truck1 Level: ", keys::Truck1, {"Truck1", "Truck2", "Truck3", "Truck4"}};

ENGINE_REGISTER_COMPONENT(MissionTwoSelection)
